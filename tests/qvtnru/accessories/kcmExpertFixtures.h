#pragma once
// Fixtures for the KCM module experts: the task (owner of the attributes and facade whose channel
// is the front of the chain), a channel expert behind the module with the board's view of the
// attributes the module experts read and write, and a device expert that makes such channels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/mel/iAttributeOwner.h"
#include "framework/mel/iChannelTaskFacade.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/iInputProviderExpert.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/tInputScaleExpressions.h"
#include "framework/streams/tOutputScaleExpressions.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "tests/helpers/reportText.h"

namespace nKCMExpertTest {
using nQVMDBG100::tStatus2;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;
using tList = nQVMEL200::tF64List;

// Attribute owner that lets every change through, and the task's view of its one channel.
struct tTask : nQVMEL200::iAttributeOwner, nQVMEL200::iChannelTaskFacade {
  bool areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2&) override { return false; }
  nQVMEL200::iChannelExpert* getChannelExpert(const tName&, tStatus2&) override { return front; }
  nQVORB100::tObject* object() { return static_cast<nQVMEL200::iChannelTaskFacade*>(this); }
  nQVMEL200::iChannelExpert* front = nullptr;
};

inline tList list(std::initializer_list<f64> values) {
  tList l;
  for (f64 v : values) l.push_back(v);
  return l;
}
inline std::vector<f64> values(const tList& l) { return std::vector<f64>(l.begin(), l.end()); }

// The channel behind a module: the attributes of a board channel that the module experts use, the
// input and output providers, and conversions that leave values as they are. `wrongClass` answers
// an ID with an attribute of another class, `missing` leaves IDs unanswered.
class tNext : public nQVTNX100::tScalingChannelExpert,
              public virtual nQVMSEL200::iInputProviderExpert,
              public virtual nQVMSEL200::iOutputProviderExpert {
 public:
  explicit tNext(const tName& name = tName(u"Dev1/ai2")) {
    tStatus2 status;
    initialize(name, nullptr, nullptr, status);
    inputType.setDefaultValue(10078, status);
    for (auto* a : {&maximum, &minimum, &aoMaximum, &aoMinimum, &hidden, &other}) a->setDefaultValue(0.0, status);
    for (auto* a : {&scaledList, &coefficients, &aoCoefficients}) a->setDefaultValue(tList(), status);
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, tStatus2& status) override { return getAttribute(id, status); }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    if (status.isFatal() || missing.count(id)) return nullptr;
    if (id == wrongClass) return &wrong;
    for (nQVMEL200::tAttributeBase* a : std::initializer_list<nQVMEL200::tAttributeBase*>{
             &inputType, &maximum, &minimum, &aoMaximum, &aoMinimum, &hidden, &other, &scaledList, &coefficients,
             &aoCoefficients})
      if (a->getID() == id) return a;
    return nullptr;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    writer.writeU32(999, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    if ((offersInput && nQVORB100::isClassOf(c, nQVMSEL200::iInputProviderExpert::___classID)) ||
        (offersOutput && nQVORB100::isClassOf(c, nQVMSEL200::iOutputProviderExpert::___classID)))
      return static_cast<nQVORB100::tObject*>(this);
    return tScalingChannelExpert::getInterface(c, status);
  }
  f64 scaleValue(f64 v, u32, u32, u32*, tStatus2&) override { return v; }
  f64 unscaleValue(f64 v, u32, u32, u32*, tStatus2&) override { return v; }
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, tStatus2&) override {
    if (changed) *changed = inputChanged;
    return &input;
  }
  nQVMSEL200::iOutputExpression* getOutputExpression(u32& changed) override {
    changed = outputChanged;
    return &output;
  }

  nQVMEL200::tAttribute<i32> inputType{4247};
  nQVMEL200::tAttribute<f64> maximum{6109}, minimum{6110}, aoMaximum{4486}, aoMinimum{4487}, hidden{6389},
      other{6124};
  nQVMEL200::tAttribute<tList> scaledList{6440}, coefficients{6448}, aoCoefficients{6449};
  nQVMEL200::tAttribute<u32> wrong{0};
  u32 wrongClass = 0;
  std::set<u32> missing;
  bool offersInput = true;
  bool offersOutput = true;
  u32 inputChanged = 0;
  u32 outputChanged = 7;
  nQVMSEL200::tInputDataSpecification input;
  nQVMSEL200::tOutputDataSpecification output;
};

// The device expert behind a module: makes tNext channels on the parent configuration and records
// what it is asked, in order.
class tBoardDevice final : public virtual nQVMEL200::iDeviceExpert {
 public:
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, tStatus2&) override {
    calls.push_back("get " + std::to_string(id) + " " + std::to_string(argument));
    return &attribute;
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override {
    calls.push_back("get " + std::to_string(id));
    return &attribute;
  }
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, tStatus2&) override {}
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  void addObserver(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  nQVMEL200::iChannelExpert* createChannelExpert(const tName& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    const auto& names = configuration.getPhysicalChannelConfigurationRef().getPhysicalChannelNameVtrRef();
    calls.push_back("create " + nQVTest::narrow(name) + " " + (names.empty() ? "" : nQVTest::narrow(*names.begin())));
    if (failCreation) {
      status.setCode(failCreation);
      return nullptr;
    }
    std::unique_ptr<tNext> channel(new tNext(name));  // on the platform allocator
    if (!channel) {
      status.setCode(-50352);
      return nullptr;
    }
    channels.push_back(std::move(channel));
    return channels.back().get();
  }
  void removeChannelExpert(const tName& name, tStatus2& status) override {
    calls.push_back("remove " + nQVTest::narrow(name));
    if (status.isFatal()) return;
    for (auto it = channels.begin(); it != channels.end(); ++it)
      if ((*it)->getName() == name) {
        channels.erase(it);
        return;
      }
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    writer.writeU32(777, status);
  }
  void prepare(tStatus2&) override {}
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2&) override {}

  i32 failCreation = 0;
  std::vector<std::unique_ptr<tNext>> channels;
  std::vector<std::string> calls;
  nQVMEL200::tAttribute<u32> attribute{5};
};

// The values written, as text, in order.
class tWriter : public nQVORB100::iObjectWriter {
 public:
  void writeI8(i8 v, tStatus2&) override { put(v); }
  void writeU8(u8 v, tStatus2&) override { put(v); }
  void writeI16(i16 v, tStatus2&) override { put(v); }
  void writeU16(u16 v, tStatus2&) override { put(v); }
  void writeI32(i32 v, tStatus2&) override { put(v); }
  void writeU32(u32 v, tStatus2&) override { put(v); }
  void write64(u64 v, tStatus2&) override { put(v); }
  void writeF64(f64 v, tStatus2&) override { put(v); }
  std::vector<std::string> values;

 private:
  template <class T>
  void put(T v) {
    values.push_back(std::to_string(v));
  }
};

// A module channel's configuration over the board channel's.
struct tModuleChannel {
  explicit tModuleChannel(const char16_t* moduleChannel, const char16_t* boardChannel = u"ai2") {
    tStatus2 status;
    module.addPhysicalChannelName(moduleChannel, status);
    board.addPhysicalChannelName(boardChannel, status);
    module.setParent(&board);
  }
  nQVMEL200::tPhysicalChannelConfiguration module, board;
  nQVMEL200::tPhysicalChannelConfigurationItr itr{&module};
};
}  // namespace nKCMExpertTest
