/*
 * Prepares the update engine's FIFO for a generation and connects it to the stream that fills it.
 * applySettings keeps the record in fifo_ and dacs_, and the commit control maps the timing chip,
 * programs the engine and, except on the single-point path, gives this object to the kernel-mode
 * stream as its target. Codes then arrive through push, while the read methods report the fill
 * level and state. Uncommit detaches the stream before it stops the engine and unmaps the chip,
 * and the mapped window serves as the committed flag throughout.
 */
#include "framework/supervisors/tBaseAOFIFOSupervisor.h"

#include "framework/pal/memory.h"
#include "framework/streams/tBufferOutputStreamKernelModeSupervisor.h"
#include "framework/zrk/tUpdateEngineRegisters.h"

namespace nQVTNR100 {
namespace {
using R = nQVZRK200::tUpdateEngineRegisters;
enum eControl : u32 { kCommit = 1, kStart = 2, kStop = 3, kUncommit = 4 };
}  // namespace

void tBaseAOFIFOSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                          nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  tFIFO f;
  f.size = r.readU32(status);
  f.requestCode = r.readI32(status);
  f.path = r.readI32(status);
  f.regeneration = r.readU32(status);
  f.onboardOnly = r.readU32(status);
  r.readU32(status);  // position 6: the single-point task's own flag
  f.transferCount = r.readU32(status);
  f.samples = r.read64(status);
  const u32 field9 = r.readU32(status);
  const u32 field10 = r.readU32(status);
  r.readU32(status);  // position 11: the DMA expert's coordinator
  // The stream path names its kernel-mode stream at 9 (and 10), the DMA path at 10 (9 is the DMA
  // expert's transfer).
  f.kernelStream = f.path == kPathDMA ? field10 : field9;
  nQVPAL100::tVector<u32> dacs = readList(r, status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // Checked before anything is stored, so a list that is too long leaves the earlier settings
  // intact and setUp can pack the list without a check of its own.
  if (dacs.size() > R::kMaxListLength) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  fifo_ = f;
  dacs_ = std::move(dacs);
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

u32 tBaseAOFIFOSupervisor::getThreshold() const {
  u32 samples = 1;
  // For a size of 8192, request code 1 gives 4096 and code 2 gives 8192; any other code gives 1.
  // Halving a size of 1 yields 0, which is raised to 1 below.
  if (fifo_.requestCode == 1) samples = fifo_.size / 2;
  if (fifo_.requestCode == 2) samples = fifo_.size;
  return samples ? samples : 1;
}

void tBaseAOFIFOSupervisor::setUp(nQVMDBG100::tStatus2& status) {
  chip_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
  if (status.isFatal()) return;
  const u32 n = static_cast<u32>(dacs_.size());
  u16 list = 0;
  // The entries are used directly as channel numbers, four bits each with the first lowest:
  // channels 1 and 0 in that order pack to 0x01.
  for (u32 i = 0; i < n; ++i) list = static_cast<u16>(list | ((dacs_[i] & 0xFu) << (4 * i)));
  u16 config = static_cast<u16>(n << R::kListLengthShift);
  if (fifo_.path != kPathSinglePoint) config |= R::kLatchStrict;
  if (regeneratesOnBoard()) config |= R::kRegenerate;
  // The engine is stopped and the FIFO emptied before the new configuration and list are written,
  // so leftover codes cannot be output under the new list.
  chip_.write(R::kCommand, R::kStop | R::kClearFIFO);
  chip_.write(R::kConfig, config);
  chip_.write(R::kDACList, list);
  const u32 threshold = getThreshold();
  // The register is 16 bits wide. Without the cap, a threshold of 65536 would be cut to 0; it is
  // written as 65535 instead.
  chip_.write(R::kThreshold, static_cast<u16>(threshold > 0xFFFF ? 0xFFFF : threshold));
  if (fifo_.path == kPathSinglePoint) return;
  auto* kernel = partner<nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor>(fifo_.kernelStream, status);
  // Comes last, so the stream is given a FIFO whose engine is already configured.
  if (kernel) kernel->feed(this, status);
}

void tBaseAOFIFOSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                    nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:
      // A repeated commit returns here and leaves the running setup alone.
      if (chip_.isMapped()) return;
      setUp(status);
      // Setup can fail after the chip was mapped, for instance when the kernel-mode stream is not
      // found. Unmapping makes isCommitted report false again.
      if (status.isFatal()) chip_.unmap();
      return;
    case kStart:
    case kStop:
      // Start and stop change nothing here; they just check that the FIFO is committed.
      inState(chip_.isMapped(), status);
      return;
    case kUncommit:
      // Makes a second uncommit harmless, such as finish following uncommit.
      if (!chip_.isMapped()) return;
      if (fifo_.path != kPathSinglePoint) {
        // A separate status keeps a failed stream lookup from reaching the caller or cutting the
        // teardown short. The stream is detached while the chip is still mapped, because it holds
        // this object as its target.
        nQVMDBG100::tStatus2 local;
        auto* kernel = partner<nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor>(fifo_.kernelStream, local);
        if (kernel) kernel->feed(nullptr, local);
      }
      chip_.write(R::kCommand, R::kStop | R::kClearFIFO);
      chip_.unmap();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

u32 tBaseAOFIFOSupervisor::readDepth() const { return chip_.read(R::kFIFODepth); }
u32 tBaseAOFIFOSupervisor::readCount() const { return chip_.read(R::kFIFOCount); }
bool tBaseAOFIFOSupervisor::readUnderflow() const { return (readState() & R::kUnderflow) != 0; }
u16 tBaseAOFIFOSupervisor::readState() const { return chip_.read(R::kState); }

void tBaseAOFIFOSupervisor::push(const u16* codes, u32 count) const {
  // The codes all go to the one FIFO data register in the order given, which must follow the DAC
  // list.
  chip_.writeRepeated(R::kFIFOData, codes, count);
}
}  // namespace nQVTNR100
