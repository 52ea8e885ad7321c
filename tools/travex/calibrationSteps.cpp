// travex demo, steps self-calibration and external-calibration: the library's calibration manager
// of a local board, created by name, on an emulated board that leaves the factory mis-calibrated.
// The calibration's settle times pass on a virtual clock that starts at the wall-clock time.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "emulator/sixteenBitFamily.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/host/brokerObjects.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/pal/clock.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/calibrationCheck.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/timeText.h"

namespace nTravex {
namespace {
constexpr u64 kConverterNoiseSeed = 0x5EED;
using nQVMDBG100::tStatus2;
constexpr const char* kLocalManagerClass = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr f64 kExternalReference = 7.0;   // volts the emulator applies for the external calibration
constexpr u32 kPasswordLength = 4;
constexpr u32 kExternalKind = 14830;

std::string fixed(f64 value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// A password the emulated board's EEPROM starts with: a setting of the emulator, made up per run.
std::u16string newPassword() {
  static const char kUnits[] = "abcdefghijkmnpqrstuvwxyz23456789";
  std::random_device random;
  std::u16string password;
  for (u32 i = 0; i < kPasswordLength; ++i) password += static_cast<char16_t>(kUnits[random() % (sizeof kUnits - 1)]);
  return password;
}

// One emulated board with the library's calibration manager attached to it.
class tCalibrationBench {
 public:
  bool open(tDemoContext& ctx, const std::u16string& password, std::string& failure) {
    model_ = nTarnEmu::findBoardModelByName(ctx.model().c_str());
    if (!model_) {
      failure = "no emulated board is named " + ctx.model();
      return false;
    }
    if (!library_.load()) {
      failure = "cannot load " + library_.path() + ": " + library_.error();
      return false;
    }
    tStatus2 lookup;
    const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(model_->productID, lookup);
    i32 code = 0;
    if (!record || !nQVORB100::tClass::forName(record->calibration->calibratorClass, code)) {
      unavailable_ = ctx.model() + ": its calibrator " + (record ? record->calibration->calibratorClass : "") +
                     " is not built yet";
      return false;
    }
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = freeDeviceNumber();
    options.eeprom = nTarnEmu::tEEPROMContents::forBoard(*model_);
    std::copy(password.begin(), password.end(), options.eeprom->password.begin());
    contents_ = *options.eeprom;
    std::string error;
    device_ = nTarnEmu::tEmulatedDevice::create(model_->productID, options, error);
    if (!device_) {
      failure = "cannot emulate " + ctx.model() + ": " + error;
      return false;
    }
    device_->board().calibration().applyFactoryErrors();
    // A converter's own noise dithers its averages, so a reference measured on the +-10 V range
    // keeps the precision of the gain-1 range it calibrates (without it each average stops at a
    // whole code there, two codes at gain 1).
    device_->board().calibration().setNoise(kConverterNoiseSeed);
    clock_.setOrigin(nQVPAL100::realClock().absoluteTime());
    tStatus2 status;
    // The proxy lives on the platform allocator: null when it has no memory.
    proxy_ = std::make_unique<nQVMRL120::tDriverProxy>(device_->board().deviceGUID(), nullptr, status);
    if (!proxy_) status.setCode(nQVPAL100::kStatusMemoryFull);
    manager_ = newObjectAs<nQVCAL110::iCalibrationManager>(kLocalManagerClass, status);
    if (manager_) manager_->attach(*proxy_, status);
    if (status.isFatal()) failure = std::string(kLocalManagerClass) + ": " + statusText(status);
    return status.isNotFatal();
  }
  ~tCalibrationBench() {
    nQVMRL100::deleteThroughClass(manager_);
    proxy_.reset();
    device_.reset();
  }

  // The board's calibration as it stands, against the factory's reference.
  tCalibrationCheck check() const {
    return tCalibrationCheck(*model_, device_->board().calibration(),
                             nTarnEmu::onboardReferenceVolts(model_->productID, nTarnEmu::tFactoryErrors::kReferenceVolts));
  }
  f64 referenceTarget() const { return check().referenceTarget(); }
  std::string readings() const { return check().readings(); }
  bool calibrated() const { return check().calibrated(); }
  // The calibration constants (caldacs 20 to 55) whose EEPROM value differs from `before`.
  std::string constantsChanged(const std::vector<u16>& before) const {
    std::string text;
    for (u32 k = nTarnEmu::tCalibrationCircuit::kFirstCaldac; k <= nTarnEmu::tCalibrationCircuit::kLastCaldac; ++k) {
      const u16 now = device_->eeprom().workingConstant(k);
      if (now != before[k - nTarnEmu::tCalibrationCircuit::kFirstCaldac])
        text += (text.empty() ? "" : " ") + std::to_string(k) + "=" + std::to_string(now);
    }
    return text.empty() ? "none" : text;
  }
  std::vector<u16> constants() const {
    std::vector<u16> out;
    for (u32 k = nTarnEmu::tCalibrationCircuit::kFirstCaldac; k <= nTarnEmu::tCalibrationCircuit::kLastCaldac; ++k)
      out.push_back(device_->eeprom().workingConstant(k));
    return out;
  }
  // Runs `calibration` while the caldac writes show on a terminal.
  template <class F>
  void withProgress(const char* what, F&& calibration) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      nQVPAL100::tScopedClock use(clock_);
      calibration();
      done = true;
    });
    const bool terminal = isatty(fileno(stderr));
    while (!done) {
      if (terminal)
        std::fprintf(stderr, "\r%s: %zu caldac writes", what, device_->board().calibration().caldacLog().size());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    worker.join();
    if (terminal) std::fprintf(stderr, "\r%s: %zu caldac writes, done\n", what,
                               device_->board().calibration().caldacLog().size());
  }

  nTarnEmu::tEmulatedDevice& device() { return *device_; }
  nQVCAL110::iCalibrationManager& manager() { return *manager_; }
  const nTarnEmu::tBoardModel& model() const { return *model_; }
  // The emulator's settings the board's EEPROM started with.
  const nTarnEmu::tEEPROMContents& contents() const { return contents_; }
  nQVPAL100::tVirtualClock& clock() { return clock_; }
  // Why the board cannot be calibrated here (nothing failed); empty when it can.
  const std::string& unavailable() const { return unavailable_; }

 private:
  tLibrary library_;
  const nTarnEmu::tBoardModel* model_ = nullptr;
  nTarnEmu::tEEPROMContents contents_;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  std::unique_ptr<nQVMRL120::tDriverProxy> proxy_;
  nQVCAL110::iCalibrationManager* manager_ = nullptr;
  nQVPAL100::tVirtualClock clock_;
  std::string unavailable_;
};

// A step that cannot run on the board is skipped with the reason, not failed.
bool opened(tDemoContext& ctx, tCalibrationBench& bench, bool ok, bool& result) {
  if (ok) return true;
  result = !bench.unavailable().empty();
  if (result) ctx.skipped = bench.unavailable();
  return false;
}

// A board without a temperature sensor stores no temperature (-200338): that is shown, not failed.
constexpr i32 kStatusNoTemperatureSensor = -200338;
std::string storedText(nQVCAL110::iCalibrationManager& manager, u32 external, tStatus2& status) {
  const nQVPAL100::tSSTimeAbsolute time = manager.getCalibrationTime(external, status);
  if (status.isFatal()) return "no time stored";
  tStatus2 temperatureStatus;
  const f64 celsius = manager.getCalibrationTemperature(external, temperatureStatus);
  if (temperatureStatus.getCode() == kStatusNoTemperatureSensor) return utcText(time.high) + " (no temperature sensor)";
  status.merge(temperatureStatus);
  return utcText(time.high) + " at " + fixed(celsius, 1) + " C";
}
}  // namespace

bool stepSelfCalibration(tDemoContext& ctx, std::string& text) {
  tCalibrationBench bench;
  bool result = false;
  if (!opened(ctx, bench, bench.open(ctx, u"", text), result)) return result;
  const std::string before = bench.readings();
  const std::vector<u16> constants = bench.constants();
  tStatus2 status;
  bench.withProgress("self-calibration", [&] { bench.manager().selfCalibrate(status); });
  if (status.isFatal()) {
    text = "selfCalibrate: " + statusText(status);
    return false;
  }
  text = ctx.model() + ": before " + before + "; constants written " + bench.constantsChanged(constants) +
         "; after " + bench.readings() + " (reference target " + fixed(bench.referenceTarget(), 2) + ")";
  if (!bench.calibrated()) {
    text += ": not within one LSB";
    return false;
  }
  return true;
}

bool stepExternalCalibration(tDemoContext& ctx, std::string& text) {
  tCalibrationBench bench;
  bool result = false;
  if (!opened(ctx, bench, bench.open(ctx, newPassword(), text), result)) return result;
  const u32 product = bench.model().productID;
  bench.device().board().connectExternalReference(kExternalReference);
  tStatus2 lookup;
  const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(product, lookup);
  nQVCAL110::iCalibrationManager& manager = bench.manager();
  const std::u16string password(bench.contents().password.data(),
                                std::char_traits<char16_t>::length(bench.contents().password.data()));
  tStatus2 status;
  const u64 started = nQVPAL100::realClock().absoluteTime().high;
  u32 token = 0;
  manager.openSession(nQVPAL100::tWString(password.c_str()), token, status);
  nQVCAL100::tCalibrationContext context;
  context.setI32(nQVCAL100::kAttributeCalibrationManagerCode,
                 record ? static_cast<i32>(record->calibration->calibrationManagerCode) : 0, status);
  context.setI32(nQVCAL100::kAttributeCalibrationKind, kExternalKind, status);
  context.setF64(nQVCAL100::kAttributeReferenceVoltage, kExternalReference, status);
  auto* collector = nQVORB100::castTo<nQVCAL110::iCalibrationDataCollector>(
      manager.getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, status));
  if (collector) {
    bench.withProgress("external calibration", [&] { collector->calibrateWithContext(context, status); });
  }
  tStatus2 closing;
  manager.closeSession(status.isFatal() ? 1 : 0, token, closing);
  status.merge(closing);
  if (status.isFatal() || !collector) {
    text = "external calibration: " + statusText(status);
    return false;
  }
  const u16 reference = bench.device().eeprom().externalConstant(9);
  text = ctx.model() + ": session opened with the board's password, calibrated against " +
         fixed(kExternalReference, 3) + " V, constant 9 = " + std::to_string(static_cast<i16>(reference)) +
         ", session closed; external " + storedText(manager, 1, status) + ", self " + storedText(manager, 0, status);
  if (status.isFatal()) {
    text += ": " + statusText(status);
    return false;
  }
  // Whole seconds: the time may be read a second early.
  tStatus2 timeStatus;
  const u64 stored = manager.getCalibrationTime(1, timeStatus).high;
  if (timeStatus.isFatal()) {
    text += ": " + statusText(timeStatus);
    return false;
  }
  if (stored + 1 < started) {
    text += ": the external-calibration time is older than the calibration";
    return false;
  }
  if (bench.device().eeprom().workingConstant(9) != reference || !bench.calibrated()) {
    text += ": the external set is not the one in use (working constant 9 = " +
            std::to_string(static_cast<i16>(bench.device().eeprom().workingConstant(9))) + "; " + bench.readings() +
            ", reference target " + fixed(bench.referenceTarget(), 2) + ")";
    return false;
  }
  return true;
}
}  // namespace nTravex
