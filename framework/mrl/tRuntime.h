#pragma once
// The in-process runtime: supervisors created by class name through the broker and driven here.
#include "framework/mrl/tPrimitiveContext.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL110 {
class tRuntime final : public iRuntime {
 public:
  QV_INTERFACE(nQVMRL110::tRuntime)
  explicit tRuntime(const char* hostName) : host_(hostName ? hostName : "") {}
  ~tRuntime() override;

  nQVMRL100::iPrimitiveSupervisor* getPrimitiveSupervisor(u32 primitiveID, nQVMDBG100::tStatus2& status) override;
  void apply(const nQVMRL100::iRuntimeSpecificationChangeList& changes, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void control(const tPrimitiveControl& target, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  u32 getState(nQVMDBG100::tStatus2& status) override;
  void synchronize(nQVMDBG100::tStatus2& status) override;
  u32 newPrimitiveID(nQVMDBG100::tStatus2& status) override;
  void removePrimitive(u32 primitiveID, nQVMDBG100::tStatus2& status) override;
  const char* getHostName() const override { return host_.c_str(); }

  // Takes every primitive down a step at a time, the last added first at each step, then finishes
  // and deletes them in the same order.
  void removeAll(nQVMDBG100::tStatus2& status);
  bool failed() const { return host_.failed(); }

 private:
  tPrimitiveContext* find(u32 primitiveID) const;
  void addPrimitive(const nQVMRL100::iRuntimeSpecificationChangeList::tChange& change, nQVMDBG100::tStatus2& status);
  void modifyPrimitive(const nQVMRL100::iRuntimeSpecificationChangeList::tChange& change,
                       nQVMDBG100::tStatus2& status);
  // One step up for every primitive in state `from`, in order; on a failure the primitives it
  // reached are stepped back in reverse and the failure stays.
  void stepUp(u32 from, u32 to, nQVMDBG100::tStatus2& status);
  // Steps every primitive at or above `from` back to `to`, in reverse.
  void stepDown(u32 from, u32 to, nQVMDBG100::tStatus2& status);
  // Steps one primitive back to `to`, each step on a status of its own merged into `status`.
  void bringDown(tPrimitiveContext& p, u32 to, nQVMDBG100::tStatus2& status);
  // Whether any primitive is committed or running.
  bool isCommitted() const;
  // Finishes and deletes the primitive at `index`, on a status of its own merged into `status`.
  void discard(std::size_t index, nQVMDBG100::tStatus2& status);

  nQVPAL100::tString host_;
  nQVPAL100::tVector<tPrimitiveContext*> primitives_;  // in order of addition
};
}  // namespace nQVMRL110
