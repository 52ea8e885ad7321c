/*
 * Renders reported values as plain text and keeps them in an error description as pairs of key and
 * value. toString walks the items by index; each value's toText lets translate fill a wide string
 * through the text translator, then converts it to the default code page. The description owns a
 * clone of each value, so copies share nothing and releaseItems must delete what it holds. With a
 * status already fatal, clone and addReportItem do nothing.
 */
#include "framework/dbg/tStatus2Description.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "framework/os/codePage.h"

namespace nQVMDBG100 {
namespace {
bool appendAscii(nQVPAL100::tWString& out, const char* text) {
  // The step through unsigned char stops sign extension: where char is signed, byte 0xE9 would
  // otherwise become 0xFFE9 instead of 0x00E9.
  for (; *text; ++text)
    if (!out.append(static_cast<char16_t>(static_cast<unsigned char>(*text)))) return false;
  return true;
}
}  // namespace

bool tTextReportableTranslator::appendLeadIn(nQVPAL100::tWString&) { return true; }
bool tTextReportableTranslator::appendListStart(nQVPAL100::tWString&) { return true; }
bool tTextReportableTranslator::appendSeparator(nQVPAL100::tWString& out) { return appendAscii(out, ", "); }
bool tTextReportableTranslator::appendValue(u32 value, nQVPAL100::tWString& out) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%" PRIu32, value);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendValue(u64 value, nQVPAL100::tWString& out) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%" PRIu64, value);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendValue(f64 value, nQVPAL100::tWString& out) {
  char buf[32];
  // Fifteen significant digits hide binary rounding, so 0.1 gives "0.1"; a long case such as
  // "-1.23456789012345e-308" needs 22 characters plus the terminator.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendValue(const nQVPAL100::tWString& value, nQVPAL100::tWString& out) {
  return out.append(value.view());
}
bool tTextReportableTranslator::appendPropertyID(u32 attributeID, nQVPAL100::tWString& out) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "attribute %" PRIu32, attributeID);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendEnumValue(u32, i32 value, nQVPAL100::tWString& out) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%" PRId32, value);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendGUID(const nQVORB100::tGUID& value, nQVPAL100::tWString& out) {
  char buf[40];
  value.toText(buf);
  return appendAscii(out, buf);
}
bool tTextReportableTranslator::appendEmptyContainer(nQVPAL100::tWString& out) { return appendAscii(out, "(none)"); }

nQVORB100::iCloneable* iVariantReportable::clone(tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  iVariantReportable* copy = cloneReportable();
  if (!copy) status.setCode(nQVPAL100::kStatusMemoryFull);
  return copy;
}

nQVPAL100::tString iVariantReportable::toText() const {
  tTextReportableTranslator translator;
  nQVPAL100::tWString wide;
  tStatus2 status;
  translate(translator, wide, status);
  nQVPAL100::tString narrow;
  if (wide.empty()) return narrow;
  // Length -1 makes the count include the terminator: "5000" gives n = 5, and the last resize
  // drops back to 4. A count of 1 or less means no text or a failed conversion, and the result
  // stays empty.
  const i32 n = nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, wide.c_str(), -1, nullptr, 0);
  if (n <= 1 || !narrow.resize(static_cast<std::size_t>(n))) return narrow;
  nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, wide.c_str(), -1, narrow.data(), n);
  narrow.resize(static_cast<std::size_t>(n - 1));
  return narrow;
}

nQVORB100::iCloneable* iStatus2Description::clone(tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  iStatus2Description* copy = cloneDescription();
  if (!copy) status.setCode(nQVPAL100::kStatusMemoryFull);
  return copy;
}

void iStatus2Description::toString(char* buffer, u32 size) const {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  std::size_t used = 0;
  for (u32 i = 0; i < getReportItemCount(); ++i) {
    const iVariantReportable* v = getReportItemValue(i);
    nQVPAL100::tString text = v ? v->toText() : nQVPAL100::tString("");
    // snprintf returns the length the whole item needs, even when it cuts it. With size 8,
    // "5=5000" sets used to 6; the next item then fits only its ";" and the terminator, and the
    // loop stops before used can pass size.
    int n = std::snprintf(buffer + used, size - used, "%s%d=%s", i ? "; " : "", getReportItemKey(i), text.c_str());
    if (n < 0 || used + static_cast<std::size_t>(n) >= size) break;
    used += static_cast<std::size_t>(n);
  }
}

tStatus2Description::tStatus2Description(const tStatus2Description& other)
    : nQVORB100::tObject(), nQVORB100::iCloneable(), iStatus2Description() {
  *this = other;
}

tStatus2Description& tStatus2Description::operator=(const tStatus2Description& other) {
  // Without this test, self-assignment would delete the very values it is about to clone.
  if (this == &other) return *this;
  releaseItems();
  for (const tItem& it : other.items_) {
    iVariantReportable* copy = it.value ? it.value->cloneReportable() : nullptr;
    // Stops at the first item that cannot be copied: if the second of three fails, one item
    // remains and the list is marked failed. A clone that was not stored has no other owner, so it
    // is deleted here.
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

// Keys may repeat; passing the last result plus one finds the next. For keys 5, 7, 5, looking for
// 5 gives 0 from start 0, 2 from start 1 and -1 from start 3.
i32 tStatus2Description::findMatchingUsageType(i32 usageType, u32 start) const {
  for (u32 i = start; i < items_.size(); ++i)
    if (items_[i].key == usageType) return static_cast<i32>(i);
  return -1;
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
