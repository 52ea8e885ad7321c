/*
 * Puts an analog-trigger circuit on an emulated board and a live runtime, so that a test can
 * claim, commit and uncommit trigger settings and inspect what comes out. A test fills a
 * tTriggerAttributes, hands it with a tTagTrigger to claimLevel or claimWindow, then passes the
 * collected control operations to run. One status runs through construction, claims, operation
 * gathering and execution, so an error raised early is still present in the later steps. When the
 * circuit is built with an owner, that owner is the logging manager, whose log shows which
 * settings calls were made and in what order.
 */
#pragma once
// The analog-trigger circuit of one emulated board (in the hardware configuration with its
// catalogue registrar) on a task's runtime, with stand-in triggers whose report items name them,
// and the attributes an analog trigger holds.
#include <memory>
#include <string>
#include <vector>

#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nAnalogTriggerTest {
using nQVMDBG100::tStatus2;
using nQVTNX100::tAnalogTriggerSubExpert;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

inline constexpr u32 kKLT7610T = 0x1930;  // 8 bits, the source's range
inline constexpr u32 kPCI7561T = 0x1330;  // 12 bits, a range symmetric about 0 V
inline constexpr u32 kPCI7432T = 0x18B0;  // 12 bits, the source's range
inline constexpr u32 kPCI7523 = 0x28B0;   // no circuit

// A trigger whose every describer adds one item: key = the describer's slot, value = the tag.
class tTagTrigger final : public nQVTNX100::iTriggerAttributeDescriptionSetter {
 public:
  explicit tTagTrigger(u32 tag) : tag_(tag) {}
  void setTypeDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(1, tag_); }
  void setSourceDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(2, tag_); }
  void setSlopeDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(3, tag_); }
  void setLevelDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(4, tag_); }
  void setHysteresisDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(5, tag_); }
  void setWindowConditionDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(6, tag_); }
  void setWindowTopDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(7, tag_); }
  void setWindowBottomDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(8, tag_); }
  // The key jumps from 8 to 10 here: a trigger tagged 7 reports its window bottom as item 8 = 7
  // and its coupling as item 10 = 7, and no describer writes key 9.
  void setCouplingDescription(nQVTNX100::tTriggerDescription& d) override { d.addU32Item(10, tag_); }

 private:
  u32 tag_;
};

// The analog attributes of one trigger, with the capability tables' defaults.
struct tTriggerAttributes {
  // The six IDs are consecutive: firstID 100 gives source 100, coupling 101 and so on up to bottom
  // 105. Two triggers in one test need first IDs at least 6 apart to keep their attributes
  // distinct.
  explicit tTriggerAttributes(u32 firstID) : source(firstID), coupling(firstID + 1), level(firstID + 2),
                                             hysteresis(firstID + 3), top(firstID + 4), bottom(firstID + 5) {
    tStatus2 s;
    source.setDefaultValue(tName(u"PFI0"), s);
    coupling.setDefaultValue(nQVTVXA100::kCouplingDC, s);
    level.setDefaultValue(0.0, s);
    hysteresis.setDefaultValue(0.0, s);
    top.setDefaultValue(0.0, s);
    bottom.setDefaultValue(0.0, s);
  }
  // Writes only the user's level and hysteresis. Source and coupling keep their defaults unless
  // the test sets them itself, and the window pair is untouched.
  void set(f64 l, f64 h) {
    tStatus2 s;
    level.setUserDesiredValue(l, s);
    hysteresis.setUserDesiredValue(h, s);
  }
  void window(f64 t, f64 b) {
    tStatus2 s;
    top.setUserDesiredValue(t, s);
    bottom.setUserDesiredValue(b, s);
  }
  tAnalogTriggerSubExpert::tSourceAttribute source;
  tAnalogTriggerSubExpert::tCouplingAttribute coupling;
  tAnalogTriggerSubExpert::tLevelAttribute level;
  tAnalogTriggerSubExpert::tLevelAttribute hysteresis;
  tAnalogTriggerSubExpert::tLevelAttribute top;
  tAnalogTriggerSubExpert::tLevelAttribute bottom;
};

// The task's manager, logging what reaches it: "add ID", "change ID", "remove ID".
class tLoggingManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  using tPrimitiveSettingsManager::tPrimitiveSettingsManager;
  // The entry also carries the name, as in "add 12 name". It is pushed before the base class runs,
  // so the log records the attempt even when the call then fails. The ID is read with a separate
  // status, which keeps the caller's status out of the logging.
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings, const nQVPAL100::tString& name,
                            const nQVMRL100::tEnvironmentID& environment, tStatus2& status) override {
    tStatus2 s;
    log.push_back("add " + std::to_string(settings.getRuntimePrimitiveID(s)) + " " + name.c_str());
    tPrimitiveSettingsManager::addPrimitiveSettings(settings, name, environment, status);
  }
  // The change mask is forwarded but not logged, so two changes of the same ID with different
  // masks leave identical entries.
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                               const nQVMRL100::tEnvironmentID& environment, u32 change, tStatus2& status) override {
    tStatus2 s;
    log.push_back("change " + std::to_string(settings.getRuntimePrimitiveID(s)));
    tPrimitiveSettingsManager::changePrimitiveSettings(settings, environment, change, status);
  }
  void removePrimitiveSettings(const u32& id, const nQVMRL100::tEnvironmentID& environment,
                               tStatus2& status) override {
    log.push_back("remove " + std::to_string(id));
    tPrimitiveSettingsManager::removePrimitiveSettings(id, environment, status);
    // The injected failure comes after the base removal has already run, so it imitates a removal
    // that reports an error late. A fatal status from the base keeps its own code.
    if (failRemoval && status.isNotFatal()) status.setCode(-50150);
  }
  std::vector<std::string> log;
  bool failRemoval = false;
};

// Member order matters: the library starts before the runtime is created, status exists before
// createRuntime writes to it, and the manager is built on a finished runtime. Destruction runs the
// other way round, so the manager is gone before runtimeEnd destroys the runtime, and the library
// goes last.
struct tAnalogTriggerTask {
  explicit tAnalogTriggerTask(u32 productID, bool withOwner = true) {
    // Shared by the whole process, so successive tasks get board numbers 171, 172 and so on, and
    // none repeats an earlier one.
    static u32 nextDeviceNumber = 171;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, nextDeviceNumber++), error);
    EXPECT_NE(emulated, nullptr) << error;
    device = emulated->deviceGUID();
    board = nQVTNR100::findBoard(productID, status);
    // The device is registered before the circuit is built on its GUID. The name is the same in
    // every task; the destructor removes the device by GUID.
    nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    // The circuit receives the addresses of members of this object, so it must not outlive the
    // task. With withOwner false it gets a null manager instead.
    circuit = std::make_unique<tAnalogTriggerSubExpert>(withOwner ? &manager : nullptr,
                                                        nPRD::tPrdRef<nPRD::IprdObject>(), &utilities, device, &block,
                                                        board, status);
  }
  ~tAnalogTriggerTask() {
    // The circuit goes first, while its device is still in the hardware configuration.
    circuit.reset();
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  }
  tAnalogTriggerTask(const tAnalogTriggerTask&) = delete;
  tAnalogTriggerTask& operator=(const tAnalogTriggerTask&) = delete;

  // claimSource on the trigger terminal, then claimLevel.
  void claimLevel(tTagTrigger& trigger, tTriggerAttributes& a, u32 condition) {
    // Stays null unless claimSource fills it in; without a context the level is not claimed, and
    // status holds whatever the source claim reported.
    nQVTNX100::tAnalogTriggerChannelContext* context = nullptr;
    circuit->claimSource(a.source, a.coupling, &trigger, &context, status);
    if (context) circuit->claimLevel(condition, a.level, a.hysteresis, *context, &trigger, status);
  }
  void claimWindow(tTagTrigger& trigger, tTriggerAttributes& a, u32 condition) {
    nQVTNX100::tAnalogTriggerChannelContext* context = nullptr;
    circuit->claimSource(a.source, a.coupling, &trigger, &context, status);
    if (context) circuit->claimWindow(condition, a.top, a.bottom, *context, &trigger, status);
  }
  // Only records the operations; nothing reaches the runtime until the result is given to run.
  std::vector<nQVMRL100::tControlOperation> commitOperations() {
    nRouteTest::tRecordingCollector c;
    circuit->addCommitControlOperations(c, status);
    return c.items;
  }
  std::vector<nQVMRL100::tControlOperation> uncommitOperations() {
    nRouteTest::tRecordingCollector c;
    circuit->addUncommitControlOperations(c, status);
    return c.items;
  }
  // Does not stop at a failure: the remaining operations are still handed over, with the status
  // that carries the error.
  void run(const std::vector<nQVMRL100::tControlOperation>& operations) {
    for (const nQVMRL100::tControlOperation& op : operations) runtime->control(op, nullptr, nullptr, status);
  }
  std::vector<std::string> items() const { return nQVTest::itemTexts(status.getDescription()); }
  const nQVTNR100::tAnalogTriggerSettings& settings() { return circuit->getSettingsManager().getSettings(); }

  nTestSupport::tStartedLibrary library;
  tStatus2 status;
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
  struct tRuntimeEnd {
    nQVMRL110::iRuntime*& runtime;
    ~tRuntimeEnd() {
      // A test may end with an allocation fault still armed, so it is cleared before teardown. The
      // separate status keeps an error left in the task's status from affecting the destruction.
      nQVPAL100::memClearFault();
      tStatus2 dropped;
      nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
    }
  } runtimeEnd{runtime};
  tLoggingManager manager{*runtime};
  nQVMRU220::tTerminalUtilities utilities;
  nQVTNX100::tMRURouteSpecifierStrategyParamBlock block;
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  nQVORB100::tGUID device;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  std::unique_ptr<tAnalogTriggerSubExpert> circuit;
};
}  // namespace nAnalogTriggerTest
