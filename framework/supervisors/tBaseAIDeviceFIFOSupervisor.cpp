/*
 * Moves samples from the board's FIFO into a byte vector through two register windows: the data
 * comes through the board window, while status, count, threshold and clear go through the timing
 * chip's. commit maps both and has to come before drain, which refuses to work without the board
 * window. drain decides how many samples to ask for, and take reads them from the bus and appends
 * them.
 */
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"

#include "framework/supervisors/aiChainRegisters.h"
#include "framework/zrk/tAcquisitionEngineRegisters.h"

namespace nQVTNR100 {
void tBaseAIDeviceFIFOSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  // Fields are found by position alone, so the ones not kept here must still be read in order.
  r.readI32(status);
  r.readI32(status);
  const u32 threshold = r.readU32(status);
  const u32 transferMode = r.readU32(status);
  for (u32 i = 0; i < 3; ++i) r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // A threshold of 0 becomes 1, because enableInterrupt writes level 0 to switch the interrupt
  // off.
  threshold_ = threshold ? threshold : 1;
  transferMode_ = transferMode;
  join(identifier, status);
}

void tBaseAIDeviceFIFOSupervisor::commit(nQVMDBG100::tStatus2& status) {
  board_.map(getDevice(), nQVMRL110::tDeviceWindow::kBoardWindow, status);
  chip_.map(getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
  // When either window fails to map, both are given back, so a failed commit leaves neither
  // mapped.
  if (status.isFatal()) uncommit(status);
}

void tBaseAIDeviceFIFOSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  board_.unmap();
  chip_.unmap();
}

void tBaseAIDeviceFIFOSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                          nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBaseAIDeviceFIFOSupervisor::enableInterrupt(bool on) const {
  u32 level = 0;
  if (on) level = transferMode_ == 2 ? kDMABurst : threshold_;
  // The register takes 16 bits, so a larger threshold is capped: 70000 is written as 65535, where
  // the cast alone would give 4464.
  chip_.write(nQVZRK200::tAcquisitionEngineRegisters::kThreshold, static_cast<u16>(level > 0xFFFF ? 0xFFFF : level));
}

void tBaseAIDeviceFIFOSupervisor::clear() const {
  chip_.write(nAIChainRegisters::kStrobe, nAIChainRegisters::kStrobeFIFOClear);
}

bool tBaseAIDeviceFIFOSupervisor::hasOverflowed() const {
  return chip_.read(nAIChainRegisters::kStatus) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOOverflow;
}

// `count` samples of the FIFO onto `bytes`, in runs of one bus access each.
bool tBaseAIDeviceFIFOSupervisor::take(nQVPAL100::tVector<u8>& bytes, u32 count, nQVMDBG100::tStatus2& status) const {
  const std::size_t at = bytes.size();
  // The vector grows for the whole count before the first bus read, so when memory runs out no
  // sample has left the FIFO.
  if (!bytes.resize(at + 2 * std::size_t{count})) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return false;
  }
  u16 run[kRun];
  for (u32 done = 0; done < count;) {
    // A request for 600 samples is read in runs of 256, 256 and 88.
    const u32 n = count - done < kRun ? count - done : kRun;
    board_.readRepeated(nAIChainRegisters::kFIFOData, run, n);
    for (u32 i = 0; i < n; ++i) {
      // Shifts put the low byte first whatever the host's byte order. With 10 bytes already
      // present, sample 3 lands in bytes 16 and 17.
      bytes[at + 2 * (done + i)] = static_cast<u8>(run[i]);
      bytes[at + 2 * (done + i) + 1] = static_cast<u8>(run[i] >> 8);
    }
    done += n;
  }
  return true;
}

void tBaseAIDeviceFIFOSupervisor::drain(nQVPAL100::tVector<u8>& bytes, u32 converted,
                                        nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  if (!board_.isMapped()) {
    raise(status, nQVMRL110::kStatusSupervisorState);
    return;
  }
  using nQVZRK200::tMemMappedZRK;
  u16 flags = chip_.read(nAIChainRegisters::kStatus);
  // Without an overflow, every conversion left its sample.
  if (converted != 0 && !(flags & (tMemMappedZRK::kAIStatusFIFOEmpty | tMemMappedZRK::kAIStatusFIFOOverflow))) {
    if (!take(bytes, converted, status)) return;
    flags = chip_.read(nAIChainRegisters::kStatus);
  }
  // Then what the FIFO holds, as its count register gives it (at least one sample while not empty).
  while (!(flags & tMemMappedZRK::kAIStatusFIFOEmpty)) {
    // The count is read again in each round, since more samples can arrive during the drain; only
    // the empty flag ends the loop. A count of 0 is taken as 1, for take would otherwise move
    // nothing and the loop could repeat without progress.
    const u32 held = chip_.read(nAIChainRegisters::kFIFOCount);
    if (!take(bytes, held ? held : 1, status)) return;
    flags = chip_.read(nAIChainRegisters::kStatus);
  }
}
}  // namespace nQVTNR100
