/*
 * Supplies small channel experts that tests link into a chain and identify by a one-letter tag. A
 * query asks an expert through getInterface, which either hands out its iProbe part or gives null
 * so that the walk can go on, and tagOf reads the tag from whatever came back. Attribute lookups
 * run down the same `next_` links until an ID matches or the chain ends. The experts must outlive
 * the chain, because link stores plain pointers to them.
 */
#pragma once
// Experts for the chain tests: each may offer a probe interface and owns one double attribute,
// which its two-argument lookup answers before asking the next expert.
#include "framework/orb/tInterfaceClass.h"
#include <type_traits>
#include <utility>

#include "qvtnru/experts/tScalingChannelExpert.h"

namespace nChannelExpertTest {
class iProbe : public virtual nQVORB100::tObject {
  QV_INTERFACE(nChannelExpertTest::iProbe)
  static const nQVORB100::tClass& staticGetClass() {
    // Built on the first call and shared from then on, so each query passes the same class object.
    static const nQVORB100::tInterfaceClass c("nChannelExpertTest::iProbe", &___classID);
    return c;
  }
  virtual char tag() const = 0;
};

// Links `front` to `back`: back becomes front's next and front back's parent.
inline void link(nQVTNX100::tChannelExpert& front, nQVTNX100::tChannelExpert& back) {
  nQVMDBG100::tStatus2 status;
  // initialize sets name, owner and next together, so the present name and owner are passed back
  // in to change the next link alone.
  front.initialize(front.getName(), front.getOwner(), &back, status);
  back.setParentExpert(&front);
}

template <class tBase>
class tProbeExpertOf : public tBase, public iProbe {
 public:
  template <class... A>
  tProbeExpertOf(char tag, bool offersProbe, u32 attributeID, A&&... args)
      : tBase(std::forward<A>(args)...), tag_(tag), offers_(offersProbe), attribute_(attributeID) {}

  char tag() const override { return tag_; }
  nQVMEL200::tAttribute<f64>& attribute() { return attribute_; }

  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override {
    // This form does not answer from the expert's own attribute; it hands ID and argument on, and
    // the last expert gives null.
    return this->next_ ? this->next_->getAttribute(id, argument, status) : nullptr;
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    if (id == attribute_.getID()) return &attribute_;
    return this->next_ ? this->next_->getAttribute(id, status) : nullptr;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The cast picks the iProbe part first, so the pointer returned is the tObject of an object
    // that tagOf can cast back to iProbe.
    if (offers_ && nQVORB100::isClassOf(c, iProbe::___classID)) return static_cast<iProbe*>(this);
    // Decided at compile time: a scaling base has further interfaces to offer, while for a plain
    // expert the call is not compiled at all.
    if constexpr (std::is_base_of_v<nQVTNX100::tScalingChannelExpert, tBase>) return tBase::getInterface(c, status);
    return nullptr;
  }

 private:
  char tag_;
  bool offers_;
  nQVMEL200::tAttribute<f64> attribute_;
};

// A channel expert that takes no part in scaling.
class tPlainExpert : public tProbeExpertOf<nQVTNX100::tChannelExpert> {
 public:
  explicit tPlainExpert(char tag, bool offersProbe = false, u32 attributeID = 0)
      : tProbeExpertOf(tag, offersProbe, attributeID) {}
};

inline char tagOf(nQVORB100::tObject* answer) {
  const iProbe* probe = nQVORB100::castTo<iProbe>(answer);
  return probe ? probe->tag() : '-';
}
}  // namespace nChannelExpertTest
