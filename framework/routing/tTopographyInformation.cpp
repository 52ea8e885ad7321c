/*
 * Finds a terminal's id by binary search in the topography's name table, which works only while
 * the table is sorted by the same comparison that compareTerminalNames offers.
 */
#include "framework/routing/tTopographyInformation.h"

#include <type_traits>

namespace nQVMRU210 {
namespace {
u32 lowered(u32 c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

template <class C>
int compareWith(std::string_view name, std::basic_string_view<C> key) {
  const std::size_t n = name.size() < key.size() ? name.size() : key.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Both sides go through unsigned types; a signed char above 127 would otherwise turn into a
    // huge value and break the order.
    const u32 a = lowered(static_cast<u8>(name[i]));
    const u32 b = lowered(static_cast<u32>(static_cast<std::make_unsigned_t<C>>(key[i])));
    if (a != b) return a < b ? -1 : 1;
  }
  // When one name begins the other, the shorter comes first: "PFI1" sorts before "PFI10".
  return name.size() == key.size() ? 0 : (name.size() < key.size() ? -1 : 1);
}

template <class C>
u32 find(const tTopographyInformation& t, std::basic_string_view<C> key) {
  u32 low = 0;
  u32 high = t.nameCount;
  // The range still to search is low up to but not including high, so an empty table gives 0 at
  // once.
  while (low < high) {
    const u32 mid = low + (high - low) / 2;
    const int c = compareWith(t.names[mid].view(), key);
    if (c == 0) return t.names[mid].terminal;
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return 0;
}
}  // namespace

int compareTerminalNames(std::string_view a, std::string_view b) { return compareWith(a, b); }

u32 tTopographyInformation::findTerminal(std::string_view name) const { return find(*this, name); }
u32 tTopographyInformation::findTerminal(std::u16string_view name) const { return find(*this, name); }
}  // namespace nQVMRU210
