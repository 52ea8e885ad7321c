/*
 * Spreads interleaved sample codes over the DACs of a task by one of two paths, chosen by atOnce_.
 * At once, write finds the DAC supervisor for each code and calls its write. Otherwise the start
 * control has startLatch map the timing chip and load the DAC list, and write puts the codes into
 * the update engine's latch. Both paths need running_, which start sets and which stop, end and
 * uncommit clear.
 */
#include "framework/supervisors/tBaseAODACWriterSupervisor.h"

#include "framework/supervisors/tBaseAODACSupervisor.h"
#include "framework/zrk/tUpdateEngineRegisters.h"

namespace nQVTNR100 {
namespace {
using R = nQVZRK200::tUpdateEngineRegisters;
enum eControl : u32 { kStart = 1, kStop = 3, kEnd = 4 };
}  // namespace

void tBaseAODACWriterSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  const u32 atOnce = r.readU32(status);
  const u32 value2 = r.readU32(status);
  const u32 value3 = r.readU32(status);
  const u32 value4 = r.readU32(status);
  nQVPAL100::tVector<u32> dacs = readList(r, status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  // The members change only after the full record has been read, so a failed read keeps the
  // previous list and mode.
  if (status.isFatal()) return;
  atOnce_ = atOnce;
  value2_ = value2;
  value3_ = value3;
  value4_ = value4;
  dacs_ = std::move(dacs);
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tBaseAODACWriterSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kStart:
      if (!atOnce_) startLatch(status);
      // A failed latch setup leaves a fatal status, and the writer is then not started. A context
      // is required as well.
      startWhen(getContext() != nullptr && status.isNotFatal(), running_, status);
      return;
    case kStop:
    case kEnd:
      running_ = false;
      chip_.unmap();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tBaseAODACWriterSupervisor::startLatch(nQVMDBG100::tStatus2& status) {
  const u32 n = static_cast<u32>(dacs_.size());
  // Each DAC takes four bits of the 16-bit list register, so the length is checked before the list
  // is packed.
  if (n == 0 || n > R::kMaxListLength) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  u16 list = 0;
  for (u32 i = 0; i < n && status.isNotFatal(); ++i) {
    auto* dac = partner<tBaseAODACSupervisor>(dacs_[i], status);
    // dacs_ holds primitive numbers, so the channel has to be asked of each DAC supervisor.
    // Channels 0 and 1 in that order pack to 0x10: the first entry sits in the lowest four bits.
    if (dac) list = static_cast<u16>(list | ((dac->getChannel() & 0xFu) << (4 * i)));
  }
  chip_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
  if (status.isFatal()) {
    chip_.unmap();
    return;
  }
  // Codes left from earlier use are cleared before the engine is set to latch mode with the new
  // list.
  chip_.write(R::kCommand, R::kClearFIFO);
  chip_.write(R::kConfig, static_cast<u16>(R::kLatch | (n << R::kListLengthShift)));
  chip_.write(R::kDACList, list);
}

nQVMSRL100::iOutputStream* tBaseAODACWriterSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBaseAODACWriterSupervisor::write(u32 count, u32, const void* data, const void*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || count == 0) return 0;
  if (!inState(running_, status)) return 0;
  const u32 channels = static_cast<u32>(dacs_.size());
  // Only whole aggregates are taken: with two DACs, 6 codes are three aggregates and 5 codes are
  // refused. Testing for zero channels first also protects the remainder from a division by zero.
  if (channels == 0 || count % channels != 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return 0;
  }
  if (!data) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  const u16* codes = static_cast<const u16*>(data);
  if (!atOnce_) {
    // The codes go to a single register in channel order; the engine's DAC list decides which DAC
    // gets which code.
    for (u32 i = 0; i < count; ++i) chip_.write(R::kFIFOData, codes[i]);
    return count;
  }
  // Keeps one cached lookup per list entry, so the array must match the list's size before it is
  // indexed below.
  if (dacPartners_.size() != channels && !dacPartners_.resize(channels)) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return 0;
  }
  for (u32 i = 0; i < count; ++i) {
    // The remainder picks the DAC: with two DACs, codes 0 and 2 go to the first and codes 1 and 3
    // to the second.
    auto* dac = partner<tBaseAODACSupervisor>(dacs_[i % channels], dacPartners_[i % channels], status);
    if (dac) dac->write(1, 1, codes + i, nullptr, status);
    // Returns the number of codes before the one that failed; those have already been handed to
    // their DACs and are not taken back.
    if (status.isFatal()) return i;
  }
  return count;
}
}  // namespace nQVTNR100
