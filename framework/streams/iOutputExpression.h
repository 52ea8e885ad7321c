#pragma once
// One stage of an output channel's expressions, from the user's value towards the board's code.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iOutputExpression : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iOutputExpression)
  ~iOutputExpression() override = default;
  // Carries `value` towards the board: each stage passes its result to the stage it feeds, and the
  // last one places the code into `sample`, the bytes of one sample aggregate.
  virtual void write(f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSEL200
