#pragma once
// The task road through the framework's task layer: an emulated board of a model brought up as
// Dev1, or a board of a state directory under its device name (its lower driver on the driver
// broker; the device in a configuration store with its product ID; the store's database and the
// board's EEPROM image in a state directory, or in memory; the device in the hardware
// configuration with its user channels and routable registrar; its acquisition engine wired from
// that registrar's topography), the kernel companion and the input signals while the caller wants
// them, and a task on it whose channels Dev1/ai0 ... (or Dev1/ao0 ..., aoTaskRoad.h) the task
// creates on the library's device experts, named by their records. The road sets the task's timing
// and transfer attributes as a user does and verifies it; the figures the verification settles are
// read back through the task, and tTaskRun runs it.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/accessoryBlocks.h"
#include "framework/host/boardChannels.h"
#include "framework/host/catalogueBoards.h"
#include "framework/host/kcmCarriers.h"
#include "framework/host/stateBoards.h"
#include "framework/host/tEngineWiring.h"
#include "framework/host/tHostStore.h"
#include "framework/host/tSignal.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "framework/task/tTask.h"

namespace nQVMHST100 {
// The attributes the road sets and reads, and their values.
namespace nAIAttributes {
inline constexpr u32 kSampleTimingType = 4935;
inline constexpr i32 kSampleClock = 10388;
inline constexpr i32 kOnDemand = 10390;
inline constexpr u32 kAcquisitionType = 4864;
inline constexpr i32 kFinite = 10178;
inline constexpr i32 kContinuous = 10123;
inline constexpr i32 kHardwareTimedSinglePoint = 12522;
inline constexpr u32 kSampleRate = 4932;
inline constexpr u32 kMaxSampleRate = 8904;
inline constexpr u32 kSamplesPerChannel = 4880;
inline constexpr u32 kSampleDivisor = 6379;
inline constexpr u32 kConvertRate = 6216;
inline constexpr u32 kConvertDivisor = 4917;
inline constexpr u32 kBufferSize = 6252;
inline constexpr u32 kFIFODepth = 8970;
inline constexpr u32 kTransferMechanism = 6177;
inline constexpr i32 kDMA = 10054;
inline constexpr i32 kInterrupts = 10204;
inline constexpr i32 kProgrammedIO = 10264;
inline constexpr u32 kTransferCondition = 6283;
inline constexpr u32 kRangeHigh = 6165;
inline constexpr u32 kRangeLow = 6166;
}  // namespace nAIAttributes

class tAIVerifyRoad {
 public:
  using tName = nQVMTSK100::tName;

  // A board of `model` emulated in memory, as Dev1.
  explicit tAIVerifyRoad(const std::string& model) : model_(model) {
    tDemoBoard b;
    if (findCatalogueBoard(model, b, failure_)) bringUp(b, newDemoDevice(b, model, failure_), {});
  }
  // The board `board` of `stateDirectory` (which the caller holds, see tStateLock.h) emulated on its
  // image, entered under its device name (Dev2 for device 2) into the directory's store.
  tAIVerifyRoad(const tStateBoard& board, const std::string& stateDirectory)
      : model_(board.model().modelName), deviceName_(board.deviceName()) {
    tDemoBoard b;
    if (!findCatalogueBoard(model_, b, failure_)) return;
    std::unique_ptr<nTarnEmu::tEmulatedDevice> device = emulateStateBoard(board, stateDirectory, failure_);
    if (!device) failure_ = "cannot bring up the " + model_ + " of " + stateDirectory + ": " + failure_;
    bringUp(b, std::move(device), stateDirectory);
  }
  ~tAIVerifyRoad() {
    delete task_;
    detachKernelCompanion();
    if (entered_) nQVMHWCF100::tDeviceConfiguration::removeDevice(guid());
  }
  tAIVerifyRoad(const tAIVerifyRoad&) = delete;
  tAIVerifyRoad& operator=(const tAIVerifyRoad&) = delete;

  bool ready() const { return task_ && failure_.empty(); }
  const std::string& failure() const { return failure_; }
  nQVMTSK100::tTask& task() { return *task_; }
  // The configuration store the device is in (another task on the device opens it too).
  tHostStore& host() { return host_; }
  nTarnEmu::tBoard& board() { return device_->board(); }
  const nQVTNR100::tBoardDescriptor& record() const { return *record_; }
  const nQVORB100::tGUID& guid() { return device_->board().deviceGUID(); }

  // The kernel-mode companion serving the board (its DMA ring and interrupts) from attach to
  // detach; a task that transfers by DMA or interrupts needs it while it runs.
  void attachKernelCompanion() {
    if (companion_ || !device_) return;
    companion_ = std::make_unique<nTarnEmu::tKernelCompanion>();
    companion_->addBoard(board());
  }
  void detachKernelCompanion() {
    if (!companion_) return;
    companion_->removeBoard(board());
    companion_.reset();
  }
  // The signal on the board's analog input `channel`: a constant `volts`, or `signal` from now on
  // the platform clock, which each conversion samples at its time.
  void setInput(u32 channel, f64 volts) { board().setInputVoltage(channel, volts); }
  void setInput(u32 channel, const tSignal& signal) {
    if (signal.constant())
      setInput(channel, signal.offset);
    else
      board().setInputSignal(channel, [signal](f64 seconds) { return signal.at(seconds); });
  }

  // Cables a terminal block of `productID` to `connector` with its cold-junction sensor at
  // `degrees`, enters it into the store with its connection and drives its sensor. Before the
  // channels are added: their chains are mapped then. False with the reason.
  bool cableAccessory(u32 connector, u32 productID, f64 degrees = 25.0) {
    std::unique_ptr<nTarnEmu::tAccessory> block = nTarnEmu::tAccessory::create(productID, failure_, degrees);
    if (!block) return false;
    const nTarnEmu::tAccessory& cabled = *block;
    if (!board().cable(connector, std::move(block), failure_) ||
        !enterAccessories(host_.store(), board(), failure_))
      return false;
    cabled.driveSensor(board());
    return true;
  }

  // Cables `carrier` to `connector` and enters it with its modules into the store; before the
  // module channels are added. False with the reason.
  bool cableCarrier(u32 connector, std::unique_ptr<nTarnEmu::tKCMCarrier> carrier) {
    return board().cable(connector, std::move(carrier), failure_) && enterKCMCarriers(host_.store(), board(), failure_);
  }

  // One scan as the board converts the verified task's scan list (its scanning front end's ranges
  // on the board channels of the task's channels in order), and the value of channel `i` through its input expression.
  f64 readOnce(std::size_t i, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return 0.0;
    const nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEnd = scanningFrontEnd();
    nQVMSEL200::iInputExpression* expression = i < task_->getChannelCount() ? task_->getInputExpression(i) : nullptr;
    if (!frontEnd || !expression || frontEnd->getEntryCount() < task_->getChannelCount()) {
      status.setCode(nQVMTSK100::kStatusNotFound);
      return 0.0;
    }
    std::vector<nTarnEmu::tScanEntry> entries;
    for (std::size_t k = 0; k < task_->getChannelCount(); ++k) {
      // The board's channel: the first name of the chain's board record.
      const std::string name = narrow(task_->getChannelConfiguration(k, 0).getPhysicalChannelNameVtrRef()[0].view());
      const u32 physical = static_cast<u32>(std::stoul(name.substr(name.find_first_of("0123456789"))));
      entries.push_back({physical, frontEnd->getEntry(static_cast<u32>(k)).high});
    }
    board().aiFrontEnd().setScanList(entries);
    std::vector<u16> scan(entries.size());
    board().aiFrontEnd().convertScan(scan.data());
    return expression->evaluate(reinterpret_cast<const u8*>(scan.data()), status);
  }

  static tName channelName(u32 i, const std::string& prefix = "ai", const std::u16string& device = u"Dev1") {
    const std::string text = prefix + std::to_string(i);
    return tName(nQVPAL100::tWString(device + u"/" + std::u16string(text.begin(), text.end())));
  }
  // The board's analog input `i` in its names (Dev1/ai3, or Dev2/_ai3).
  tName aiChannel(u32 i) const { return channelName(i, aiPrefix_, deviceName_); }
  // The board's analog output `i` in its names (Dev1/ao1).
  tName aoChannel(u32 i) const { return channelName(i, "ao", deviceName_); }
  // The board's AI channel names without their number: "ai", or "_ai" where they are hidden.
  const std::string& aiPrefix() const { return aiPrefix_; }
  // "Dev1/ai0:<count - 1>" in the board's names.
  std::string channelRange(u32 count) const {
    return narrow(deviceName_) + "/" + aiPrefix_ + "0:" + std::to_string(count - 1);
  }
  // Channels Dev1/ai0 to Dev1/ai<count - 1>.
  void addChannels(u32 count, nQVMDBG100::tStatus2& status) {
    for (u32 i = 0; i < count; ++i) task_->addChannel(aiChannel(i), status);
  }
  // Hardware-timed on the sample clock at `rate`: `samples` per channel, finite or continuous.
  void sampleClock(f64 rate, i32 acquisition, u64 samples, nQVMDBG100::tStatus2& status) {
    using namespace nAIAttributes;
    task_->setTimingAttribute<i32>(kSampleTimingType, kSampleClock, status);
    task_->setTimingAttribute<i32>(kAcquisitionType, acquisition, status);
    task_->setTimingAttribute<f64>(kSampleRate, rate, status);
    task_->setTimingAttribute<u64>(kSamplesPerChannel, samples, status);
  }
  void onDemand(nQVMDBG100::tStatus2& status) {
    task_->setTimingAttribute<i32>(nAIAttributes::kSampleTimingType, nAIAttributes::kOnDemand, status);
  }
  // The same value of a channel attribute on every channel.
  template <class T>
  void setOnChannels(u32 id, const T& value, nQVMDBG100::tStatus2& status) {
    for (std::size_t i = 0; i < task_->getChannelCount(); ++i)
      task_->setChannelAttribute<T>(task_->getChannelName(i), id, value, status);
  }

  // A current value, or T() when the attribute is not there.
  template <class T>
  T timing(u32 id) {
    nQVMDBG100::tStatus2 lookup;
    return value<T>(task_->getTimingAttribute(id, lookup));
  }
  template <class T>
  T device(u32 id) {
    nQVMDBG100::tStatus2 lookup;
    return value<T>(task_->getDeviceAttribute(id, lookup));
  }
  template <class T>
  T channel(std::size_t i, u32 id) {
    nQVMDBG100::tStatus2 lookup;
    return value<T>(task_->getChannelAttribute(task_->getChannelName(i), id, lookup));
  }

  // The published records: supervisor class (without its namespace) to their count, "/u" marking
  // records of the user-mode environment.
  std::map<std::string, u32> recordsByClass() const {
    std::map<std::string, u32> counts;
    for (const nQVMTSK100::tPublishedRecord& r : task_->getManager().getPublishedRecords()) {
      std::string name = r.supervisorClass.c_str();
      const std::size_t colons = name.rfind("::");
      if (colons != std::string::npos) name = name.substr(colons + 2);
      ++counts[name + (r.environment == 1 ? "/u" : "")];
    }
    return counts;
  }

  // What the verification settled, as the demo prints it.
  std::string summary() {
    using namespace nAIAttributes;
    std::string text = "mechanism " + std::to_string(channel<i32>(0, kTransferMechanism)) + ", buffer " +
                       std::to_string(device<u64>(kBufferSize)) + " samples/channel, channels";
    const nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEnd = scanningFrontEnd();
    for (std::size_t i = 0; i < task_->getChannelCount(); ++i) {
      text += " " + narrow(task_->getChannelName(i).view());
      if (frontEnd && i < frontEnd->getEntryCount()) {
        const auto& e = frontEnd->getEntry(static_cast<u32>(i));
        text += " [" + number(e.low) + ", " + number(e.high) + "] V codes " + std::to_string(e.positive) + "/" +
                std::to_string(e.negative);
      }
    }
    text += "; convert " + number(timing<f64>(kConvertRate)) + " Hz / " + std::to_string(timing<u32>(kConvertDivisor)) +
            ", sample divisor " + std::to_string(timing<u32>(kSampleDivisor)) + "; records";
    for (const auto& [name, count] : recordsByClass()) text += " " + name + (count > 1 ? " x" + std::to_string(count) : "");
    text += "; operations";
    const char* phases[] = {"commit", "start", "stop", "uncommit"};
    for (u32 p = 0; p < 4; ++p)
      text += std::string(p ? ", " : " ") + phases[p] + " " +
              std::to_string(task_->getControlOperations(static_cast<nQVMTSK100::tPhase>(p)).size());
    return text;
  }

  // The runtime's scanning front end of the published record, with the entries of its scan list.
  const nQVTNR100::tBaseAIScanningFrontEndSupervisor* scanningFrontEnd() {
    for (const nQVMTSK100::tPublishedRecord& r : task_->getManager().getPublishedRecords()) {
      nQVMDBG100::tStatus2 lookup;
      nQVMRL100::iPrimitiveSupervisor* s = task_->getRuntime().getPrimitiveSupervisor(r.primitiveID, lookup);
      if (auto* frontEnd = nQVORB100::castTo<nQVTNR100::tBaseAIScanningFrontEndSupervisor>(s)) return frontEnd;
    }
    return nullptr;
  }

  static std::string narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

 private:
  static constexpr u32 kPropertyProductID = 0x58C00010;

  // Enters `device`, a board of `b` (which has its catalogue record), into the store (its database in
  // `stateDirectory`, or in memory) and the hardware configuration, wires its engine and makes the task.
  void bringUp(const tDemoBoard& b, std::unique_ptr<nTarnEmu::tEmulatedDevice> device,
               const std::string& stateDirectory) {
    record_ = b.record;
    device_ = std::move(device);
    if (!device_ || !host_.open(stateDirectory, failure_) || !host_.addDevice(guid(), failure_, deviceName_.c_str()))
      return;
    nPRD::tPrdRef<nPRD::IprdObject> object;
    if (nPRD::failed(host_.store().getObjectByGUID(guid(), object.out())) ||
        nPRD::failed(object->setU32Property(kPropertyProductID, record_->productID))) {
      failure_ = "cannot write the product ID into the configuration store";
      return;
    }
    nQVMDBG100::tStatus2 status;
    enterWithAIChannels(status);
    entered_ = true;
    installEngineRouting(board(), guid());
    task_ = new nQVMTSK100::tTask(&host_.store(), status);
    if (!task_) status.setCode(nQVPAL100::kStatusMemoryFull);
    if (status.isFatal()) failure_ = "cannot enter the " + model_ + " into a task: " + statusText(status);
  }

  // Enters Dev1 with its user channels and, on a board whose AI channels are all hidden names, those
  // AI channels too, so that a task can name them.
  void enterWithAIChannels(nQVMDBG100::tStatus2& status) {
    const nQVTNR100::tBoardChannelList* list = record_->channels;
    const nQVTNR100::tChannelDescriptor* const* ai = list ? list->aiChannels.get() : nullptr;
    const std::u16string_view first = ai && ai[0] ? std::u16string_view(ai[0]->name.get()) : std::u16string_view();
    const bool hidden = !first.empty() && first.front() == u'_';
    if (hidden) aiPrefix_ = "_ai";
    nQVMHWCF100::tPhysicalChannelInfoList records;
    enumerateDeviceChannels(guid(), deviceName_.c_str(), records, status);
    nQVMHWCF100::tPhysicalChannelInfoList entered;
    for (const nQVMHWCF100::tPhysicalChannelInfo& r : records) {
      bool aiChannel = false;
      for (u32 i = 0; hidden && ai[i] && !aiChannel; ++i) aiChannel = r.getName() == ai[i]->name.get();
      if ((r.channelClass == 0 || aiChannel) && !entered.push_back(r)) status.setCode(nQVPAL100::kStatusMemoryFull);
    }
    nQVMHWCF100::tDeviceConfiguration::addDevice(guid(), nQVPAL100::tWString(deviceName_), entered, status,
                                                 list ? list->routableRegistrar.get() : nullptr);
  }

  template <class T>
  static T value(nQVMEL200::iAttribute* attribute) {
    auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(attribute);
    nQVMDBG100::tStatus2 lookup;
    return typed ? typed->get(lookup) : T();
  }
  static std::string number(f64 v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }

  std::string model_;
  std::u16string deviceName_ = u"Dev1";
  std::string aiPrefix_ = "ai";
  std::string failure_;
  const nQVTNR100::tBoardDescriptor* record_ = nullptr;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion_;
  tHostStore host_;
  bool entered_ = false;
  nQVMTSK100::tTask* task_ = nullptr;
};
}  // namespace nQVMHST100
