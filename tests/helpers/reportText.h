/*
 * Turns a status description into plain strings that a test can compare. itemTexts walks the
 * report items and hands each value to valueText, which has the value write itself through a fresh
 * tTypedTranslator into a wide string and then narrows that. The type prefix makes a u32 5 and a
 * u64 5 differ in the result.
 */
#pragma once
// Test view of status descriptions: each report item as "key=typed values", e.g. "36=u64 5000" or
// "19=enum 9:10150, enum 9:10230", rendered through a translator that names each value's type.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/dbg/tStatus2Description.h"

namespace nQVTest {
class tTypedTranslator : public nQVMDBG100::iReportableTranslator,
                         public nQVMDBG100::iReportableTranslatorForEmptyContainers {
 public:
  bool appendLeadIn(nQVPAL100::tWString& out) override { return put(out, leadIn); }
  bool appendListStart(nQVPAL100::tWString& out) override { return put(out, listStart); }
  bool appendSeparator(nQVPAL100::tWString& out) override { return put(out, ", "); }
  bool appendValue(u32 v, nQVPAL100::tWString& out) override { return put(out, "u32 " + std::to_string(v)); }
  bool appendValue(u64 v, nQVPAL100::tWString& out) override { return put(out, "u64 " + std::to_string(v)); }
  bool appendValue(f64 v, nQVPAL100::tWString& out) override {
    char buf[40];
    // %g keeps six significant digits, so 1234567.0 reads "f64 1.23457e+06" and values closer than
    // that compare equal.
    std::snprintf(buf, sizeof buf, "f64 %g", v);
    return put(out, buf);
  }
  bool appendValue(const nQVPAL100::tWString& v, nQVPAL100::tWString& out) override {
    // The text goes in straight from the view, not through put, so characters beyond one byte
    // survive until narrow.
    return put(out, "str ") && out.append(v.view());
  }
  bool appendPropertyID(u32 id, nQVPAL100::tWString& out) override { return put(out, "attr " + std::to_string(id)); }
  bool appendEnumValue(u32 id, i32 v, nQVPAL100::tWString& out) override {
    return put(out, "enum " + std::to_string(id) + ":" + std::to_string(v));
  }
  bool appendGUID(const nQVORB100::tGUID& g, nQVPAL100::tWString& out) override {
    char buf[40];
    g.toText(buf);
    return put(out, std::string("guid ") + buf);
  }
  // Null tells the caller that there is no text for empty containers; a test clears withEmptyText
  // to get that case.
  nQVMDBG100::iReportableTranslatorForEmptyContainers* getEmptyContainerTranslator() override {
    return withEmptyText ? this : nullptr;
  }
  bool appendEmptyContainer(nQVPAL100::tWString& out) override { return put(out, "empty"); }

  std::string leadIn;
  std::string listStart;
  bool withEmptyText = true;

 private:
  // Stops at the first failed append, leaving the characters before it in `out`. The step through
  // unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  static bool put(nQVPAL100::tWString& out, const std::string& s) {
    for (char c : s)
      if (!out.append(static_cast<char16_t>(static_cast<unsigned char>(c)))) return false;
    return true;
  }
};

// Gives one '?' per non-ASCII unit, so a surrogate pair shows as two.
inline std::string narrow(const nQVPAL100::tWString& w) {
  std::string s;
  for (std::size_t i = 0; i < w.size(); ++i) s += w[i] < 0x80 ? static_cast<char>(w[i]) : '?';
  return s;
}

inline std::string valueText(const nQVMDBG100::iVariantReportable& value) {
  tTypedTranslator translator;
  nQVPAL100::tWString out;
  nQVMDBG100::tStatus2 status;
  // The status is dropped, so a failed translation shows only in the text.
  value.translate(translator, out, status);
  return narrow(out);
}

inline std::vector<std::string> itemTexts(const nQVMDBG100::iStatus2Description* d) {
  std::vector<std::string> items;
  // A null description gives the same empty list as one without items.
  if (!d) return items;
  for (u32 i = 0; i < d->getReportItemCount(); ++i) {
    const nQVMDBG100::iVariantReportable* v = d->getReportItemValue(i);
    items.push_back(std::to_string(d->getReportItemKey(i)) + "=" + (v ? valueText(*v) : "null"));
  }
  return items;
}
inline std::vector<std::string> itemTexts(const nQVMDBG100::iStatus2Description& d) { return itemTexts(&d); }
}  // namespace nQVTest
