#include "framework/mel/caseFold.h"

#include "kTravexCaseFoldRanges.h"

namespace nQVTVXS100 {
namespace {
// Reads a text as the sequence of its folded code units.
class tFoldedReader {
 public:
  explicit tFoldedReader(std::u16string_view text) : text_(text) {}
  bool done() const { return pending_ == used_ && next_ == text_.size(); }
  char16_t take() {
    if (pending_ == used_) load(text_[next_++]);
    return folded_[used_++];
  }

 private:
  void load(char16_t c) {
    used_ = 0;
    pending_ = 1;
    folded_[0] = c;
    for (const tCaseFoldRange& r : kTravexCaseFoldRanges) {
      if (c < r.first || c > r.last) continue;
      const char16_t* e = r.entries + static_cast<std::size_t>(c - r.first) * r.unitsPerEntry;
      pending_ = 0;
      while (pending_ < r.unitsPerEntry && e[pending_] != 0) {
        folded_[pending_] = e[pending_];
        ++pending_;
      }
      return;
    }
  }
  std::u16string_view text_;
  std::size_t next_ = 0;
  char16_t folded_[3] = {};
  u32 pending_ = 0;
  u32 used_ = 0;
};
}  // namespace

int compareFolded(std::u16string_view a, std::u16string_view b) {
  tFoldedReader x(a), y(b);
  for (;;) {
    if (x.done()) return y.done() ? 0 : -1;
    if (y.done()) return 1;
    const char16_t p = x.take(), q = y.take();
    if (p != q) return p < q ? -1 : 1;
  }
}
}  // namespace nQVTVXS100
