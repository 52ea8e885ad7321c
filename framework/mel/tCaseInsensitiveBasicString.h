/*
 * Compares UTF-16 text by folded case while the stored spelling stays as given. Each operator
 * reduces both operands to views and passes them to compareFolded; equality tests its result for
 * zero, ordering tests its sign. Strings that differ only in case are therefore equal and neither
 * is less than the other.
 */
#pragma once
// UTF-16 string compared without regard to letter case. Storage and the failure mark are those of
// tWString; every comparison goes through the framework's case folding.
#include <compare>
#include <string_view>

#include "framework/mel/caseFold.h"
#include "framework/pal/tBasicString.h"

namespace nQVTVXS100 {
class tCaseInsensitiveBasicString : public nQVPAL100::tWString {
 public:
  using nQVPAL100::tWString::tWString;
  tCaseInsensitiveBasicString() = default;
  // The inherited constructors do not include the base's copy constructor, so conversion from a
  // plain tWString is declared here.
  tCaseInsensitiveBasicString(const nQVPAL100::tWString& s) : nQVPAL100::tWString(s) {}

  bool operator==(const tCaseInsensitiveBasicString& o) const { return compareFolded(view(), o.view()) == 0; }
  bool operator==(const nQVPAL100::tWString& o) const { return compareFolded(view(), o.view()) == 0; }
  bool operator==(std::u16string_view o) const { return compareFolded(view(), o) == 0; }
  bool operator==(const char16_t* o) const { return compareFolded(view(), text(o)) == 0; }

  std::weak_ordering operator<=>(const tCaseInsensitiveBasicString& o) const { return order(compareFolded(view(), o.view())); }
  std::weak_ordering operator<=>(const nQVPAL100::tWString& o) const { return order(compareFolded(view(), o.view())); }
  std::weak_ordering operator<=>(std::u16string_view o) const { return order(compareFolded(view(), o)); }
  std::weak_ordering operator<=>(const char16_t* o) const { return order(compareFolded(view(), text(o))); }
  // Hide the base's code-unit ordering.
  bool operator<(const tCaseInsensitiveBasicString& o) const { return compareFolded(view(), o.view()) < 0; }
  bool operator<(const nQVPAL100::tWString& o) const { return compareFolded(view(), o.view()) < 0; }

 private:
  // Building a view from a null pointer is undefined, so null becomes an empty view and compares
  // equal to an empty string.
  static std::u16string_view text(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }
  // The ordering is weak, not strong, because equivalent strings may still be spelled differently.
  static std::weak_ordering order(int c) {
    return c < 0 ? std::weak_ordering::less : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
  }
};
}  // namespace nQVTVXS100
