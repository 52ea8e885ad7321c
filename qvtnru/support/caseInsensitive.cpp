/*
 * Compares and searches UTF-16 text by folding it on the fly, without a folded copy. The quick
 * path steps over equal units and lets tryFoldStep settle a differing pair. Where that fails, the
 * rest of both sides is read through tFoldedUnits, one folded unit at a time, and that gives the
 * answer. Search first filters start positions by the folded head of the pattern.
 */
#include "qvtnru/support/caseInsensitive.h"

namespace nQVTNR100 {
namespace {
// The entry of c in the fold tables and its number of units; null outside the ranges.
const char16_t* foldEntry(char16_t c, u32& units) {
  for (const tCaseFoldRange& r : kCaseFoldRanges) {
    if (c < r.first || c > r.last) continue;
    // Entries lie end to end, unitsPerEntry units each: with first 0x41 and 3 units per entry, c =
    // 0x43 starts at offset 6. A shorter folding ends at a zero unit.
    const char16_t* e = r.entries + static_cast<std::size_t>(c - r.first) * r.unitsPerEntry;
    units = 0;
    while (units < r.unitsPerEntry && e[units] != 0) ++units;
    return e;
  }
  return nullptr;
}

// A text read as the sequence of its folded units.
class tFoldedUnits {
 public:
  tFoldedUnits(const char16_t* p, const char16_t* end) : p_(p), end_(end) {}
  bool exhausted() const { return used_ == count_ && p_ == end_; }
  // Call only while exhausted() is false; otherwise it would read at end_.
  char16_t next() {
    if (used_ == count_) {
      count_ = foldCodeUnit(*p_++, folded_);
      used_ = 0;
    }
    return folded_[used_++];
  }

 private:
  const char16_t* p_;
  const char16_t* end_;
  char16_t folded_[3] = {};
  u32 count_ = 0;
  u32 used_ = 0;
};

// The pattern matches the text at t (which is before its end).
bool matchesAt(const char16_t* t, const char16_t* textEnd, const char16_t* q, const char16_t* patternEnd) {
  for (;;) {
    if (q == patternEnd) return true;
    if (*t == *q) {
      ++t;
      ++q;
    } else if (!tryFoldStep(t, textEnd, q, patternEnd)) {
      return startsWithFolded(t, textEnd, q, patternEnd);
    }
    if (t == textEnd) return q == patternEnd;
  }
}
}  // namespace

u32 foldCodeUnit(char16_t c, char16_t out[3]) {
  u32 units = 0;
  const char16_t* e = foldEntry(c, units);
  if (!e) {
    out[0] = c;
    return 1;
  }
  for (u32 i = 0; i < units; ++i) out[i] = e[i];
  return units;
}

i32 matchFolding(char16_t c, const char16_t*& p, const char16_t* end) {
  u32 units = 0;
  const char16_t* e = foldEntry(c, units);
  if (!e || e[0] == c) return 1;
  if (end - p < static_cast<std::ptrdiff_t>(units)) return 2;
  for (u32 i = 0; i < units; ++i)
    if (p[i] != e[i]) return 2;
  p += units;
  return 0;
}

// False does not yet mean different. Two units may both fold to a third one that stands on neither
// side; the smaller one's folding then fails to match and the other is not tried. Neither pointer
// has moved in that case, so callers can go on with the folded units from the same place.
bool tryFoldStep(const char16_t*& a, const char16_t* aEnd, const char16_t*& b, const char16_t* bEnd) {
  const bool aSmaller = *a <= *b;
  const char16_t*& s = aSmaller ? a : b;
  const char16_t* sEnd = aSmaller ? aEnd : bEnd;
  const char16_t*& o = aSmaller ? b : a;
  const char16_t* oEnd = aSmaller ? bEnd : aEnd;
  const i32 r = matchFolding(*s, o, oEnd);
  if (r == 0) {
    ++s;
    return true;
  }
  if (r == 1 && matchFolding(*o, s, sEnd) == 0) {
    ++o;
    return true;
  }
  return false;
}

i32 compareFoldedUnits(const char16_t* a, const char16_t* aEnd, const char16_t* b, const char16_t* bEnd) {
  tFoldedUnits x(a, aEnd), y(b, bEnd);
  for (;;) {
    if (x.exhausted()) return y.exhausted() ? 0 : -1;
    if (y.exhausted()) return 1;
    // The order is by UTF-16 unit, not code point: a surrogate pair sorts before U+E000.
    const char16_t p = x.next(), q = y.next();
    if (p != q) return p < q ? -1 : 1;
  }
}

i32 compareCaseInsensitive(const char16_t* a, const char16_t* aEnd, const char16_t* b, const char16_t* bEnd) {
  if (a == aEnd) return b == bEnd ? 0 : -1;
  while (a != aEnd) {
    if (b == bEnd) return 1;
    if (*a == *b) {
      ++a;
      ++b;
    } else if (!tryFoldStep(a, aEnd, b, bEnd)) {
      return compareFoldedUnits(a, aEnd, b, bEnd);
    }
  }
  return b != bEnd ? -1 : 0;
}

bool startsWithFolded(const char16_t* text, const char16_t* textEnd, const char16_t* pattern,
                      const char16_t* patternEnd) {
  tFoldedUnits t(text, textEnd), q(pattern, patternEnd);
  if (q.exhausted()) return true;
  for (;;) {
    if (t.exhausted() || t.next() != q.next()) return false;
    if (q.exhausted()) return true;
  }
}

bool foldingStartsPattern(char16_t c, const char16_t head[5]) {
  if (c == head[0]) return true;
  u32 units = 0;
  const char16_t* e = foldEntry(c, units);
  if (!e) return false;
  for (u32 i = 0; i < units; ++i)
    if (e[i] != head[i]) return false;
  return true;
}

i64 findCaseInsensitive(const char16_t* text, u64 textLength, i64 start, const char16_t* pattern,
                        u64 patternLength) {
  // Five units are enough: the loop goes on only while fewer than three are held, so the last
  // folding adds at most three to two. Three held units cover the longest folding that
  // foldingStartsPattern has to compare.
  char16_t head[5] = {};
  u32 held = 0;
  for (u64 i = 0; i < patternLength && held < 3; ++i) held += foldCodeUnit(pattern[i], head + held);
  if (start < 0 || static_cast<u64>(start) >= textLength) return -1;
  const char16_t* textEnd = text + textLength;
  const char16_t* patternEnd = pattern + patternLength;
  for (const char16_t* p = text + start; p < textEnd; ++p)
    if (foldingStartsPattern(*p, head) && matchesAt(p, textEnd, pattern, patternEnd)) return p - text;
  return -1;
}
}  // namespace nQVTNR100
