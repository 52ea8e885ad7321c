#pragma once
// The interface of the on-demand AI tap: its lifecycle as the AI subsystem and the supervisor drive
// it, and the cancel that may come from another thread.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/runtime/primitiveIdentity.h"

namespace nQVTNP100 {
class iAIImmediateTap {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::iAIImmediateTap"};

  virtual void* cast(const tPrimitiveClassID* id) = 0;
  virtual const void* cast(const tPrimitiveClassID* id) const = 0;
  virtual ~iAIImmediateTap() = default;
  virtual void reserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void configure(nQVMDBG100::tStatus2& status) = 0;
  virtual void commit(nQVMDBG100::tStatus2& status) = 0;
  virtual void start(nQVMDBG100::tStatus2& status) = 0;
  virtual void stop(nQVMDBG100::tStatus2& status) = 0;
  virtual void idle8(nQVMDBG100::tStatus2& status) = 0;
  virtual void idle9(nQVMDBG100::tStatus2& status) = 0;
  virtual void uncommit(nQVMDBG100::tStatus2& status) = 0;
  virtual void unconfigure(nQVMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void cancel() = 0;
  virtual u32 getState() const = 0;
};
}  // namespace nQVTNP100
