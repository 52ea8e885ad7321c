/*
 * Waits for the next sample clock through one of two prepared control operations, resending the
 * timeout only when it changes. `initialize` must run before `wait`, since it sets the target and
 * allocates both commands.
 */
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"

#include "qvtnru/experts/convertTimeout.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;

constexpr i32 kStatusNotReady = -50004;

tControlOperation* newCommand(u32 primitiveID, u32 code, tStatus2& status) {
  void* mem = nQVPAL100::memAllocate(sizeof(tControlOperation), nullptr);
  if (!mem) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // Placement new in platform memory: the command has to go back through `memFree`, not `delete`.
  return ::new (mem) tControlOperation{primitiveID, code};
}
}  // namespace

tWaitForNextSampleClockExpert::~tWaitForNextSampleClockExpert() { releaseCommands(); }

void tWaitForNextSampleClockExpert::releaseCommands() {
  nQVPAL100::memFree(waitCommand_);
  nQVPAL100::memFree(waitWithTimeoutCommand_);
  // Nulling the pointers lets `initialize` run again and the destructor follow without freeing a
  // command twice.
  waitCommand_ = nullptr;
  waitWithTimeoutCommand_ = nullptr;
}

void tWaitForNextSampleClockExpert::initialize(u32 primitiveID, nQVMRL110::iRuntime* controlTarget,
                                               tStatus2& status) {
  if (status.isFatal()) return;
  primitiveID_ = primitiveID;
  controlTarget_ = controlTarget;
  // Forgetting the last timeout keeps a value sent to an earlier target from being taken as known
  // to the new one.
  cachedTimeout_ = kNoTimeoutSent;
  releaseCommands();
  waitCommand_ = newCommand(primitiveID, kWaitCode, status);
  waitWithTimeoutCommand_ = newCommand(primitiveID, kWaitWithTimeoutCode, status);
}

void tWaitForNextSampleClockExpert::wait(f64 timeoutSeconds, u32* isLate, tStatus2& status) {
  if (status.isFatal()) return;
  // After `wait(2.0)` has converted its timeout, a second `wait(2.0)` sends the plain command
  // without a block, while `wait(5.0)` sends the timeout again.
  const bool timeoutSent = timeoutSeconds == cachedTimeout_;
  const tControlOperation* command = timeoutSent ? waitCommand_ : waitWithTimeoutCommand_;
  if (!controlTarget_ || !command) {
    QVTNR_RAISE(status, kStatusNotReady);
    return;
  }
  if (timeoutSent) {
    controlTarget_->control(*command, nullptr, nullptr, status);
  } else {
    const u32 ms = convertTimeout(timeoutSeconds, status);
    u8 buffer[4] = {};
    nQVMRL100::tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
    nQVMRL100::tDelegatingControlParameterBlock(block).writeU32(ms, status);
    // A timeout that did not convert is never taken as sent: the next wait with it fails again.
    if (status.isNotFatal()) cachedTimeout_ = timeoutSeconds;
    controlTarget_->control(*command, &block, nullptr, status);
  }
  const u32 code = static_cast<u32>(status.getCode());
  // The code is tested as it stands and negated, so the bits are found in a positive or a negative
  // status. The early returns above leave `isLate` unwritten.
  const bool late = (code & kLateBits) == kLateBits || ((0u - code) & kLateBits) == kLateBits;
  if (isLate) *isLate = late ? 1 : 0;
}
}  // namespace nQVTNX100
