// Self-calibration of one board per calibrator class through the local calibration manager, on the
// virtual clock (settle waits take no time): the CPU seconds it costs, the emulator's analog model
// included. The board starts mis-calibrated and noisy, as the catalogue tests have it, and must
// calibrate without an error and leave the constants it wrote in effect: the onboard reference read
// against ground on the model's full-scale bipolar range, from the emulator's noiseless model, is
// off by more than two codes before and within one code after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/clock.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/module/startupTable.h"

namespace {
constexpr u32 kDevice = 92;
constexpr f64 kGoalSeconds = 0.15;

f64 processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) + static_cast<f64>(t.tv_nsec) * 1e-9;
}

// The catalogue index of the first board of each calibrator class, in table order.
std::vector<u32> boardPerCalibrator() {
  std::vector<u32> boards;
  std::vector<std::string> seen;
  for (u32 i = 0; i < nQVTNR100::kBoardCount; ++i) {
    const std::string calibrator(nQVTNR100::kBoardDescriptorTable[i]->calibration->calibratorClass);
    if (std::find(seen.begin(), seen.end(), calibrator) != seen.end()) continue;
    seen.push_back(calibrator);
    boards.push_back(i);
  }
  return boards;
}

std::string shortName(const char* className) {
  const std::string name = className;
  const size_t colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string benchmarkName(u32 board) {
  return "selfCalibration/" + shortName(nQVTNR100::kBoardDescriptorTable[board]->calibration->calibratorClass);
}

// The reference's reading less its true code on the model's full-scale bipolar range, in codes.
f64 referenceError(nTarnEmu::tBoard& board) {
  nTarnEmu::tCalibrationCircuit& circuit = board.calibration();
  nTarnEmu::tCalibrationScanEntry entry;
  entry.positive = nTarnEmu::kInputReference;
  entry.negative = nTarnEmu::kInputAIGround;
  entry.rangeHigh = board.model().aiFullScale;
  const f64 codesPerVolt = std::ldexp(1.0, static_cast<int>(board.model().adcBits) - 1) / entry.rangeHigh;
  const f64 volts = circuit.inputVolts(entry.positive) - circuit.inputVolts(entry.negative);
  return circuit.idealCode(entry) - volts * codesPerVolt;
}

// One calibration from a fresh board, with the library started around it.
bool calibrateOnce(u32 index, f64& cpuSeconds) {
  const nQVTNR100::tBoardDescriptor* board = nQVTNR100::kBoardDescriptorTable[index];
  nBench::releaseKept();  // its start-up and teardown are the process's
  nQVTNR100::runStartup();
  bool ok = false;
  {
    nQVPAL100::tVirtualClock clock;
    nQVPAL100::tScopedClock use(clock);
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = kDevice;
    std::string error;
    std::unique_ptr<nTarnEmu::tEmulatedDevice> device = nTarnEmu::tEmulatedDevice::create(board->productID, options, error);
    if (device) {
      device->board().calibration().applyFactoryErrors();
      device->board().calibration().setNoise(0x5EED);
      nQVMDBG100::tStatus2 status;
      nQVMRL120::tDriverProxy proxy(device->board().deviceGUID(), nullptr, status);
      nQVTNR100::tTarnSeriesCalibrationManager manager;
      manager.initialize(device->board().deviceGUID(), board, proxy, status);
      const f64 before = referenceError(device->board());
      const f64 t0 = processSeconds();
      manager.selfCalibrate(status);
      cpuSeconds = processSeconds() - t0;
      const f64 after = referenceError(device->board());
      ok = status.getCode() == 0 && std::fabs(before) > 2.0 && std::fabs(after) <= 1.0;
      if (!ok)
        std::fprintf(stderr, "%s: status %d, reference off by %.2f codes before and %.2f after\n",
                     std::string(board->modelName).c_str(), static_cast<int>(status.getCode()), before, after);
    }
  }
  nQVTNR100::runTeardown();
  return ok;
}

void selfCalibration(benchmark::State& state, u32 board) {
  f64 total = 0;
  bool ok = true;
  for (auto _ : state) {
    f64 seconds = 0;
    ok = calibrateOnce(board, seconds) && ok;
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (!ok) state.SkipWithError("self-calibration failed or left the reference off");
  state.counters["cpu_seconds"] = total / static_cast<f64>(state.iterations());
}

[[maybe_unused]] const bool kRegistered = [] {
  const std::vector<u32> boards = boardPerCalibrator();
  for (u32 board : boards) {
    benchmark::RegisterBenchmark(benchmarkName(board).c_str(), selfCalibration, board)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    nBench::addFigure("self-calibration CPU seconds, " + std::string(nQVTNR100::kBoardDescriptorTable[board]->modelName) +
                          " (" + benchmarkName(board).substr(16) + ")",
                      [board](const nBench::tResults& r) { return r.counter(benchmarkName(board), "cpu_seconds"); });
  }
  nBench::addGoal("slowest self-calibration of a board per calibrator class, CPU seconds on the virtual clock",
                  nBench::eBound::kAtMost, kGoalSeconds, [boards](const nBench::tResults& r) {
                    f64 slowest = 0;
                    for (u32 board : boards) {
                      const f64 s = r.counter(benchmarkName(board), "cpu_seconds");
                      if (std::isnan(s)) return s;
                      slowest = std::max(slowest, s);
                    }
                    return slowest;
                  });
  return true;
}();
}  // namespace
