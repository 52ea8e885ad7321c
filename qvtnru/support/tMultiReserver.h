#pragma once
// Reserves a group of reservers in the order they were added and undoes a partial reservation. The
// children are borrowed: they must outlive the multi-reserver, which frees only its list.
#include "framework/pal/tVector.h"
#include "qvtnru/support/iReserver.h"

namespace nQVMRTB100 {
class tMultiReserver : public iReserver {
 public:
  tMultiReserver() = default;
  ~tMultiReserver() override = default;
  tMultiReserver(const tMultiReserver&) = delete;
  tMultiReserver& operator=(const tMultiReserver&) = delete;

  // Appends `child`. Once the list has failed to grow, this and every later call store -50352.
  void add(iReserver* child, nQVMDBG100::tStatus2& status);
  // Raises -50352 when the list ever failed to grow.
  void verifyStorage(nQVMDBG100::tStatus2& status);

  // In list order; at the first failure the children reserved so far are unreserved in reverse
  // order (each on a discarded status) and the caller keeps the failure.
  void reserve(nQVMDBG100::tStatus2& status) override;
  // In reverse list order, every child whatever the others report, each on a fresh status merged
  // into the caller's. Nothing under an incoming error.
  void unreserve(nQVMDBG100::tStatus2& status) override;

  u32 getChildCount() const { return static_cast<u32>(children_.size()); }
  bool hasStorageFailed() const { return storageFailed_; }

 private:
  nQVPAL100::tVector<iReserver*> children_;
  bool storageFailed_ = false;
};
}  // namespace nQVMRTB100
