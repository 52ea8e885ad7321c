// travex demo, step remote-calibration: the board of the state directory served by `travex serve`
// in a second process, and calibrated from this one as a device of another host: the library's
// device client hands out its remoting calibration manager, which self-calibrates the board on the
// owning host and reads the self-calibration time back with code 502. The server is stopped after.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "emulator/tBoardModel.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/host/statusText.h"
#include "framework/host/tCalibrationBench.h"
#include "framework/host/tCalibrationClient.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/orb/tClass.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tChildProcess.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/timeText.h"

namespace nTravex {
namespace {
using nQVMDBG100::tStatus2;

constexpr const char* kLocalManagerClass = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr const char* kOwningHost = "owning-host";
constexpr int kServerStartMs = 30'000;

// The GUID of `model` device `device` among the server's "serving MODEL (0xPRODUCT) device N {GUID}"
// lines.
bool servedGUID(const std::vector<std::string>& lines, const std::string& model, u32 device, nQVORB100::tGUID& guid) {
  for (const std::string& line : lines)
    if (line.rfind("serving " + model + " (", 0) == 0 &&
        line.find(") device " + std::to_string(device) + " {") != std::string::npos)
      return nQVORB100::tGUID::fromText(line.c_str() + line.find('{'), guid);
  return false;
}

// The remote device's calibration manager, as its device client hands it out: its self-calibration
// (when `run`) and then the board's self-calibration time (without one: its external-calibration
// time).
bool calibrate(const nQVORB100::tGUID& guid, bool run, u64& recorded, std::string& failure) {
  tStatus2 status;
  tCalibrationClient client;
  client.open(guid, kOwningHost, status);
  if (run) client.selfCalibrate(status);
  if (client.manager()) recorded = client.manager()->getCalibrationTime(run ? 0 : 1, status).high;
  if (status.isFatal()) failure = statusText(status);
  return status.isNotFatal();
}
// The constants the served board's calibration left in its EEPROM image, read back from the state
// directory: the board, emulated again on its image as the server had it, must read true with them.
// False with what it reads.
bool checkConstants(const std::string& stateDir, const nTarnEmu::tBoardModel& model, u32 device, std::string& text) {
  tCalibrationBench bench;
  if (!bench.open({model.productID, device}, stateDir, text)) {
    text = "cannot read the calibration back: " + text;
    return false;
  }
  const tCalibrationCheck check = bench.check();
  if (check.calibrated()) return true;
  text = "the constants read back from " + bench.device().eeprom().path() + " leave " + check.readings() +
         " (reference target " + tCalibrationCheck::fixed(check.referenceTarget()) + "): not within one LSB";
  return false;
}
}  // namespace

bool stepRemoteCalibration(tDemoContext& ctx, std::string& text) {
  tLibrary lib;
  if (!lib.load()) {
    text = "cannot load " + lib.path() + ": " + lib.error();
    return false;
  }
  i32 registered = 0;
  if (!nQVORB100::tClass::forName(kLocalManagerClass, registered)) {
    ctx.skipped = std::string("the local calibration manager ") + kLocalManagerClass + " is not registered yet";
    return true;
  }
  if (!ctx.ensureStateDir(text)) return false;

  tChildProcess server;
  std::vector<std::string> banner;
  std::string ready;
  // Its calibration's settle times pass on a virtual clock, as the local calibration steps' do.
  if (!server.start({ctx.program, "serve", "--state", ctx.stateDir, "--virtual-clock"}) ||
      !server.waitFor("ready", ready, &banner, kServerStartMs)) {
    text = "travex serve did not get ready on " + ctx.stateDir;
    return false;
  }
  const long pid = static_cast<long>(server.pid());
  nQVORB100::tGUID guid;
  if (!servedGUID(banner, ctx.model(), ctx.device, guid)) {
    text = "travex serve does not serve a " + ctx.model() + " as device " + std::to_string(ctx.device);
    return false;
  }
  ::setenv(nQVMRL110::kRemoteHostsVariable, (std::string(kOwningHost) + "=" + ctx.stateDir + "/remote").c_str(), 1);

  // A board whose calibrator is not built yet is not calibrated; code 502 still goes across.
  const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModelByName(ctx.model().c_str());
  const char* calibrator = model ? unbuiltCalibrator(model->productID) : "";
  const bool run = !calibrator;

  const u64 started = static_cast<u64>(std::time(nullptr)) + nQVPAL100::kSecondsFrom1904To1970;
  u64 recorded = 0;
  const bool answered = calibrate(guid, run, recorded, text);
  const int exitCode = server.stop();
  if (!answered) return false;
  if (exitCode != 0) {
    text = "travex serve exited with " + std::to_string(exitCode);
    return false;
  }
  if (!run) {
    ctx.skipped = ctx.model() + ": its calibrator " + calibrator + " is not built yet (code 502 through the remoting "
                  "proxy on " + kOwningHost + " answered: external-calibration time " + utcText(recorded) + ")";
    return true;
  }
  // Whole seconds on both sides: the time may be read a second early.
  if (recorded + 1 < started) {
    text = "the served board's self-calibration time " + utcText(recorded) + " is older than the calibration";
    return false;
  }
  std::string constants;
  if (!checkConstants(ctx.stateDir, *model, ctx.device, constants)) {
    text = ctx.model() + " on " + kOwningHost + ": " + constants;
    return false;
  }
  text = ctx.model() + " self-calibrated on " + kOwningHost + " through the remoting proxy (travex serve, pid " +
         std::to_string(pid) + ", " + ready.substr(ready.find('/')) + "); code 502: self-calibration time " +
         utcText(recorded) + "; server stopped";
  return true;
}
}  // namespace nTravex
