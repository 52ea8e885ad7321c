/*
 * Programs, arms and stops the update engine in the timing chip's window, and answers questions
 * about its progress. Settings are only decoded at attach; the commit control maps the window and
 * writes them to the chip, so later steps depend on that mapping. started_ guards the running
 * engine: it blocks a second commit and is required by the waits. Controls that return a number do
 * so through the output block.
 */
#include "framework/supervisors/tBaseAOTimingSupervisor.h"

#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/zrk/tUpdateEngineRegisters.h"

namespace nQVTNR100 {
namespace {
using R = nQVZRK200::tUpdateEngineRegisters;
constexpr u32 kFields = 28;
}  // namespace

void tBaseAOTimingSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                            nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  // Slot 0 stays unused so that indexes match the record's positions, which count from 1. All 28
  // words must be read, though only seven are kept, because the identifier follows them.
  u32 field[kFields + 1] = {};
  for (u32 p = 1; p <= kFields; ++p) field[p] = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  timing_ = tTiming{field[6], field[7], field[8], field[9], field[10], field[11], field[17]};
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

u64 tBaseAOTimingSupervisor::getUpdateCount() const {
  const tTiming& t = timing_;
  if (t.lastCount == kContinuousCount && t.blockSize == kContinuousCount && t.blocks == kContinuousCount) return 0;
  // Covers 0 blocks as well as 1; without it, blocks - 1 would wrap around for 0.
  if (t.blocks <= 1) return t.lastCount;
  // With the default timing, 5 blocks of 400 and a last count of 400, this gives 4 * 400 + 400 =
  // 2000. The product is taken in 64 bits so that program() can detect a total too large for the
  // 32-bit count register.
  return u64(t.blocks - 1) * t.blockSize + t.lastCount;
}

void tBaseAOTimingSupervisor::program(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const u64 count = getUpdateCount();
  // All checks come before the first register write, so refused settings leave the engine as it
  // was.
  if (timing_.externalClock || timing_.divisor < kMinDivisor || timing_.divisor > kMaxDivisor ||
      count > 0xFFFFFFFFu) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  // The stop goes first so that divisor, delay and count are loaded into a stopped engine. A
  // continuous generation loads a count of 0.
  window_.write(R::kCommand, R::kStop);
  window_.write32(R::kDivisorLow, timing_.divisor);
  window_.write32(R::kStartDelayLow, timing_.startDelay);
  window_.write32(R::kUpdateCountLow, static_cast<u32>(count));
}

u32 tBaseAOTimingSupervisor::loadDivisor(u32 divisor) {
  if (!window_.isMapped() || divisor < kMinDivisor || divisor > kMaxDivisor) return 0;
  window_.write(R::kDivisorLow, static_cast<u16>(divisor));
  window_.write(R::kDivisorHigh, static_cast<u16>(divisor >> 16));
  // The chip can still refuse a divisor that is in range. timing_ changes only after it accepts,
  // so getTiming() keeps reporting the last accepted value.
  if (window_.read(R::kState) & R::kDivisorRefused) return 0;
  timing_.divisor = divisor;
  return 1;
}

u32 tBaseAOTimingSupervisor::readUpdates() const {
  if (!window_.isMapped()) return 0;
  const u16 low = window_.read(R::kUpdatesLow);
  // A high word of 1 and a low word of 2 give 65538.
  return low | (u32(window_.read(R::kUpdatesHigh)) << 16);
}

u16 tBaseAOTimingSupervisor::readEngineState() const { return window_.read(R::kState); }

void tBaseAOTimingSupervisor::wait(nQVMDBG100::tStatus2& status) {
  if (!inState(started_, status)) return;
  // A nonzero code need not be an error: a late wait gives the positive 209792, which is raised in
  // the same way.
  if (const i32 code = waits_.wait([this] { return readUpdates(); }, window_.getBus())) raise(status, code);
}

void tBaseAOTimingSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
                                      nQVMRL100::tFixedSizeControlParameterBlock* output,
                                      nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:  // the runtime's commit and the commit list's both come; a started engine keeps running
      if (started_) return;
      window_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
      program(status);
      // program() can refuse the settings after the window is mapped. Unmapping then keeps
      // isCommitted() false and makes a later start fail its state check.
      if (status.isFatal()) window_.unmap();
      return;
    case kStart:
      if (!inState(window_.isMapped(), status)) return;
      waits_.restart();
      started_ = true;
      window_.write(R::kCommand, R::kArm);
      return;
    case kStop:
      // The window stays mapped after a stop, so updates can still be read and another start
      // passes its check; only uncommit gives it up.
      window_.write(R::kCommand, R::kStop);
      started_ = false;
      return;
    case kUncommit:
      window_.write(R::kCommand, R::kStop);
      started_ = false;
      window_.unmap();
      return;
    case kSetDivisor:
    case kAggregatesProduced: {
      // Both controls answer through output, but only the divisor load needs input. A missing
      // block is refused before the chip is touched.
      if (!output || (action == kSetDivisor && !input)) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      u32 answer = 0;
      if (action == kSetDivisor) {
        nQVMRL100::tDelegatingControlParameterBlock in(*input);
        const u32 divisor = in.readU32(status);
        if (status.isFatal()) return;
        answer = loadDivisor(divisor);
      } else {
        answer = readUpdates();
      }
      nQVMRL100::tDelegatingControlParameterBlock out(*output);
      out.writeU32(answer, status);
      return;
    }
    case nQVMRL110::kWaitForNextClockWithTimeout:
      if (!waits_.takeTimeout(input, status)) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      if (status.isNotFatal()) wait(status);
      return;
    case nQVMRL110::kWaitForNextClock:
      wait(status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}
}  // namespace nQVTNR100
