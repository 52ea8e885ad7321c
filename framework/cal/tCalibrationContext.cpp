/*
 * Keeps values in a list sorted by id, so lookup and insertion share one binary search. The
 * context owns clones of what it is given and deletes them on replacement or destruction.
 */
#include "framework/cal/tCalibrationContext.h"

namespace nQVCAL100 {
tCalibrationContext::~tCalibrationContext() {
  for (tEntry& e : entries_) delete e.value;
}

// With ids 10, 20 and 30, asking for 20 gives 1, 25 gives 2 and 40 gives 3, the size.
u32 tCalibrationContext::lowerBound(i32 id) const {
  u32 low = 0, high = static_cast<u32>(entries_.size());
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    if (entries_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

const nQVAVL100::iValue* tCalibrationContext::find(i32 id) const {
  const u32 at = lowerBound(id);
  return at < entries_.size() && entries_[at].id == id ? entries_[at].value : nullptr;
}

bool tCalibrationContext::set(i32 id, const nQVAVL100::iValue& value) {
  // Cloning first means a failed copy leaves the old entry untouched.
  nQVAVL100::iValue* copy = value.cloneValue();
  if (!copy) return false;
  const u32 at = lowerBound(id);
  if (at < entries_.size() && entries_[at].id == id) {
    delete entries_[at].value;
    entries_[at].value = copy;
    return true;
  }
  if (!entries_.insert(at, tEntry{id, copy})) {
    delete copy;
    return false;
  }
  return true;
}
}  // namespace nQVCAL100
