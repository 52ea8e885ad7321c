#pragma once
// A primitive supervisor that serves an output stream.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/streams/iOutputStream.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API iOutputStreamPrimitiveSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_INTERFACE(nQVMSRL100::iOutputStreamPrimitiveSupervisor)
  ~iOutputStreamPrimitiveSupervisor() override = default;

  // The supervisor's stream; null under an incoming error.
  virtual iOutputStream* getStream(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
