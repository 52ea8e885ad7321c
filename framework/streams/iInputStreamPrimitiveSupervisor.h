#pragma once
// A primitive supervisor that serves an input stream.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/streams/iInputStream.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API iInputStreamPrimitiveSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_INTERFACE(nQVMSRL100::iInputStreamPrimitiveSupervisor)
  ~iInputStreamPrimitiveSupervisor() override = default;

  // The supervisor's stream; null under an incoming error.
  virtual iInputStream* getStream(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
