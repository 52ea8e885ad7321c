#pragma once
// The framework's analog-output stream as its supervisor sees it: it keeps the software actions
// registered with it and fires its is-done event when the supervisor posts one. Calls may come from
// any thread.
#include <mutex>

#include "framework/pal/tVector.h"
#include "framework/streams/iSoftwareActionStreamWritable.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API tSoftwareActionStream : public virtual iSoftwareActionStreamWritable {
 public:
  QV_INTERFACE(nQVMRL110::tSoftwareActionStream)

  enum class eEvent : u32 { kRegistered, kDeregistered, kIsDonePosted, kOtherPosted };
  struct tEntry {
    eEvent event;
    u32 action;  // 0 for posted actions
    bool operator==(const tEntry& o) const { return event == o.event && action == o.action; }
  };

  // Registering an action twice keeps one registration; withdrawing one not registered does
  // nothing. -50352 when the stream cannot record the call.
  void registerSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) override;
  void deregisterSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) override;
  void postSoftwareAction(const tSoftwareAction& action, nQVMDBG100::tStatus2& status) override;

  bool isRegistered(u32 action) const;
  u32 getRegisteredCount() const;
  // Is-done events since construction.
  u32 getIsDoneCount() const;
  // Every call taken, in order.
  u32 getHistoryLength() const;
  tEntry getHistoryEntry(u32 index) const;

 private:
  void record(eEvent event, u32 action, nQVMDBG100::tStatus2& status);
  // Index of the action's registration; the count when it has none.
  std::size_t indexOf(u32 action) const;
  mutable std::mutex lock_;
  nQVPAL100::tVector<u32> registered_;
  nQVPAL100::tVector<tEntry> history_;
  u32 isDone_ = 0;
};
}  // namespace nQVMRL110
