/*
 * Drives a list of child reservers as one: add fills the list, reserve walks it forwards and
 * unreserve backwards. A failed growth stays recorded in storageFailed_, so a caller may run
 * several add calls and check once with verifyStorage.
 */
#include "qvtnru/support/tMultiReserver.h"

#include "qvtnru/support/raise.h"

namespace nQVMRTB100 {
void tMultiReserver::add(iReserver* child, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // A full list doubles (to 1 when empty).
  const std::size_t n = children_.size();
  if (n == children_.capacity() && !children_.reserve(n ? 2 * n : 1))
    storageFailed_ = true;
  else
    children_.push_back(child);
  // A later call may still append its child, yet it reports the memory error all the same.
  if (storageFailed_) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tMultiReserver::verifyStorage(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal() && storageFailed_)
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, "includes/qvmrtb/tMultiReserver", 93);
}

void tMultiReserver::reserve(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::size_t reserved = 0;
  while (reserved < children_.size()) {
    children_[reserved]->reserve(status);
    if (status.isFatal()) break;
    ++reserved;
  }
  if (reserved == children_.size()) return;
  // The failed child is not unreserved.
  while (reserved-- > 0) {
    // The caller's status is fatal by now, and a child such as a nested tMultiReserver would skip
    // its unreserve under it.
    nQVMDBG100::tStatus2 discarded;
    children_[reserved]->unreserve(discarded);
  }
}

void tMultiReserver::unreserve(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = children_.size(); i-- > 0;) {
    nQVMDBG100::tStatus2 local;
    children_[i]->unreserve(local);
    status.merge(local);
  }
}
}  // namespace nQVMRTB100
