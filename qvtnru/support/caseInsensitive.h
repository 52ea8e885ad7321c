#pragma once
// Case-insensitive comparison and search of UTF-16 text by full Unicode case folding, within the
// folded ranges of kCaseFoldRanges (generated from data/caseFolding.txt). Every code unit outside
// them folds to itself: other scripts compare case-sensitively, surrogates unit by unit. The
// routines work on [begin, end) ranges, never read outside them, allocate nothing and take no
// status.
#include <string_view>

#include "framework/pal/tTypes.h"
#include "kCaseFoldRanges.h"

namespace nQVTNR100 {
// The folding of c (1 to 3 units) into out; returns the number of units.
u32 foldCodeUnit(char16_t c, char16_t out[3]);
// 0: the folding of c equals the units at p (before end), and p has moved past them; 1: c folds to
// itself; 2: the folding of c differs from the units at p (or runs past end).
i32 matchFolding(char16_t c, const char16_t*& p, const char16_t* end);
// One case-insensitive step at the current units of both sides (both before their ends): the side
// with the smaller unit is matched, by its folding, against the other side's units, or else the other
// side's folding against it. True when matched; the matched sides have moved on.
bool tryFoldStep(const char16_t*& a, const char16_t* aEnd, const char16_t*& b, const char16_t* bEnd);
// -1, 0 or 1 by the folded code units from the current positions.
i32 compareFoldedUnits(const char16_t* a, const char16_t* aEnd, const char16_t* b, const char16_t* bEnd);
// -1 when a sorts before b, 0 when they are equal without regard to case, 1 when a sorts after b.
i32 compareCaseInsensitive(const char16_t* a, const char16_t* aEnd, const char16_t* b, const char16_t* bEnd);
inline bool equalsCaseInsensitive(std::u16string_view a, std::u16string_view b) {
  return compareCaseInsensitive(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) == 0;
}
// The folded pattern is a prefix of the folded text (it may end inside a text unit's folding).
bool startsWithFolded(const char16_t* text, const char16_t* textEnd, const char16_t* pattern,
                      const char16_t* patternEnd);
// c, or its folding, begins the folded head of a pattern.
bool foldingStartsPattern(char16_t c, const char16_t head[5]);
// Index of the first match of pattern at or after start, or -1; also -1 for a start that is negative
// or at or beyond the end of the text.
i64 findCaseInsensitive(const char16_t* text, u64 textLength, i64 start, const char16_t* pattern, u64 patternLength);
}  // namespace nQVTNR100
