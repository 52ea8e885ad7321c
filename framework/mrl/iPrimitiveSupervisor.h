#pragma once
// The supervisor of one runtime primitive: created by class name through the broker when its
// primitive is added to a runtime, then driven by the runtime in this order: attach (with the
// settings and the primitive's context), reserve, commit, start, stop, uncommit, unreserve, finish
// (before it is deleted). applySettings takes new settings at any time after attach, control one
// numbered request with its parameter blocks (either may be null), abort may come from another
// thread while a read blocks. Stream supervisors extend this interface with their stream.
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/mrl/tPrimitiveSettings.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API iPrimitiveSupervisor : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL100::iPrimitiveSupervisor)
  ~iPrimitiveSupervisor() override = default;

  // `context` is the runtime's nQVMRL110::tPrimitiveContext of the primitive.
  virtual void attach(const iPrimitiveSettings* settings, nQVORB100::tObject* context,
                      nQVMDBG100::tStatus2& status) = 0;
  virtual void applySettings(const iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) = 0;
  virtual void reserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void commit(nQVMDBG100::tStatus2& status) = 0;
  virtual void start(nQVMDBG100::tStatus2& status) = 0;
  virtual void stop(nQVMDBG100::tStatus2& status) = 0;
  virtual void uncommit(nQVMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void control(u32 action, tFixedSizeControlParameterBlock* input, tFixedSizeControlParameterBlock* output,
                       nQVMDBG100::tStatus2& status) = 0;
  virtual void abort(nQVMDBG100::tStatus2& status) = 0;
  virtual void finish(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRL100
