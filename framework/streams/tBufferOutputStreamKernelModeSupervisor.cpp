/*
 * Moves sample aggregates from the user-mode buffer into the AO FIFO, or into the update latch
 * where there is no FIFO. Both ends must be connected before the start, which attaches the
 * interrupt and does a first fill; after that each interrupt runs the same refill. Stopping,
 * uncommitting, disconnecting either end and destruction all go through one detach, which may run
 * repeatedly.
 */
#include "framework/streams/tBufferOutputStreamKernelModeSupervisor.h"

#include "framework/pal/tBus.h"
#include "framework/streams/tBufferOutputStreamUserModeSupervisor.h"
#include "framework/supervisors/tBaseAOFIFOSupervisor.h"
#include "framework/zrk/tUpdateEngineRegisters.h"

namespace nQVLMSRL100 {
namespace {
using R = nQVZRK200::tUpdateEngineRegisters;
enum eControl : u32 { kCommit = 1, kStart = 2, kStop = 3, kUncommit = 4 };
constexpr u32 kChunk = 64;  // aggregates moved at once
}  // namespace

tBufferOutputStreamKernelModeSupervisor::~tBufferOutputStreamKernelModeSupervisor() { detach(); }

void tBufferOutputStreamKernelModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                            nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferOutputStreamKernelModeSettings>(settings, status);
  if (s) accessorDeployment_ = s->accessorDeployment;
}

void tBufferOutputStreamKernelModeSupervisor::feed(const nQVTNR100::tBaseAOFIFOSupervisor* fifo,
                                                   nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Detached before the pointer is cleared, so that the interrupt is off by the time there is no
  // FIFO.
  if (!fifo) detach();
  fifo_ = fifo;
}

void tBufferOutputStreamKernelModeSupervisor::takeFrom(tBufferOutputStreamUserModeSupervisor* user,
                                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!user) detach();
  user_ = user;
}

void tBufferOutputStreamKernelModeSupervisor::detach() {
  // Cleared first, so that a refill entered from here on returns at once. A null bus_ means
  // nothing is attached, which makes a second call harmless.
  running_ = false;
  if (bus_) bus_->detachInterrupt(R::kInterruptLine, *this);
  bus_ = nullptr;
}

bool tBufferOutputStreamKernelModeSupervisor::hasUnderflowed() const { return fifo_ && fifo_->readUnderflow(); }

void tBufferOutputStreamKernelModeSupervisor::refill() {
  if (!running_ || !fifo_ || !user_) return;
  const u32 n = user_->getAggregateCodes();
  if (n == 0) return;
  const u32 depth = fifo_->readDepth();
  // Only room for whole aggregates counts. A depth of 1000 holding 100 codes, with 4 codes per
  // aggregate, has room for 225, moved as 64, 64, 64 and 33.
  u32 room = depth ? (depth - fifo_->readCount()) / n : 1;  // no FIFO: the latch takes one
  if (!depth && !(fifo_->readState() & R::kLatchEmpty)) room = 0;
  u16 codes[kChunk * R::kMaxListLength];
  while (room) {
    const u32 want = room < kChunk ? room : kChunk;
    const u32 got = user_->take(codes, want);
    // The buffer has run dry; the rest of the room waits for a later interrupt.
    if (got == 0) return;
    fifo_->push(codes, got * n);
    moved_ += got;
    room -= got;
  }
}

void tBufferOutputStreamKernelModeSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                      nQVMRL100::tFixedSizeControlParameterBlock*,
                                                      nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:
      return;
    case kStart: {
      // Starting a running stream changes nothing, so the interrupt is not attached twice.
      if (!inState(fifo_ && user_ && fifo_->getBus(), status) || running_) return;
      i32 code = 0;
      fifo_->getBus()->attachInterrupt(R::kInterruptLine, *this, &code);
      if (code < 0) {
        raise(status, code);
        return;
      }
      bus_ = fifo_->getBus();
      moved_ = 0;
      // Set before the first fill, which would otherwise return without moving anything, and after
      // the count is reset, so that this fill is counted.
      running_ = true;
      refill();
      return;
    }
    case kStop:
    case kUncommit:
      detach();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}
}  // namespace nQVLMSRL100
