#include "framework/dbg/tStatus2Description.h"

#include <cstdio>
#include <cstring>

namespace nQVMDBG100 {
void iStatus2Description::toString(char* buffer, u32 size) const {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  std::size_t used = 0;
  for (u32 i = 0; i < getReportItemCount(); ++i) {
    const iVariantReportable* v = getReportItemValue(i);
    nQVPAL100::tString text = v ? v->toText() : nQVPAL100::tString("");
    int n = std::snprintf(buffer + used, size - used, "%s%d=%s", i ? "; " : "", getReportItemKey(i), text.c_str());
    if (n < 0 || used + static_cast<std::size_t>(n) >= size) break;
    used += static_cast<std::size_t>(n);
  }
}

tStatus2Description::tStatus2Description(const tStatus2Description& other) : tObject(), iStatus2Description() {
  *this = other;
}

tStatus2Description& tStatus2Description::operator=(const tStatus2Description& other) {
  if (this == &other) return *this;
  releaseItems();
  for (const tItem& it : other.items_) {
    iVariantReportable* copy = it.value ? it.value->cloneReportable() : nullptr;
    if (!copy || !items_.push_back(tItem{it.key, copy})) {
      delete copy;
      items_.setFailed();
      break;
    }
  }
  return *this;
}

tStatus2Description::~tStatus2Description() { releaseItems(); }

void tStatus2Description::releaseItems() {
  for (tItem& it : items_) delete it.value;
  items_.clear();
}

void tStatus2Description::addReportItem(i32 key, const iVariantReportable& value, tStatus2& status) {
  if (status.isFatal()) return;
  iVariantReportable* copy = value.cloneReportable();
  if (!copy) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  if (!items_.push_back(tItem{key, copy})) {
    delete copy;
    status.setCode(nQVPAL100::kStatusMemoryFull);
  }
}

iStatus2Description* tStatus2Description::cloneDescription() const {
  auto* copy = new tStatus2Description(*this);
  return copy;
}

i32 tStatus2Description::getReportItemKey(u32 index) const { return index < items_.size() ? items_[index].key : 0; }

const iVariantReportable* tStatus2Description::getReportItemValue(u32 index) const {
  return index < items_.size() ? items_[index].value : nullptr;
}
}  // namespace nQVMDBG100
