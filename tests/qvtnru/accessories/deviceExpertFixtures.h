/*
 * Lets a test place an accessory expert in front of a device expert whose answers and failures it
 * controls. The device fixture creates and owns the channel fixtures, hands out raw pointers to
 * them, and logs lookups, creations and removals as text. Both fixtures answer lookups with
 * attributes they hold themselves, so comparing addresses shows whose attribute came back. The
 * configuration pair supplies the argument for a creation, and the writer turns an export into
 * strings, where 999 marks the channel's part and 777 the device's.
 */
#pragma once
// Fixture experts for the accessory and connection device experts: a board channel expert with
// the board's view of the connection attributes and an input provider, and a board device expert
// that creates them, offers the caps provider on request and, like every expert, returns at once
// when the status already holds an error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/streams/iInputProviderExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "tests/helpers/reportText.h"

namespace nAccessoryExpertTest {
using nQVMDBG100::tStatus2;
using nQVMEL200::tWideString;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;
using tText = nQVMEL200::tAttribute<tWideString>;

class tBoardChannel : public nQVTNX100::tChannelExpert, public virtual nQVMSEL200::iInputProviderExpert {
 public:
  // The texts for 8650 and 8853 start empty, so whatever an accessory fills in there stands out.
  // The order of view must match the IDs in values.
  explicit tBoardChannel(const tName& name, bool offersInput) : offersInput_(offersInput) {
    tStatus2 status;
    initialize(name, nullptr, nullptr, status);
    const char16_t* view[4] = {u"", u"52", u"AIGND/1", u""};
    for (u32 i = 0; i < 4; ++i) values[i].initializeValues(tWideString(view[i]), status);
    cjc.initializeValues(tWideString(u"board's own"), status);
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, tStatus2& status) override { return getAttribute(id, status); }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    for (auto& v : values)
      if (v.getID() == id) return &v;
    if (id == 6432) return &cjc;
    return id == 1 ? &other : nullptr;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    writer.writeU32(999, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, tStatus2&) override {
    // Class IDs are compared by address. With offersInput_ false the channel denies being a
    // provider, although it still derives from the interface.
    if (offersInput_ && c.getClassID() == &nQVMSEL200::iInputProviderExpert::___classID)
      return static_cast<nQVORB100::tObject*>(this);
    return nullptr;
  }
  // The changed pointer is optional. When given, it is set to 1 on each call, so a caller sees a
  // change every time.
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, tStatus2&) override {
    if (changed) *changed = 1;
    return expression;
  }
  void setParentExpert(nQVMEL200::iChannelExpert* p) override {
    tChannelExpert::setParentExpert(p);
  }

  tText values[4] = {tText(8650), tText(8654), tText(8655), tText(8853)};
  tText cjc{6432};
  nQVMEL200::tAttribute<u32> other{1};
  // A made-up address with no object behind it. Tests may compare the pointer, but calling through
  // it would be undefined behaviour.
  nQVMSEL200::iInputExpression* expression = reinterpret_cast<nQVMSEL200::iInputExpression*>(0x1000);

 private:
  bool offersInput_;
};

class tBoardDevice final : public virtual nQVMEL200::iDeviceExpert, public virtual nQVTNX100::iCapsProvider {
 public:
  explicit tBoardDevice(u32 product) {
    tStatus2 status;
    board = nQVTNR100::findBoard(product, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, tStatus2& status) override {
    if (status.isFatal() || !offersCaps || c.getClassID() != &nQVTNX100::iCapsProvider::___classID) return nullptr;
    // The inner cast picks the caps provider's path to tObject explicitly, so the pointer belongs
    // to the interface that was asked for.
    return static_cast<nQVORB100::tObject*>(static_cast<nQVTNX100::iCapsProvider*>(this));
  }
  const nQVTNR100::tBoardDescriptor* getBoardDescriptor() override { return board; }
  // Whatever the ID, the same attribute is returned, so the log is what tells lookups apart: "get
  // 5 0" for this overload and "get 5" for the one without an argument.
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
    // Logged before the failure switch is looked at, so a creation that fails on purpose still
    // appears in calls.
    calls.push_back("create " + nQVTest::narrow(name));
    // Keeps the address of the caller's configuration without owning it, so received may be read
    // only while that configuration lives. An iterator already at its end leaves null.
    received = configuration.isEnd() ? nullptr : &configuration.getPhysicalChannelConfigurationRef();
    // Any value other than 0 serves both as the switch and as the error code reported.
    if (failCreation) {
      status.setCode(failCreation);
      return nullptr;
    }
    std::unique_ptr<tBoardChannel> channel(new tBoardChannel(name, offersInput));  // on the platform allocator
    if (!channel) {
      status.setCode(-50352);
      return nullptr;
    }
    channels.push_back(std::move(channel));
    // The device keeps ownership. The pointer stays valid when the vector grows, because growth
    // moves the unique_ptr and not the channel.
    return channels.back().get();
  }
  void removeChannelExpert(const tName& name, tStatus2& status) override {
    if (status.isFatal()) return;
    calls.push_back("remove " + nQVTest::narrow(name));
    for (auto it = channels.begin(); it != channels.end(); ++it)
      if ((*it)->getName() == name) {
        // Destroys the channel, so the pointer returned at its creation dangles from here on.
        // Erasing also invalidates the iterator, hence the immediate return; with duplicate names
        // the first one goes. A name that is not found is logged and otherwise ignored.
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

  const nQVTNR100::tBoardDescriptor* board = nullptr;
  bool offersCaps = true;
  bool offersInput = true;
  i32 failCreation = 0;
  std::vector<std::unique_ptr<tBoardChannel>> channels;
  std::vector<std::string> calls;
  const nQVMEL200::tPhysicalChannelConfiguration* received = nullptr;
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
    // Floating-point values get six decimals, so 0.5 becomes "0.500000". Eight-bit values are
    // promoted to int and appear as numbers, not characters.
    values.push_back(std::to_string(v));
  }
};

// A channel's configuration on the accessory side and the board's in front of it.
struct tChannelConfiguration {
  explicit tChannelConfiguration(const char16_t* name) {
    tStatus2 status;
    accessory.addPhysicalChannelName(name, status);
    board.addPhysicalChannelName(name, status);
    // The parent pointer and the iterator both refer to members of this object, so it must stay in
    // place while either is used.
    accessory.setParent(&board);
  }
  nQVMEL200::tPhysicalChannelConfiguration accessory, board;
  nQVMEL200::tPhysicalChannelConfigurationItr itr{&accessory};
};

// Has to be inline, since several test sources may include this header and a second definition
// would break the link.
inline std::string text(nQVMEL200::iAttribute* attribute) {
  auto* t = nQVORB100::castTo<tText>(attribute);
  if (!t) return "<none>";
  tStatus2 status;
  return nQVTest::narrow(t->get(status));
}
}  // namespace nAccessoryExpertTest
