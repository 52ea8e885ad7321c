/*
 * Holds an emulated board under a virtual clock and takes its AI subsystem through a full
 * acquisition for each run. The constructor installs the clock before creating the board and then
 * the registry; the destructor undoes this in reverse.
 */
#include "tests/fuzz/kernelFuzz.h"

#include <string>

#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

namespace nFuzz {
tKernelBench::tKernelBench() {
  use_.emplace(clock_);
  std::string error;
  board_ = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, kDevice), error);
  check(board_ != nullptr, "no emulated board");
  nQVTNP100::initializeAIHardwareRegistry();
}

tKernelBench::~tKernelBench() {
  nQVTNP100::tearDownAIHardwareRegistry();
  board_.reset();
  use_.reset();
}

void tKernelBench::run(const tBytes& samples, u32 reads, u32 scans) {
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tAIDeviceRecord* record = nQVTNP100::acquireAIHardware(kDevice, board_->deviceGUID(), status);
  check(record != nullptr, "no AI hardware record");
  nQVTNP100::tAISubsystem& subsystem = *record->subsystem;
  nQVTNP100::tBaseAIImmediateTap& tap = *subsystem.getTap();
  tap.reserve(status);
  subsystem.commit(status);
  subsystem.start(status);
  // Two bytes make a sample, low byte first: 00 40 becomes 0x4000. An odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
    board_->pushFIFOSample(static_cast<u16>(samples[i] | samples[i + 1] << 8));
  u16 buffer[64];
  for (u32 r = 0; r < reads; ++r) {
    nQVMDBG100::tStatus2 read;
    u32 bytes = 0;
    tap.read(buffer, sizeof buffer, scans, read, &bytes, 0);
    // The buffer holds 128 bytes, whatever counts the companion's answers gave the tap.
    check(bytes <= sizeof buffer, "a read beyond its buffer");
  }
  // Teardown uses a fresh status, because the run's status may already carry an error from an
  // answer, and each run must release its record.
  nQVMDBG100::tStatus2 down;
  subsystem.stop(down);
  subsystem.uncommit(down);
  tap.unreserve(down);
  nQVTNP100::releaseAIHardware(kDevice, down);
  board_->clearLogs();
}
}  // namespace nFuzz
