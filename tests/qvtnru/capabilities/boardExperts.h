#pragma once
// Every board of the catalogue through its experts: the 37 boards emulated and brought up through
// the device initializer (created by name) into an in-memory configuration store and entered in
// the hardware configuration with their routable registrars; then, per board, the AI device expert
// and the AO device expert created by the names the channel descriptors give and initialized on a
// task's manager with the device's storage, the timing experts they create, AI channel experts on
// ai0, the last user channel and the first internal channel (through the device expert's
// digitizer), and an AO channel expert per AO channel as the AO device builds them.
//
// What the experts answer through their own lookups is written out a line per attribute ID asked
// (a readout), so that a run can be compared with what the capability slots install into fresh
// attributes and with another run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/mrl/iDriverInitializer.h"
#include "framework/mrl/iRuntime.h"
#include "framework/os/registry.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/store/prdSetup.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/ai/tAIDigitizerSubExpert.h"
#include "qvtnru/ao/tAODeviceExpert.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/tConfigStoreLoader.h"
#include "tests/qvtnru/ai/deviceExpertTask.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace nBoardExperts {
using nQVMDBG100::tStatus2;
using nQVMEL200::tAttribute;
using nQVMEL200::tAttributeBase;
using nQVTNR100::eClauseType;
using nQVTNR100::nCapabilityClauses::kBoardSlotClauses;
using tSeam = nQVTNX100::tAIDeviceExpertSeam;

enum eSlot : u32 { kAIDevice, kAITiming, kAIChannel, kAODevice, kAOTiming, kAOChannel };

inline bool hasAnalogOutput(const nQVTNR100::tBoardDescriptor& board) {
  return board.ao && board.channels && board.channels->aoChannels && board.channels->aoChannels[0];
}

// The AI channels whose experts are built: ai0, the last user channel, the first internal one.
inline std::vector<const nQVTNR100::tChannelDescriptor*> channelsBuilt(const nQVTNR100::tBoardDescriptor& board) {
  const nQVTNR100::tChannelDescriptor* const* user = board.channels->aiChannels.get();
  u32 userCount = 0;
  while (user[userCount]) ++userCount;
  std::vector<const nQVTNR100::tChannelDescriptor*> channels = {user[0]};
  if (userCount > 1) channels.push_back(user[userCount - 1]);
  if (board.channels->internalAIChannels && board.channels->internalAIChannels[0])
    channels.push_back(board.channels->internalAIChannels[0]);
  return channels;
}

inline std::string channelName(const nQVTNR100::tChannelDescriptor* c) {
  const std::u16string physical(c->name.get());
  return std::string(physical.begin(), physical.end());
}

// ---------------------------------------------------------------------------------------------
// Lines

template <class T>
bool copiesEqual(const tAttribute<T>& a) {
  return a.getDefaultValue() == a.getUserDesiredValue() && a.getDefaultValue() == a.getCurrentValue();
}

// "state 0 flag 0 default 512 range [0, 512] ranged": the state words, the default (and "copies
// differ" when the three copies do not agree), the descriptor and whether a range object is
// installed. The attribute must be of the clause's kind; a 32-bit one of either sign fits a u32.
template <class T>
std::string typedLine(const tAttribute<T>& a, const tAttributeBase& base, eClauseType type) {
  std::string line = "state " + std::to_string(base.getState()) + " flag " + std::to_string(base.getFlag()) +
                     " default " + nTravex::defaultText(base, type);
  if (!copiesEqual(a)) line += " (copies differ: current " + nTravex::valueText(a.getCurrentValue()) + ")";
  line += " range " + nTravex::rangeText(base, type);
  if (a.getRange()) line += " ranged";
  return line;
}

inline std::string attributeLine(const nQVMEL200::iAttribute* found, eClauseType type) {
  if (!found) return "null";
  const auto* a = dynamic_cast<const tAttributeBase*>(found);
  if (!a) return "not an attribute";
  switch (type) {
    case eClauseType::i32:
      if (auto* t = dynamic_cast<const tAttribute<i32>*>(a)) return typedLine(*t, *a, type);
      break;
    case eClauseType::u32:
      if (auto* t = dynamic_cast<const tAttribute<u32>*>(a)) return typedLine(*t, *a, type);
      if (auto* t = dynamic_cast<const tAttribute<i32>*>(a)) return typedLine(*t, *a, eClauseType::i32) + " (signed)";
      break;
    case eClauseType::u64:
      if (auto* t = dynamic_cast<const tAttribute<u64>*>(a)) return typedLine(*t, *a, type);
      break;
    case eClauseType::f64:
      if (auto* t = dynamic_cast<const tAttribute<f64>*>(a)) return typedLine(*t, *a, type);
      break;
    case eClauseType::wstring:
      if (auto* t = dynamic_cast<const tAttribute<nQVMEL200::tWideString>*>(a)) return typedLine(*t, *a, type);
      break;
    case eClauseType::list:
      if (auto* t = dynamic_cast<const tAttribute<nQVMEL200::tWideStringList>*>(a)) return typedLine(*t, *a, type);
      break;
  }
  return std::string("not of kind ") + nTravex::typeName(type);
}

// "ai-channel ai0 6166: ..." for an expert of the slot and a clause ID.
inline std::string clauseLine(u32 slot, const std::string& expert, u32 id, const std::string& what) {
  return std::string(kBoardSlotClauses[slot].name) + (expert.empty() ? "" : " " + expert) + " " + std::to_string(id) +
         ": " + what;
}

// What the slot's initializer installs into fresh attributes: a line per clause.
inline std::vector<std::string> installedLines(const nQVTNR100::tBoardRangeInitializerEntry& row, u32 slot,
                                               const std::string& expert) {
  std::vector<std::string> lines;
  tStatus2 status;
  const auto installed = nTravex::installSlot(row, slot, status);
  const nQVTNR100::tSlotClauses& clauses = kBoardSlotClauses[slot];
  for (u32 i = 0; i < clauses.count; ++i)
    lines.push_back(clauseLine(slot, expert, clauses.ids[i],
                               installed ? attributeLine(&installed->at(i), clauses.types[i]) : "empty slot"));
  if (status.isFatal()) lines.push_back(std::string(clauses.name) + " failed with " + std::to_string(status.getCode()));
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The boards

// One catalogue board, emulated and brought up, as Dev<row> in the store and the hardware
// configuration.
struct tBoard {
  u32 row = 0;  // 1-based
  const nQVTNR100::tBoardDescriptor* record = nullptr;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> emulated;
  nQVORB100::tGUID guid{};
  std::u16string identifier;
  i32 bringUpCode = 0;
};

// The 37 boards for the object's life. The library's start-up must have run.
class tBroughtUpBoards {
 public:
  tBroughtUpBoards() {
    nQVOS::regClear();
    EXPECT_TRUE(nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str()));
    nQVTNR100::configStoreInitialize();
    store_ = nPRD::tPrdRef<nPRD::IprdStorage>::adopt(nQVTNR100::configStoreGetConfiguration(64, 0, nullptr));
    EXPECT_TRUE(store_);
    for (u32 r = 0; r < nQVTNR100::kBoardCount && store_; ++r) boards_.push_back(bringUp(r));
  }
  ~tBroughtUpBoards() {
    for (tBoard& b : boards_) nQVMHWCF100::tDeviceConfiguration::removeDevice(b.guid);
    boards_.clear();
    store_.reset();
    nQVOS::regClear();
  }
  tBroughtUpBoards(const tBroughtUpBoards&) = delete;
  tBroughtUpBoards& operator=(const tBroughtUpBoards&) = delete;

  const std::vector<tBoard>& boards() const { return boards_; }
  // A reference of its own to the board's device object in the store.
  nPRD::tPrdRef<nPRD::IprdObject> storage(const tBoard& b) const {
    nPRD::tPrdRef<nPRD::IprdObject> object;
    EXPECT_EQ(store_->getObjectByGUID(b.guid, object.out()), nPRD::kS_OK) << b.record->modelName;
    return object;
  }

 private:
  tBoard bringUp(u32 r) {
    tBoard b;
    b.row = r + 1;
    b.record = nQVTNR100::kBoardDescriptorTable[r];
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 300 + r;
    std::string error;
    b.emulated = nTarnEmu::tEmulatedDevice::create(b.record->productID, options, error);
    EXPECT_NE(b.emulated, nullptr) << b.record->modelName << ": " << error;
    if (!b.emulated) return b;
    b.guid = b.emulated->board().deviceGUID();
    const std::string name = "Dev" + std::to_string(b.row);
    b.identifier.assign(name.begin(), name.end());
    // The store outlives the test (the library's loader keeps it), and with it a device entered before.
    nPRD::tPrdRef<nPRD::IprdObject> known;
    if (nPRD::failed(store_->getObjectByGUID(b.guid, known.out()))) {
      EXPECT_EQ(nPRD::addDevice(*store_.get(), b.guid, b.identifier.c_str()), nPRD::kS_OK);
    }
    tStatus2 status;
    auto* initializer = nQVTNR100::createByName<nQVMRL100::iDriverInitializer>("nQVTNR100::tDriverInitializer", status);
    nQVMRL100::tDriverProxy proxy(b.guid, "", status);
    if (initializer) initializer->initialize(proxy, status);
    tStatus2 dropped;
    nQVTNR100::deleteObjectByClass(initializer, dropped);
    b.bringUpCode = status.getCode();
    tStatus2 entered;
    nQVMHWCF100::tDeviceConfiguration::addDevice(b.guid, nQVPAL100::tWString(b.identifier.c_str()), {}, entered,
                                                 b.record->channels->routableRegistrar);
    EXPECT_EQ(entered.getCode(), 0) << b.record->modelName;
    return b;
  }

  nPRD::tPrdRef<nPRD::IprdStorage> store_;
  std::vector<tBoard> boards_;
};

// ---------------------------------------------------------------------------------------------
// The experts of one board

// A task's runtime and primitive-settings manager, on the thread that makes it.
struct tTask {
  tTask() : runtime(nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status)), manager(*runtime) {}
  ~tTask() {
    tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
  }
  tTask(const tTask&) = delete;
  tTask& operator=(const tTask&) = delete;
  tStatus2 status;
  nQVMRL110::iRuntime* runtime;
  nQVMRU220::tPrimitiveSettingsManager manager;
};

// Readout lines of one expert's slot: a line per clause, as the expert's `lookUp` answers.
template <class tLookUp>
void readSlot(std::vector<std::string>& lines, u32 slot, const std::string& expert, tLookUp lookUp) {
  const nQVTNR100::tSlotClauses& clauses = kBoardSlotClauses[slot];
  for (u32 i = 0; i < clauses.count; ++i) {
    tStatus2 status;
    nQVMEL200::iAttribute* found = lookUp(clauses.ids[i], status);
    std::string what = attributeLine(found, clauses.types[i]);
    if (status.getCode() != 0) what += " (lookup " + std::to_string(status.getCode()) + ")";
    lines.push_back(clauseLine(slot, expert, clauses.ids[i], what));
  }
}

inline std::string codeLine(const char* what, const tStatus2& status) {
  return std::string(what) + " " + std::to_string(status.getCode());
}

// The board's experts built on `task` with `storage`, and what they answer.
inline std::vector<std::string> readBoardExperts(const tBoard& b, tTask& task, nPRD::tPrdRef<nPRD::IprdObject> storage) {
  std::vector<std::string> lines;
  const nQVTNR100::tBoardDescriptor& board = *b.record;
  lines.push_back("bring-up " + std::to_string(b.bringUpCode));
  task.manager.setDevice(b.guid);

  // Analog input.
  tStatus2 status;
  auto* ai = nQVTNR100::createByName<nQVTNX100::tAIDeviceExpert>(board.channels->aiChannels[0]->deviceExpertClass.get(),
                                                                  status);
  if (!ai) {
    lines.push_back(codeLine("ai-device created", status));
    return lines;
  }
  ai->initialize(&task.manager, storage, status);
  lines.push_back(codeLine("ai-device initialized", status));
  readSlot(lines, kAIDevice, "", [&](u32 id, tStatus2& s) { return ai->getAttribute(id, s); });
  auto* timing = nQVORB100::castTo<nQVTNX100::tAIConversionLevelTimingExpert>(tSeam::timing(*ai));
  lines.push_back(std::string("ai-timing ") + (timing ? "created" : "missing"));
  if (timing) readSlot(lines, kAITiming, "", [&](u32 id, tStatus2& s) { return timing->getAttribute(id, s); });

  nQVTNX100::tAIDigitizerSubExpert* digitizer = tSeam::digitizer(*ai);
  for (const nQVTNR100::tChannelDescriptor* c : channelsBuilt(board)) {
    const std::u16string physical(c->name.get());
    const std::string name = channelName(c);
    nQVMEL200::tPhysicalChannelConfiguration configuration;
    tStatus2 configured;
    configuration.addPhysicalChannelName(physical.c_str(), configured);
    configuration.setEndpoint(b.identifier.c_str(), configured);
    tStatus2 created = configured;
    nQVTNX100::tAIChannelExpert* channel =
        digitizer ? digitizer->createChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(physical.c_str()), configuration,
                                                   tSeam::retriever(*ai), nullptr, created)
                  : nullptr;
    lines.push_back(codeLine(("ai-channel " + name + " created").c_str(), created));
    if (channel)
      readSlot(lines, kAIChannel, name, [&](u32 id, tStatus2& s) { return channel->attributeMap().getAttribute(id, s); });
  }
  tStatus2 dropped;
  nQVTNR100::deleteObjectByClass(ai, dropped);
  if (!hasAnalogOutput(board)) return lines;

  // Analog output.
  tStatus2 output;
  auto* ao = nQVTNR100::createByName<nQVTNX100::tAODeviceExpert>(board.channels->aoChannels[0]->deviceExpertClass.get(),
                                                                  output);
  if (!ao) {
    lines.push_back(codeLine("ao-device created", output));
    return lines;
  }
  ao->initialize(&task.manager, storage, output);
  lines.push_back(codeLine("ao-device initialized", output));
  readSlot(lines, kAODevice, "", [&](u32 id, tStatus2& s) { return ao->getAttribute(id, s); });
  auto* delegate = nQVORB100::castTo<nQVTNX100::tDeprecatedAODeviceExpert>(ao->getDelegate());
  nQVTNX100::tAOTimingExpert* aoTiming = delegate ? delegate->getTimingExpert() : nullptr;
  lines.push_back(std::string("ao-timing ") + (aoTiming ? "created" : "missing"));
  if (aoTiming) {
    readSlot(lines, kAOTiming, "", [&](u32 id, tStatus2& s) { return aoTiming->getAttribute(id, s); });
    tStatus2 s;
    lines.push_back(clauseLine(kAOTiming, "", 8904, attributeLine(aoTiming->getAttribute(8904, s), eClauseType::f64)));
  }
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  std::vector<std::unique_ptr<nQVTNX100::tAOChannelExpert>> outputs;
  for (const nQVTNR100::tChannelDescriptor* const* c = board.channels->aoChannels.get(); delegate && *c; ++c) {
    const std::string name = channelName(*c);
    const std::u16string full = b.identifier + u"/" + std::u16string((*c)->name.get());
    tStatus2 created;
    outputs.push_back(std::make_unique<nQVTNX100::tAOChannelExpert>(
        &task.manager, &board, b.guid, nullptr, outputs.empty() ? nullptr : outputs.front().get(),
        nQVTVXS100::tCaseInsensitiveBasicString(full.c_str()), (*c)->aoChannelIndex, &retriever,
        delegate->getTerminalUtilities(), delegate->getDevicePropertyFlag(), created));
    nQVTNX100::tAOChannelExpert& channel = *outputs.back();
    lines.push_back(codeLine(("ao-channel " + name + " created").c_str(), created));
    readSlot(lines, kAOChannel, name, [&](u32 id, tStatus2& s) { return channel.getAttribute(id, s); });
    tStatus2 s;
    lines.push_back(clauseLine(kAOChannel, name, 6449, channel.getAttribute(6449, s) ? "answered" : "null"));
  }
  outputs.clear();
  nQVTNR100::deleteObjectByClass(ao, dropped);
  return lines;
}
}  // namespace nBoardExperts
