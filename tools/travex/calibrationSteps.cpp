// travex demo, steps self-calibration and external-calibration: the library's calibration manager,
// as the device client hands it out, on the board of the state directory, which leaves the factory
// mis-calibrated and starts from the constants its image holds; what the calibration writes stays
// there for the next run.
#include <string>
#include <vector>

#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/pal/clock.h"
#include "tools/travex/calibrationTarget.h"
#include "tools/travex/calibrationText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using nQVMDBG100::tStatus2;
constexpr f64 kExternalReference = 7.0;  // volts the emulator applies for the external calibration

std::string fixed(f64 value, int digits) { return tCalibrationCheck::fixed(value, digits); }

// The board of the state directory and its calibration manager; false with the reason in `text`,
// or marked skipped (true) when the library has no calibrator for the board.
bool openBoard(tDemoContext& ctx, tLibrary& library, tCalibrationTarget& target, bool& ok, std::string& text) {
  ok = false;
  if (!nTarnEmu::findBoardModelByName(ctx.model().c_str())) {
    text = "no emulated board is named " + ctx.model();
    return false;
  }
  if (!ctx.ensureStateDir(text)) return false;
  const tStateBoard board = ctx.stateBoard();
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  if (const char* calibrator = unbuiltCalibrator(board.productID)) {
    ctx.skipped = ctx.model() + ": its calibrator " + calibrator + " is not built yet";
    ok = true;
    return false;
  }
  tStatus2 status;
  if (target.open(board, ctx.stateDir, text, status)) return true;
  if (status.isFatal()) text += ": " + statusText(status);
  return false;
}
}  // namespace

bool stepSelfCalibration(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  tCalibrationTarget target;
  tCalibrationBench& bench = target.bench;
  tCalibrationClient& client = target.client;
  bool result = false;
  if (!openBoard(ctx, library, target, result, text)) return result;
  const std::string before = bench.check().readings();
  const std::vector<u16> constants = bench.constants();
  tStatus2 status;
  bench.run([&] { client.selfCalibrate(status); }, terminalProgress("self-calibration"));
  if (status.isFatal()) {
    text = "selfCalibrate: " + statusText(status);
    return false;
  }
  const tCalibrationCheck after = bench.check();
  text = ctx.model() + ": before " + before + "; constants written " + bench.constantsChanged(constants) + "; after " +
         after.readings() + " (reference target " + fixed(after.referenceTarget(), 2) + ")";
  if (!after.calibrated()) {
    text += ": not within one LSB";
    return false;
  }
  return true;
}

bool stepExternalCalibration(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  tCalibrationTarget target;
  tCalibrationBench& bench = target.bench;
  tCalibrationClient& client = target.client;
  bool result = false;
  if (!openBoard(ctx, library, target, result, text)) return result;
  bench.connectExternalReference(kExternalReference);
  tStatus2 status;
  const u64 started = nQVPAL100::realClock().absoluteTime().high;
  bench.run([&] { client.externalCalibrate(bench.password(), kExternalReference, bench.model().productID, status); },
            terminalProgress("external calibration"));
  if (status.isFatal()) {
    text = "external calibration: " + statusText(status);
    return false;
  }
  const u16 reference = bench.device().eeprom().externalConstant(9);
  text = ctx.model() + ": session opened with the board's password, calibrated against " +
         fixed(kExternalReference, 3) + " V, constant 9 = " + std::to_string(static_cast<i16>(reference)) +
         ", session closed; external " + storedText(client, true, status) + ", self " +
         storedText(client, false, status);
  if (status.isFatal()) {
    text += ": " + statusText(status);
    return false;
  }
  // Whole seconds: the time may be read a second early.
  tStatus2 timeStatus;
  const u64 stored = client.stored(true, timeStatus).seconds;
  if (timeStatus.isFatal()) {
    text += ": " + statusText(timeStatus);
    return false;
  }
  if (stored + 1 < started) {
    text += ": the external-calibration time is older than the calibration";
    return false;
  }
  const tCalibrationCheck check = bench.check();
  if (bench.device().eeprom().workingConstant(9) != reference || !check.calibrated()) {
    text += ": the external set is not the one in use (working constant 9 = " +
            std::to_string(static_cast<i16>(bench.device().eeprom().workingConstant(9))) + "; " + check.readings() +
            ", reference target " + fixed(check.referenceTarget(), 2) + ")";
    return false;
  }
  return true;
}
}  // namespace nTravex
