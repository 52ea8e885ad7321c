// travex demo, step accessories: first an HPB-68 terminal block on the demo board's connector 0,
// entered into the configuration store by the host; a task's channels get the connection and
// accessory device experts in front of the board's AI device expert, and ai0 (the block's
// cold-junction sensor at 25 degrees) is read through the task and scaled by the sensor initializer
// the channel names, where it names one. Then a KS-5650 carrier cabled to the demo board's first connector, with an AI41
// in slot 2 and, on a board with analog output, a CO60 in slot 8; the host enters it into the
// configuration store, and the library's KCM supplier and mapper give each module channel's chain.
// Then 30 V at the AI41's input is read through the library's module experts, and 12 mA driven
// through the CO60: the module experts stand in front of the board channel the host offers, and
// the DAC is written through the library's memory-mapped AO supervisor.
#include <cstdio>
#include <memory>
#include <string>

#include "emulator/tKCMCarrier.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "tools/travex/accessoryBlocks.h"
#include "tools/travex/aiVerifyRoad.h"
#include "tools/travex/aoMemoryMappedRoad.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/kcmModuleRoad.h"
#include "tools/travex/kcmCarriers.h"
#include "tools/travex/statusText.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/tHostStore.h"
#include "tools/travex/tLibrary.h"

namespace nTravex {
namespace {
constexpr u32 kHPB68 = 0x044A;
constexpr u32 kKS5650 = 28926;
constexpr u32 kAI41 = 1242;
constexpr u32 kCO60 = 1215;
constexpr u32 kInputSlot = 2;
constexpr u32 kOutputSlot = 8;
constexpr f64 kInputSignal = 30.0;     // volts at the AI41's ai0
constexpr f64 kOutputCurrent = 0.012;  // amperes out of the CO60

// "ai<n>" as wide text.
std::u16string boardInputName(u32 input) {
  std::u16string name = u"ai";
  for (char c : std::to_string(input)) name += static_cast<char16_t>(c);
  return name;
}

std::string formatted(const char* format, f64 a, u32 n, f64 b) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, n, b);
  return line;
}

// A module channel's experts: the library's module device expert of `className` for the module
// object `module`, in front of a host board device for `input`, and its channel `channel` over the
// board channel `boardChannel`. Verified and committed on construction.
class tModuleRoad {
 public:
  tModuleRoad(const char* className, nPRD::IprdStorage& store, const nQVORB100::tGUID& module,
              const nTarnEmu::tBoard& board, u32 input, const char16_t* channel, const char16_t* boardChannel,
              nQVMDBG100::tStatus2& status)
      : board_(board, input), name_(u"SC1Mod1/x") {
    expert_ = newObjectAs<nQVMEL200::iDeviceExpert>(className, status);
    if (!expert_) return;
    nPRD::IprdObjectEZPtr object;
    if (!nPRD::succeeded(store.getObjectByGUID(module, object.out()))) status.setCode(-50004);
    expert_->initialize(nullptr, object, status);
    expert_->setAccessoryDeviceExpert(&board_, status);
    moduleChannel_.addPhysicalChannelName(channel, status);
    boardChannel_.addPhysicalChannelName(boardChannel, status);
    moduleChannel_.setParent(&boardChannel_);
    const nQVMEL200::tPhysicalChannelConfigurationItr itr(&moduleChannel_);
    channel_ = expert_->createChannelExpert(name_, itr, status);
    expert_->prepare(status);
    expert_->commit(status);
  }
  ~tModuleRoad() {
    if (!expert_) return;
    nQVMDBG100::tStatus2 dropped;
    if (channel_) expert_->removeChannelExpert(name_, dropped);
    nQVMRL100::deleteThroughClass(expert_);
  }
  tModuleRoad(const tModuleRoad&) = delete;
  tModuleRoad& operator=(const tModuleRoad&) = delete;

  // The module channel's input, through its input expression.
  f64 read(nQVMDBG100::tStatus2& status) {
    auto* provider = provide<nQVMSEL200::iInputProviderExpert>(status);
    u32 changed = 0;
    nQVMSEL200::iInputExpression* e = provider ? provider->getInputExpression(&changed, status) : nullptr;
    return e ? e->evaluate(nullptr, status) : 0.0;
  }
  // What the board channel is given for `value` at the module's output.
  f64 boardValue(f64 value, nQVMDBG100::tStatus2& status) {
    auto* provider = provide<nQVMSEL200::iOutputProviderExpert>(status);
    u32 changed = 0;
    const nQVMSEL200::iOutputExpression* head = provider ? provider->getOutputExpression(changed) : nullptr;
    return evaluateOutput(head, board_.channel() ? board_.channel()->output() : nullptr, value, status);
  }

 private:
  template <class T>
  T* provide(nQVMDBG100::tStatus2& status) {
    T* provider =
        channel_ ? nQVORB100::castTo<T>(channel_->queryInterface(T::staticGetClass(), status)) : nullptr;
    if (!provider && status.isNotFatal()) status.setCode(nQVORB100::kStatusWrongClass);
    return provider;
  }

  tHostBoardDevice board_;
  nQVTVXS100::tCaseInsensitiveBasicString name_;
  nQVMEL200::tPhysicalChannelConfiguration moduleChannel_, boardChannel_;
  nQVMEL200::iDeviceExpert* expert_ = nullptr;
  nQVMEL200::iChannelExpert* channel_ = nullptr;
};
}  // namespace

// The HPB-68 part: its chain and attributes through the task, and ai0 read through the task. The
// block names its sensor's initializer on the board channel its list gives one ("ai0"); on a board
// whose channels are hidden names there is none, and ai0 is read in volts only.
bool terminalBlock(const std::string& model, std::string& text) {
  tAIVerifyRoad road(model);
  if (!road.ready() || !road.cableAccessory(0, kHPB68)) {
    text = "cannot cable an HPB-68 to the " + model + ": " + road.failure();
    return false;
  }
  nQVMDBG100::tStatus2 status;
  nQVMTSK100::tTask& task = road.task();
  const auto label = [&](u32 input) { return road.aiPrefix() + std::to_string(input); };
  for (u32 input : {0u, 3u}) task.addChannel(tAIVerifyRoad::channelName(input, road.aiPrefix()), status);
  road.onDemand(status);
  task.verify(status);
  const f64 volts = road.readOnce(0, status);
  if (status.isFatal()) {
    text = "HPB-68 on the " + model + ": " + statusText(status);
    return false;
  }
  // A text attribute in quotes; a failed lookup goes into the status.
  const auto attribute = [&](u32 input, u32 id) {
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(
        task.getChannelAttribute(tAIVerifyRoad::channelName(input, road.aiPrefix()), id, status));
    return a ? "\"" + tAIVerifyRoad::narrow(a->get(status).view()) + "\"" : std::string("?");
  };
  std::string chain;
  for (std::size_t k = task.getChannelChainLength(1); k-- > 0;) {
    std::string name = task.getDeviceExpertClass(task.getChannelChainExpert(1, k)).c_str();
    const std::size_t colons = name.rfind("::");
    chain += (chain.empty() ? "" : " > ") + (colons == std::string::npos ? name : name.substr(colons + 2));
  }
  const std::string sensor = attribute(0, 6436);
  const std::string head = "HPB-68 on connector 0 of the " + model + ": " + label(3) + " " + chain + "; " + label(0) +
                           " 6432 " + attribute(0, 6432) + " 6436 " + sensor + "; " + label(3) + " 8650 " +
                           attribute(3, 8650) + " 8654 " + attribute(3, 8654) + " 8655 " + attribute(3, 8655) +
                           " 8853 " + attribute(3, 8853);
  if (status.isFatal()) {
    text = "HPB-68 on the " + model + ": " + statusText(status);
    return false;
  }
  const std::string sensorClass = sensor.substr(1, sensor.size() - 2);
  char reading[96];
  if (sensorClass.empty()) {
    std::snprintf(reading, sizeof reading, "%s %.3f V, no sensor initializer", label(0).c_str(), volts);
  } else {
    f64 factor = 0.0, offset = 0.0;
    if (!sensorScale(sensorClass, factor, offset, text)) return false;
    std::snprintf(reading, sizeof reading, "%s %.3f V, %.1f degrees", label(0).c_str(), volts, factor * volts + offset);
  }
  text = head + "; " + reading;
  return true;
}

bool stepAccessories(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findDemoBoard(ctx.model(), b, text)) return false;
  if (!b.record) {
    text = "the catalogue has no " + ctx.model();
    return false;
  }
  tLibrary library;
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  std::string block;
  if (!terminalBlock(ctx.model(), block)) {
    text = block;
    return false;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device = newDemoDevice(b, ctx.model(), text);
  if (!device) return false;
  std::string error;
  std::unique_ptr<nTarnEmu::tKCMCarrier> carrier = nTarnEmu::tKCMCarrier::create(kKS5650, u"SC1Mod1", error);
  const bool output = b.record->ao != nullptr;
  if (!carrier || !carrier->insert(kInputSlot, kAI41, error) || (output && !carrier->insert(kOutputSlot, kCO60, error)) ||
      !device->board().cable(0, std::move(carrier), error)) {
    text = "cannot cable a KS-5650 to the " + ctx.model() + ": " + error;
    return false;
  }
  const auto& cabled = dynamic_cast<const nTarnEmu::tKCMCarrier&>(*device->board().attachment(0));

  tHostStore host;
  if (!host.open("", text) || !host.addDevice(device->board().deviceGUID(), text) ||
      !enterKCMCarriers(host.store(), device->board(), text))
    return false;
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tMHWConfiguration* configuration = nQVMHWCF100::tMHWConfiguration::initialize(&host.store(), status);
  const auto label = [&](const nQVORB100::tGUID& guid) {
    for (u32 slot : {kInputSlot, kOutputSlot})
      if (cabled.module(slot) && cabled.moduleGUID(slot) == guid) return "slot " + std::to_string(slot);
    return std::string(guid == device->board().deviceGUID() ? "Dev1" : "?");
  };
  std::string chains;
  bool mapped = true;
  if (configuration) {
    tKCMChains kcm(status);
    for (u32 slot : {kInputSlot, kOutputSlot}) {
      if (!cabled.module(slot)) continue;
      kcm.forEachChannel(*configuration, cabled.moduleGUID(slot), status,
                         [&](const nQVMHWCF100::tPhysicalChannelInfo& channel,
                             const nQVMHWCF100::tMappedPhysicalChannelList& chain, const nQVMDBG100::tStatus2& mapping) {
                           std::string name;
                           for (char16_t c : channel.getName().view()) name += c < 0x80 ? static_cast<char>(c) : '?';
                           chains += (chains.empty() ? "" : ", ") + label(cabled.moduleGUID(slot)) + " " + name + ": ";
                           if (mapping.isFatal()) {
                             mapped = false;
                             chains += "FAILED " + statusText(mapping);
                           } else {
                             chains += chainText(chain, label);
                           }
                         });
    }
  }
  nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
  if (status.isFatal()) {
    text = "reading the carrier failed: " + statusText(status);
    return false;
  }
  if (!mapped) {
    text = "KS-5650 on connector 0 of the " + ctx.model() + ": " + chains;
    return false;
  }

  nTarnEmu::tBoard& board = device->board();
  auto& kcm = dynamic_cast<nTarnEmu::tKCMCarrier&>(*board.attachment(0));
  const u32 input = kcm.boardInput(kInputSlot, 0).value_or(0);
  if (!kcm.setInputSignal(kInputSlot, 0, kInputSignal, error)) {
    text = error;
    return false;
  }
  std::string readings;
  {
    tModuleRoad road("nQVTNX100::tKCMDeviceExpert", host.store(), kcm.moduleGUID(kInputSlot), board, input,
                     u"ai0", boardInputName(input).c_str(), status);
    const f64 value = road.read(status);
    readings = formatted("ai0: %.3f V, board ai%u %.3f V", value, input, board.inputVoltage(input));
  }
  const char* dacSupervisor = output ? b.record->ao->supervisorClasses[nQVTNR100::kAOMemoryMappedSupervisor] : "";
  if (output && *dacSupervisor && status.isNotFatal()) {
    const u32 dac = kcm.boardOutput(kOutputSlot).value_or(0);
    tModuleRoad road("nQVTNX100::tKCMAODeviceExpert", host.store(), kcm.moduleGUID(kOutputSlot), board, 0,
                     u"ao0", u"ao0", status);
    const f64 volts = road.boardValue(kOutputCurrent, status);
    const i16 code = dacCodeFor(volts, board.model());
    nQVMRL110::tSoftwareActionStream stream;
    runMemoryMappedDAC(
        board.deviceGUID(), dacSupervisor, dac, stream,
        [&](nQVMSRL100::iOutputStream& out) { out.write(1, 1, &code, nullptr, status); }, status);
    const f64 amps = kcm.moduleOutput(kOutputSlot).value_or(0.0);
    readings += formatted(", ao0: %.6f A, board ao%u %.3f V", amps, dac, board.aoVoltage(dac));
  }
  if (status.isFatal()) {
    text = "the module channels failed: " + statusText(status);
    return false;
  }
  text = block + "; KS-5650 on connector 0 of the " + ctx.model() + ": " + chains + "; " + readings;
  return true;
}
}  // namespace nTravex
