/*
 * Builds a device expert for a test in stages and opens its internals to the test. Constructing
 * tDeviceTask writes the device to the store and the hardware configuration and creates the expert
 * through the class registry; initialize then hands it an owner and the stored device, and
 * addChannels needs the digitizer that this step creates. tAIDeviceExpertSeam forwards calls to
 * the expert and returns its fields, so tests can drive one decision or inspect how far
 * initialization got. tFixtureTimingClass makes the by-name lookup of the timing expert yield
 * tFixtureTimingExpert, which keeps its arguments for comparison. initialize and addChannels
 * report through the task's shared status.
 */
#pragma once
// An AI device expert of one catalogue board in a task: the device in an in-memory configuration
// store (product ID and device flag written as bring-up writes them) and in the hardware
// configuration, the task's runtime and manager, and a fixture timing expert registered under the
// catalogue's timing-expert class. The seam reaches the expert's transfer decisions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/orb/tClass.h"
#include "framework/store/prdSetup.h"
#include "framework/streams/tInputDMADataTransferExpert.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/ai/tAIDigitizerSubExpert.h"
#include "qvtnru/ai/tAITimingExpert.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "tests/helpers/tMemoryStore.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nQVTNX100 {
// Holds no state of its own: its functions are static and take the expert. Accessors that return a
// reference alias the expert's own field, so writing through them changes the expert, and the
// reference ends with it.
struct tAIDeviceExpertSeam {
  using tExpert = tAIDeviceExpert;
  static constexpr u32 kKernelTap = tExpert::kKernelTap;
  static constexpr u32 kKernelDMATap = tExpert::kKernelDMATap;
  static constexpr u32 kUserTap = tExpert::kUserTap;
  static constexpr u32 kUserDMATap = tExpert::kUserDMATap;

  static u32 defaultMechanism(tExpert& e, u32 hardwareTimed, u32 singlePoint, nQVMDBG100::tStatus2& s) {
    return e.defaultTransferMechanism(hardwareTimed, singlePoint, s);
  }
  static void configureDataTransfer(tExpert& e, tDataTransferFigures& f, nQVMDBG100::tStatus2& s) {
    e.configureDataTransfer(f, s);
  }
  static void configureOnDemandTaps(tExpert& e, u32 value6284, u32 isDMA, u32 scanBytes, u32 timingType,
                                    u32 hardwareTimed, u32 singlePoint, nQVTNR100::f64k rate, u32& id, u32 value8784,
                                    u32 code8783, u32& timingFlag, nQVMDBG100::tStatus2& s) {
    e.configureOnDemandTaps(value6284, isDMA, scanBytes, timingType, hardwareTimed, singlePoint, rate, id, value8784,
                            code8783, timingFlag, s);
  }
  static void configureInterruptStream(tExpert& e, u32 channels, u32 scanBytes, u32 conditionSet, u32& condition,
                                       nQVTNR100::f64k rate, u32 continuous, u64 pretrigger, u64 samples,
                                       u32 readKind, u64 value8980, u32& id, nQVMDBG100::tStatus2& s) {
    e.configureInterruptStream(channels, scanBytes, conditionSet, condition, rate, continuous, pretrigger, samples,
                               readKind, value8980, id, s);
  }
  static void configureDMAStream(tExpert& e, u32 channels, u32 scanBytes, u32& condition, u32& threshold,
                                 nQVTNR100::f64k rate, u32 continuous, u64 pretrigger, u64 samples, u32 readKind,
                                 u64 value8980, u32& id, nQVMDBG100::tStatus2& s) {
    e.configureDMAStream(channels, scanBytes, condition, threshold, rate, continuous, pretrigger, samples, readKind,
                         value8980, id, s);
  }
  // The fourth argument of the expert's method is fixed at 0 here, so tests cannot vary it through
  // the seam.
  static void configureReadBehavior(tExpert& e, u32 mode, u32 hardwareTimed, u32 mechanism, u32 timingType,
                                    nQVMDBG100::tStatus2& s) {
    e.configureReadBehavior(mode, hardwareTimed, mechanism, 0, timingType, s);
  }

  // Replaces the expert's board before the call and leaves it replaced, which lets a test try a
  // descriptor that initialize would not have chosen.
  static void applyCapabilities(tExpert& e, const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& s) {
    e.board_ = board;
    e.applyCapabilities(s);
  }
  // The index is one of the four tap constants above, and a loop from 0 to 3 visits the same four
  // managers.
  static tSettingsManager<nQVTNR100::tAIImmediateTapSettings>& tap(tExpert& e, u32 i) { return e.taps_[i]; }
  static auto& subsystem(tExpert& e) { return e.subsystem_; }
  static auto& fifo(tExpert& e) { return e.fifo_; }
  static auto& wait(tExpert& e) { return e.wait_; }
  static auto& interruptTap(tExpert& e) { return e.interruptTap_; }
  static auto& dmaTap(tExpert& e) { return e.dmaTap_; }
  static auto& userStream(tExpert& e) { return e.userStream_; }
  static auto& kernelStream(tExpert& e) { return e.kernelStream_; }
  static const nQVMSEL200::tTerminal& terminal(tExpert& e) { return e.terminal_; }
  static u32& terminalChanged(tExpert& e) { return e.terminalChanged_; }
  static nQVMEL200::tAttribute<u64>& attr6252(tExpert& e) { return e.attr6252_; }
  static nQVMEL200::tAttribute<u64>& attr8970(tExpert& e) { return e.attr8970_; }
  static nQVMEL200::tAttribute<i32>& attr4625(tExpert& e) { return e.attr4625_; }
  static nQVMEL200::tAttribute<i32>& attr8754(tExpert& e) { return e.attr8754_; }
  static nQVMEL200::tAttribute<f64>& attr8880(tExpert& e) { return e.attr8880_; }
  static nQVMEL200::tAttribute<u32>& attr8985(tExpert& e) { return e.attr8985_; }
  // The pointer accessors from here on also show where initialize stopped: a step that was not
  // reached leaves its pointer null.
  static tAIDigitizerSubExpert* digitizer(tExpert& e) { return e.digitizer_; }
  static tAITimingExpert* timing(tExpert& e) { return e.timingExpert_; }
  static iAICalibrationDataRetriever* retriever(tExpert& e) { return e.retriever_; }
  // Null means either that no DMA expert exists or that it has another class, so a non-null result
  // checks the type as well.
  static nQVLMSDX100::tInputDMADataTransferExpert* dma(tExpert& e) {
    return dynamic_cast<nQVLMSDX100::tInputDMADataTransferExpert*>(e.dmaExpert_);
  }
  static tWaitForNextSampleClockExpert* waitExpert(tExpert& e) { return e.waitExpert_; }
  static const nQVMSEL200::iStreamFlavor* inputFlavor(tExpert& e) { return e.inputFlavor_; }
  static nQVMSEL200::iBufferInputStreamFlavor* bufferFlavor(tExpert& e) { return e.bufferFlavor_; }
  static nQVMRU220::iTerminalUtilities* terminalUtilities(tExpert& e) { return e.terminalUtilities_; }
  static u32 fifoBytes(tExpert& e) { return e.fifoBytes_; }
  static u32 deviceFlag(tExpert& e) { return e.deviceFlag_; }
  static const nQVORB100::tGUID& device(tExpert& e) { return e.device_; }
  static const nQVTVXS100::tCaseInsensitiveBasicString& identifier(tExpert& e) { return e.deviceIdentifier_; }
};
}  // namespace nQVTNX100

namespace nAITest {
using tSeam = nQVTNX100::tAIDeviceExpertSeam;
// Has to match the name under which the expert looks up its timing expert; otherwise the fixture
// would be registered but not found.
inline constexpr const char* kTimingExpertClass = "nQVTNX100::tAIConversionLevelTimingExpert";

// The catalogue's timing expert as far as the device expert uses it: its initialization is
// recorded, and it answers the timing attributes the transfer decisions read.
class tFixtureTimingExpert : public nQVTNX100::tAITimingExpert {
 public:
  QV_CLASS(nAITest::tFixtureTimingExpert)
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& device,
                  const nQVTNR100::tBoardDescriptor* board, tStatus2& status) override {
    // With a fatal status on entry nothing is recorded, so initialized == 1 also tells that the
    // earlier steps had succeeded.
    if (status.isFatal()) return;
    initialized = 1;
    // The parameters hide the fields of the same name, hence the explicit this-> in these
    // assignments.
    this->owner = owner;
    // Keeps the bare pointer and no reference, so the fixture does not prolong the storage's life;
    // the field is meant for comparing addresses.
    this->storage = storage.get();
    this->utilities = utilities;
    this->device = device;
    this->board = board;
  }
  // Finds an attribute by its ID among the four below. Asking for 8942 returns &a8942, while an ID
  // such as 10726 returns null and leaves the status as it was.
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The casts give the list one element type. The attributes are of both u32 and i32 kind, and a
    // braced list of differing pointer types could not be deduced for the loop.
    for (nQVMEL200::iAttribute* a : {static_cast<nQVMEL200::iAttribute*>(&a8941), static_cast<nQVMEL200::iAttribute*>(&a8942),
                                     static_cast<nQVMEL200::iAttribute*>(&a8943), static_cast<nQVMEL200::iAttribute*>(&a5145)})
      if (a->getID() == id) return a;
    return nullptr;
  }
  // The verification pass and the control-operation lists are the library's timing expert's.
  void getTriggerChannelSourceAttributes(nQVMEL200::tAttributeBase**, nQVMEL200::tAttributeBase**,
                                         nQVMEL200::tAttributeBase**, tStatus2&) override {}
  // Leaves the output references untouched, so a caller sees the values it passed in.
  void verifyTiming(u32, u32, u32, f64, f64, f64, const void*, u32, nQVTNR100::f64k&, nQVTNR100::f64k&, u32&,
                    nQVTNR100::f64k&, f64&, u32&, u32&, u64&, u64&, u32&, u32&, u32&, u64&, tStatus2&) override {}
  // 10390 is the one timing type answered with 0; any other value gives 1.
  u32 isHardwareTimed(u32 timingType) override { return timingType != 10390 ? 1 : 0; }
  u32 startsWithoutTrigger(tStatus2&) override { return 0; }
  void publishTimingSettings(u32, u32, tStatus2&) override {}
  void addStartControlOperations(nQVMEL200::tControlOperationCollector&, tStatus2&) override {}
  void addStopControlOperations(nQVMEL200::tControlOperationCollector&, tStatus2&) override {}

  u32 initialized = 0;
  nQVORB100::tObject* owner = nullptr;
  nPRD::IprdObject* storage = nullptr;
  nQVMRU220::iTerminalUtilities* utilities = nullptr;
  nQVORB100::tGUID device{};
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  // The number in the name repeats the ID given to the constructor, and getAttribute compares
  // against that ID. A new attribute has to be added to the list there too.
  nQVMEL200::tAttribute<u32> a8941{8941};
  nQVMEL200::tAttribute<u32> a8942{8942};
  nQVMEL200::tAttribute<i32> a8943{8943};
  nQVMEL200::tAttribute<i32> a5145{5145};
};

// Ties the registration to an object's lifetime: the registry entry is a member, built with the
// fixture's name, its create and destroy callbacks and its class ID.
class tFixtureTimingClass {
 public:
  tFixtureTimingClass() : class_(kTimingExpertClass, &create, &destroy, &tFixtureTimingExpert::___classID) {}

 private:
  // Follows the status convention of the callbacks: a negative code on entry means an earlier
  // failure, so nothing is created.
  static nQVORB100::tObject* create(i32& status) {
    if (status < 0) return nullptr;
    nQVORB100::tObject* expert = new tFixtureTimingExpert();
    if (!expert) status = nQVPAL100::kStatusMemoryFull;
    return expert;
  }
  static void destroy(nQVORB100::tObject* object, i32&) { delete object; }
  nQVORB100::tClassImplementation class_;
};

using nTestSupport::tMemoryStore;

// One identity used for the store entry, the hardware configuration and the comparisons in the
// tests. The configuration is reached through static calls, so two tDeviceTask objects alive
// together would share this entry.
inline const nQVORB100::tGUID kDevice{0xA1DE7, 0x32, 0x7, {1, 2, 3, 4, 5, 6, 7, 8}};

// The expert created by name, of `model`'s board in the store, not initialized yet.
struct tDeviceTask {
  // Everything initialize looks up must be in place when this returns: the flag and product ID in
  // the store, the device in the configuration, the timing class in the registry. Checks use
  // EXPECT because the ASSERT macros return from the function, which a constructor does not allow.
  explicit tDeviceTask(const char* model, u32 deviceFlag = 0, bool timingClass = true) : board(catalogueBoard(model)) {
    // Left empty when timingClass is false, so the name resolves to the library's own timing
    // expert.
    if (timingClass) timing.emplace();
    EXPECT_EQ(nPRD::addDevice(*memory.store.get(), kDevice, u"Dev1", device.out(), deviceFlag), nPRD::kS_OK);
    // The product ID links the stored device to the catalogue board; after initialize the expert's
    // descriptor is expected to equal board.
    EXPECT_EQ(device->setU32Property(nQVTNR100::kPropertyProductID, board->productID), nPRD::kS_OK);
    tStatus2 local;
    nQVMHWCF100::tDeviceConfiguration::addDevice(kDevice, nQVPAL100::tWString(u"Dev1"), {}, local);
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName("nQVTNX100::tTNAIDeviceExpert", code);
    EXPECT_NE(c, nullptr);
    // A failed lookup is already recorded as a test failure, and the guard keeps it from becoming
    // a call through null.
    if (c) object = c->newInstance(code);
    expert = nQVORB100::castTo<nQVTNX100::tAIDeviceExpert>(object);
    EXPECT_NE(expert, nullptr);
  }
  ~tDeviceTask() {
    // Disarms a pending allocation failure first, so that it cannot strike during teardown. The
    // expert then goes while the task, store and timing class still exist, since members are
    // destroyed after this body.
    nQVPAL100::memClearFault();
    destroy();
    nQVMHWCF100::tDeviceConfiguration::removeDevice(kDevice);
  }
  // The expert through its class (before an owner of the test's goes).
  void destroy() {
    // A separate status keeps the code a test is about to check, and lets deletion start without
    // an earlier error.
    tStatus2 local;
    nQVTNR100::deleteObjectByClass(object, local);
    // Cleared because the destructor calls destroy again after a test has done so itself.
    object = nullptr;
    expert = nullptr;
  }
  tDeviceTask(const tDeviceTask&) = delete;
  tDeviceTask& operator=(const tDeviceTask&) = delete;

  // Without an owner the task's manager is used. The outcome is left in status for the test to
  // judge, since several tests expect a failure.
  void initialize(nQVORB100::tObject* owner = nullptr) {
    expert->initialize(owner ? owner : &task.manager, device, status);
  }
  nQVTNX100::tAIDeviceExpert& e() { return *expert; }
  // Null before the timing expert exists and also when it is the library's class instead of the
  // fixture.
  tFixtureTimingExpert* timingExpert() { return dynamic_cast<tFixtureTimingExpert*>(tSeam::timing(*expert)); }
  // Channels "c0" ... on the board's physical channels "ai0" ...
  void addChannels(u32 count) {
    // For i = 1 this creates channel "c1" on physical channel "ai1". The digitizer must exist, so
    // initialize has to have succeeded.
    for (u32 i = 0; i < count; ++i) {
      nQVMEL200::tPhysicalChannelConfiguration configuration;
      const std::string physical = "ai" + std::to_string(i);
      // Widening character by character is enough because the names are plain ASCII.
      const std::u16string wide(physical.begin(), physical.end());
      configure(configuration, wide.c_str(), u"Dev1");
      const std::string name = "c" + std::to_string(i);
      tSeam::digitizer(*expert)->createChannelExpert(tCaseInsensitiveBasicString(std::u16string(name.begin(), name.end())),
                                                     configuration, &retriever, nullptr, status);
    }
    EXPECT_EQ(status.getCode(), 0);
  }
  // The runtime's supervisor of a published record, or null.
  nQVMRL100::iPrimitiveSupervisor* supervisor(u32 primitiveID) {
    // The lookup has its own status, so asking for an absent record does not disturb the task's.
    tStatus2 lookup;
    return task.runtime->getPrimitiveSupervisor(primitiveID, lookup);
  }

  // Declaration order matters: members go in reverse, so the device reference is released before
  // the store, and the task goes last.
  nTestSupport::tTaskRuntime task;
  std::optional<tFixtureTimingClass> timing;
  tMemoryStore memory;
  const nQVTNR100::tBoardDescriptor* board;
  nPRD::tPrdRef<nPRD::IprdObject> device;
  nQVTNX100::tDummyAICalibrationDataRetriever retriever;
  nQVORB100::tObject* object = nullptr;
  nQVTNX100::tAIDeviceExpert* expert = nullptr;
  tStatus2 status;
};
}  // namespace nAITest
