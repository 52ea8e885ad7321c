#pragma once
// Capability slots run over fresh attributes, and what the tests read back from them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "qvtnru/module/kOpenUpperBounds.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace nCapabilityTest {
using nTravex::tCapabilityAttributes;
using nQVMEL200::tAttribute;
using nQVMEL200::tWideString;
using nQVMEL200::tWideStringList;

enum eSlot : u32 { aiDevice, aiTiming, aiChannel, aoDevice, aoTiming, aoChannel };

// The limit sets of 6166 (lower) and 6165 (upper input limits) with their code words.
inline constexpr const char* kLimits1Low = "{-10.0, -5.0, -0.5, -0.05; 0, 1, 2}";
inline constexpr const char* kLimits1High = "{0.05, 0.5, 5.0, 10.0; 0, 2, 1}";
inline constexpr const char* kLimits2Low = "{-10.0, -5.0, -2.5, -1.0, -0.5, -0.25, -0.1, -0.05, 0.0; 0, 1, 2}";
inline constexpr const char* kLimits2High = "{0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0; 0, 2, 1}";
inline constexpr const char* kLimits3Low = "{-10.0, -5.0, -2.0, -1.0, -0.5, -0.2, -0.1, 0.0; 0, 1, 2}";
inline constexpr const char* kLimits3High = "{0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0; 0, 2, 1}";
inline constexpr const char* kLimits4Low = "{-10.0, -5.0, -1.0, -0.1, 0.0; 0, 1, 2}";
inline constexpr const char* kLimits4High = "{0.1, 1.0, 5.0, 10.0; 0, 2, 1}";

// Slot `slot` of table row `row` (1-based) over fresh attributes; the status must stay clean.
inline std::unique_ptr<tCapabilityAttributes> install(u32 row, u32 slot) {
  nQVMDBG100::tStatus2 status;
  auto attributes = nTravex::installSlot(nQVTNR100::kBoardRangeInitializerTable[row - 1], slot, status);
  EXPECT_EQ(status.getCode(), 0) << "row " << row << " slot " << slot;
  return attributes;
}

template <class T>
const tAttribute<T>& attribute(const tCapabilityAttributes& a, u32 id) {
  return a.typed<T>(a.indexOf(id));
}
inline std::string defaultOf(const tCapabilityAttributes& a, u32 id) {
  const u32 i = a.indexOf(id);
  return nTravex::defaultText(a.at(i), a.slot().types[i]);
}
inline std::string rangeOf(const tCapabilityAttributes& a, u32 id) {
  const u32 i = a.indexOf(id);
  return nTravex::rangeText(a.at(i), a.slot().types[i]);
}
template <class T>
bool admits(const tCapabilityAttributes& a, u32 id, const T& value) {
  const nQVMEL200::iRange<T>* range = attribute<T>(a, id).getRange();
  return range && range->contains(value);
}

// The writable 6124 ranges opened as start-up opens them, for the life of the object; their
// maxima are given back after, so that other tests of the process see what they saw before.
class tOpenBridgeRanges {
 public:
  tOpenBridgeRanges() {
    for (u32 r = 0; r < nQVTNR100::kBoardOpenUpperBoundCount; ++r) saved_[r] = nQVTNR100::boardBridgeRange(r).maximum;
    nQVTNR100::openBoardUpperBounds();
  }
  ~tOpenBridgeRanges() {
    for (u32 r = 0; r < nQVTNR100::kBoardOpenUpperBoundCount; ++r) nQVTNR100::boardBridgeRange(r).maximum = saved_[r];
  }

 private:
  f64 saved_[nQVTNR100::kBoardOpenUpperBoundCount];
};

template <class T>
bool copiesEqual(const nQVMEL200::tAttributeBase& a) {
  const auto& t = static_cast<const tAttribute<T>&>(a);
  return t.getDefaultValue() == t.getUserDesiredValue() && t.getDefaultValue() == t.getCurrentValue();
}

// Every attribute of the slot installed: both state words 0 and the three copies equal.
inline void expectInstalled(const tCapabilityAttributes& a) {
  using nQVTNR100::eClauseType;
  for (u32 i = 0; i < a.slot().count; ++i) {
    const nQVMEL200::tAttributeBase& at = a.at(i);
    EXPECT_EQ(at.getState(), nQVMEL200::kStateDefault) << a.slot().name << " " << a.slot().ids[i];
    EXPECT_EQ(at.getFlag(), 0u) << a.slot().ids[i];
    bool equal = false;
    switch (a.slot().types[i]) {
      case eClauseType::i32: equal = copiesEqual<i32>(at); break;
      case eClauseType::u32: equal = copiesEqual<u32>(at); break;
      case eClauseType::u64: equal = copiesEqual<u64>(at); break;
      case eClauseType::f64: equal = copiesEqual<f64>(at); break;
      case eClauseType::wstring: equal = copiesEqual<tWideString>(at); break;
      case eClauseType::list: equal = copiesEqual<tWideStringList>(at); break;
    }
    EXPECT_TRUE(equal) << a.slot().name << " " << a.slot().ids[i];
  }
}
}  // namespace nCapabilityTest
