/*
 * Keeps the registered action numbers, a count of is-done posts and a history of calls, all under
 * one mutex. Registering, deregistering and posting change that state and then append to the
 * history through record, while the getters read it under the same lock. record and indexOf do not
 * lock, so their callers must already hold it.
 */
#include "framework/streams/tSoftwareActionStream.h"

namespace nQVMRL110 {
namespace {
constexpr const char* kComponent = "qvvxdfu";
}

void tSoftwareActionStream::record(eEvent event, u32 action, nQVMDBG100::tStatus2& status) {
  // The caller's change is already made by now, so a failure here means that the history lacks the
  // entry, not that the change was undone.
  if (!history_.push_back(tEntry{event, action})) QV_RAISE(status, -50352, kComponent, nullptr);
}

std::size_t tSoftwareActionStream::indexOf(u32 action) const {
  std::size_t i = 0;
  while (i < registered_.size() && registered_[i] != action) ++i;
  return i;
}

void tSoftwareActionStream::registerSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  // With 7 and 9 registered, 9 is found at index 1 and not added again, while 4 gives index 2, the
  // size, and is appended.
  if (indexOf(action) == registered_.size() && !registered_.push_back(action)) {
    QV_RAISE(status, -50352, kComponent, nullptr);
    return;
  }
  record(eEvent::kRegistered, action, status);
}

void tSoftwareActionStream::deregisterSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  const std::size_t i = indexOf(action);
  if (i < registered_.size()) registered_.erase(i);
  // Recorded even if the action was not registered: the history lists calls, not changes.
  record(eEvent::kDeregistered, action, status);
}

void tSoftwareActionStream::postSoftwareAction(const tSoftwareAction& action, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  const bool isDone = nQVORB100::castTo<tSoftwareActionForIsDoneEvent>(&action) != nullptr;
  if (isDone) ++isDone_;
  record(isDone ? eEvent::kIsDonePosted : eEvent::kOtherPosted, 0, status);
}

bool tSoftwareActionStream::isRegistered(u32 action) const {
  std::lock_guard<std::mutex> guard(lock_);
  return indexOf(action) < registered_.size();
}

u32 tSoftwareActionStream::getRegisteredCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<u32>(registered_.size());
}

u32 tSoftwareActionStream::getIsDoneCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return isDone_;
}

u32 tSoftwareActionStream::getHistoryLength() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<u32>(history_.size());
}

tSoftwareActionStream::tEntry tSoftwareActionStream::getHistoryEntry(u32 index) const {
  std::lock_guard<std::mutex> guard(lock_);
  // An index past the end gives an entry that looks like a real other post, so compare with
  // getHistoryLength first.
  return index < history_.size() ? history_[index] : tEntry{eEvent::kOtherPosted, 0};
}
}  // namespace nQVMRL110
