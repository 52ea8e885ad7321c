#pragma once
// Row sets of the catalogue tests, written as the table rows they name: "1-4, 7, 35-37".
#include <set>
#include <sstream>
#include <string>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nCatalogueTest {
using namespace nQVTNR100;

inline std::set<int> rows(const std::string& list) {
  std::set<int> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto dash = item.find('-');
    const int lo = std::stoi(item.substr(0, dash));
    const int hi = dash == std::string::npos ? lo : std::stoi(item.substr(dash + 1));
    for (int r = lo; r <= hi; ++r) out.insert(r);
  }
  return out;
}

// The board of table row r (1-based).
inline const tBoardDescriptor& row(int r) { return *kBoardDescriptorTable[r - 1]; }

inline u32 listLength(const tChannelDescriptor* const* list) {
  u32 n = 0;
  if (list)
    while (list[n]) ++n;
  return n;
}
}  // namespace nCatalogueTest
