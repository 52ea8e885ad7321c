// travex calibrate: a self- or external calibration of a board of a state directory by the library's
// calibration manager; the constants, time and temperature it writes stay in the board's EEPROM
// image. travex calinfo: what each board of a state directory stores of its calibrations, as the
// library's device client and exported functions read it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "tools/travex/calibrationTarget.h"
#include "tools/travex/calibrationText.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
namespace {
using nQVMDBG100::tStatus2;
// Lies outside the caldac range, so constantsText reads it by itself, as a range whose first and
// last constant are the same.
constexpr u32 kReferenceConstant = 9;
// No self- or external-calibration time stored.
constexpr i32 kStatusNoSelfTime = -200541;
constexpr i32 kStatusNoExternalTime = -200543;

// Returns the exit code for wrong usage, so a caller can print and leave in one statement.
int usage(const char* command, const std::string& what) {
  std::fprintf(stderr, "travex %s: %s\n", command, what.c_str());
  return 2;
}

// Gives 0 on success and otherwise the exit code, the convention behind the "if (const int failed
// = ...)" tests below.
int loadLibrary(const char* command, tLibrary& library) {
  if (library.load()) return 0;
  std::fprintf(stderr, "travex %s: cannot load %s: %s\n", command, library.path().c_str(), library.error().c_str());
  return 1;
}

// "9=-1234 20=131 21=128 ...": constant 9 (the reference) signed, the caldacs' as they are.
std::string constantsText(const tLibrary& library, const std::string& deviceName, bool external) {
  // The flag selects the external set or, when false, the working set.
  const std::vector<u16> reference =
      readEEPROMConstants(library, deviceName, external, kReferenceConstant, kReferenceConstant);
  const std::vector<u16> caldacs = readEEPROMConstants(library, deviceName, external, nTarnEmu::tCalibrationCircuit::kFirstCaldac,
                                                       nTarnEmu::tCalibrationCircuit::kLastCaldac);
  // The constant is stored as 16 unsigned bits but holds a signed value: 0xFB2E is 64302 unsigned
  // and prints as -1234. If it could not be read, it is left out.
  std::string text = reference.empty() ? "" : "9=" + std::to_string(static_cast<i16>(reference[0]));
  // The vector starts at kFirstCaldac, so index i belongs to constant kFirstCaldac + i.
  for (std::size_t i = 0; i < caldacs.size(); ++i)
    text += " " + std::to_string(nTarnEmu::tCalibrationCircuit::kFirstCaldac + i) + "=" + std::to_string(caldacs[i]);
  return text;
}
// What the board stores of a calibration, "none stored" when it stores no time.
std::string storedOrNone(tCalibrationClient& client, bool external, tStatus2& status) {
  // A board that was never calibrated is a normal answer here, not an error. The separate status
  // keeps the two "no time" codes out of the caller's, where they would end the listing; any other
  // code is merged into it.
  tStatus2 local;
  const std::string text = storedText(client, external, local);
  if (local.getCode() == kStatusNoSelfTime || local.getCode() == kStatusNoExternalTime) return "none stored";
  status.merge(local);
  return text;
}
}  // namespace

// Arguments are checked completely before the state directory is locked, and the board is opened
// only under the lock. The calibration then runs, its result is read back through the library, and
// one line sums it up.
int runCalibrate(const tArgs& args) {
  constexpr const char* kCommand = "calibrate";
  tStateBoardOptions state;
  std::string volts;
  bool self = false;
  if (!readOptions(kCommand, args,
                   {state.stateOption(), state.deviceOption(), {"--self", nullptr, &self}, {"--external", &volts}}))
    return 2;
  f64 reference = 0.0;
  if (!volts.empty()) {
    const char* end = volts.data() + volts.size();
    const auto [at, error] = std::from_chars(volts.data(), end, reference);
    // from_chars stops at the first character that does not fit, so "7.0V" ends before the last
    // character and is refused. It also accepts "inf" and "nan", which the isfinite test turns
    // away.
    if (error != std::errc() || at != end || !std::isfinite(reference) || reference <= 0.0)
      return usage(kCommand, "--external: '" + volts + "' is not a positive number of volts");
  }
  // True when both options or neither were given: with --self and volts both sides are true, with
  // neither both are false. The value of self then tells which message fits.
  if (self == !volts.empty()) return usage(kCommand, self ? "--self and --external exclude each other"
                                                          : "--self or --external VOLTS is required");
  // Declared before the library and the target, so it is destroyed after them and still covers the
  // closing of the board.
  tStateLock lock;
  tStateBoard board{};
  if (const int refused = state.hold(lock, kCommand, "", false, board)) return refused;
  tLibrary library;
  if (const int failed = loadLibrary(kCommand, library)) return failed;
  tCalibrationTarget target;
  if (const int failed = target.open(kCommand, board, state.directory)) return failed;
  tCalibrationBench& bench = target.bench;
  const std::string name = boardName(bench);
  // Tested before anything is connected or run, so a board without a calibrator keeps its
  // constants.
  if (const char* calibrator = unbuiltCalibrator(bench.model().productID)) {
    std::fprintf(stderr, "travex %s: %s cannot be calibrated: its calibrator %s is not built yet\n", kCommand,
                 name.c_str(), calibrator);
    return 1;
  }
  const char* what = self ? "self-calibration" : "external calibration";
  // The reference must be on the bench before the run, and its voltage must be the one passed to
  // externalCalibrate, since the constants are computed against that figure.
  if (!self) bench.connectExternalReference(reference);
  // Taken before the run, as constantsChanged compares the constants afterwards with this copy.
  const std::vector<u16> before = bench.constants();
  tStatus2 status;
  bench.run(
      [&] {
        // The outcome leaves the callback through the captured status, which is tested after run
        // returns.
        if (self)
          target.client.selfCalibrate(status);
        else
          target.client.externalCalibrate(bench.password(), reference, bench.model().productID, status);
      },
      terminalProgress(what));
  if (status.isFatal()) return reportStatus(kCommand, name + ": " + what, status);
  // Reads the record back through the client instead of repeating what was requested; a failure
  // here is reported as a failed read, not as a failed calibration.
  const std::string stored = storedText(target.client, !self, status);
  if (status.isFatal()) return reportStatus(kCommand, name + ": reading the " + what + " back", status);
  // The check is only printed; it does not change the exit code.
  const tCalibrationCheck check = bench.check();
  std::printf("%s: %s%s stored %s; constants written %s; reads %s (reference target %s)\n", name.c_str(), what,
              self ? "" : (" against " + tCalibrationCheck::fixed(reference, 3) + " V").c_str(), stored.c_str(),
              bench.constantsChanged(before).c_str(), check.readings().c_str(),
              tCalibrationCheck::fixed(check.referenceTarget()).c_str());
  return reportStatus(kCommand, name, status);
}

// Boards are handled one after another, each with its own target and status. The first failure
// ends the command, with the boards before it already printed.
int runCalinfo(const tArgs& args) {
  constexpr const char* kCommand = "calinfo";
  tStateBoardOptions state;
  if (!readOptions(kCommand, args, {state.stateOption(), state.deviceOption()})) return 2;
  tStateLock lock;
  if (!state.directory.empty())
    if (const int refused = holdStateDirectory(lock, kCommand, state.directory)) return refused;
  // Every board of the directory, or the one --device names.
  std::vector<tStateBoard> boards = state.device.empty() ? boardsInStateDirectory(state.directory)
                                                         : std::vector<tStateBoard>();
  // Reached with --device, or when the directory yields no boards. In both cases find settles on a
  // single board or supplies the reason for the usage error.
  if (boards.empty()) {
    tStateBoard board{};
    std::string error;
    if (!state.find("", false, board, error)) return usage(kCommand, error);
    boards.push_back(board);
  }
  tLibrary library;
  if (const int failed = loadLibrary(kCommand, library)) return failed;
  for (const tStateBoard& board : boards) {
    tCalibrationTarget target;
    if (const int failed = target.open(kCommand, board, state.directory)) return failed;
    const std::string name = boardName(target.bench);
    // The exported functions find the device by its name in the hardware configuration.
    const std::u16string wideName = board.deviceName();
    const std::string deviceName(wideName.begin(), wideName.end());
    tStatus2 status;
    // Needed before constantsText, which passes the device name; the channel list can stay empty
    // because only stored calibration data is read.
    nQVMHWCF100::tDeviceConfiguration::addDevice(target.bench.guid(), nQVPAL100::tWString(wideName.c_str()), {},
                                                 status);
    const std::string self = storedOrNone(target.client, false, status);
    const std::string external = storedOrNone(target.client, true, status);
    const std::string working = constantsText(library, deviceName, false);
    const std::string externalSet = constantsText(library, deviceName, true);
    // Removed before the status is tested, so the early return below leaves no entry behind for
    // this board.
    nQVMHWCF100::tDeviceConfiguration::removeDevice(target.bench.guid());
    if (status.isFatal()) return reportStatus(kCommand, name + ": reading its calibration", status);
    std::printf("%s (0x%04X)\n  self-calibration %s\n  external calibration %s\n  working constants %s\n"
                "  external constants %s\n",
                name.c_str(), board.productID, self.c_str(), external.c_str(), working.c_str(), externalSet.c_str());
  }
  return 0;
}
}  // namespace nTravex
