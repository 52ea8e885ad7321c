#pragma once
// What the host program, the tests and the benchmarks use to look at capability initializers: a
// provider of fresh attributes of a slot's IDs and types, and the text of an attribute's default
// and range in the notation of data/capabilities/.
#include <charconv>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/mel/tAttribute.h"
#include "framework/mel/tAttributeEnum.h"
#include "kCapabilityTables.h"

namespace nTravex {
using nQVMEL200::tAttribute;
using nQVMEL200::tAttributeBase;
using nQVTNR100::eClauseType;
using nQVTNR100::tSlotClauses;

// One attribute object per clause of the slot, as constructed (state 3, no range), handed out by
// ID. It notes every ID asked for; `omit` makes it lack an ID, `failAt` makes the look-up of an ID
// raise a code and still return the attribute.
class tCapabilityAttributes : public nQVMEL200::iAttributeProvider {
 public:
  enum class eEnumeration : i32 {};  // i32 clauses meet enumeration attributes

  explicit tCapabilityAttributes(const tSlotClauses& slot) : tCapabilityAttributes(slot, ignored_) {}
  // An attribute whose values cannot be allocated reports -50352 into `status`.
  tCapabilityAttributes(const tSlotClauses& slot, nQVMDBG100::tStatus2& status) : slot_(slot) {
    for (u32 i = 0; i < slot.count; ++i) {
      attributes_.push_back(make(slot.types[i], slot.ids[i], status));
      index_.emplace(slot.ids[i], i);
    }
  }

  tAttributeBase* getAttribute(u32 id, u32, nQVMDBG100::tStatus2& status) override { return getAttribute(id, status); }
  tAttributeBase* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
    requested.push_back(id);
    if (id == failingID_) status.setCode(failingCode_);
    const auto at = index_.find(id);
    return at == index_.end() || omitted(id) ? nullptr : attributes_[at->second].get();
  }

  const tSlotClauses& slot() const { return slot_; }
  // An attribute could not be made (attributes live on the platform allocator).
  bool failed() const {
    for (const auto& a : attributes_)
      if (!a) return true;
    return false;
  }
  tAttributeBase& at(u32 index) const { return *attributes_[index]; }
  template <class T>
  tAttribute<T>& typed(u32 index) const {
    return static_cast<tAttribute<T>&>(*attributes_[index]);
  }
  // The clause index of an attribute ID (the slot's count when it has none).
  u32 indexOf(u32 id) const {
    const auto at = index_.find(id);
    return at == index_.end() ? slot_.count : at->second;
  }
  void omit(u32 id) { omitted_.push_back(id); }
  void failAt(u32 id, i32 code) {
    failingID_ = id;
    failingCode_ = code;
  }

  std::vector<u32> requested;

 private:
  static std::unique_ptr<tAttributeBase> make(eClauseType type, u32 id, nQVMDBG100::tStatus2& status) {
    switch (type) {
      case eClauseType::i32: return std::make_unique<nQVMEL200::tAttributeEnum<eEnumeration>>(id, status);
      case eClauseType::u32: return std::make_unique<tAttribute<u32>>(id, status);
      case eClauseType::u64: return std::make_unique<tAttribute<u64>>(id, status);
      case eClauseType::f64: return std::make_unique<tAttribute<f64>>(id, status);
      case eClauseType::wstring: return std::make_unique<tAttribute<nQVMEL200::tWideString>>(id, status);
      case eClauseType::list: break;
    }
    return std::make_unique<tAttribute<nQVMEL200::tWideStringList>>(id, status);
  }
  bool omitted(u32 id) const {
    for (u32 o : omitted_)
      if (o == id) return true;
    return false;
  }

  nQVMDBG100::tStatus2 ignored_;
  const tSlotClauses& slot_;
  std::vector<std::unique_ptr<tAttributeBase>> attributes_;
  std::unordered_map<u32, u32> index_;
  std::vector<u32> omitted_;
  u32 failingID_ = 0;
  i32 failingCode_ = 0;
};

// Slot `slot` (0 to 5) of a row run over fresh attributes of its clauses; null for an empty slot.
inline std::unique_ptr<tCapabilityAttributes> installSlot(const nQVTNR100::tBoardRangeInitializerEntry& row, u32 slot,
                                                          nQVMDBG100::tStatus2& status) {
  const nQVTNR100::tRangeInitializerFunction run = row.*nQVTNR100::kBoardSlots[slot];
  if (!run) return nullptr;
  auto attributes = std::make_unique<tCapabilityAttributes>(nQVTNR100::nCapabilityClauses::kBoardSlotClauses[slot], status);
  // The attributes live on the platform allocator: one that could not be made ends the slot.
  if (!attributes || attributes->failed()) {
    if (!status.isFatal()) status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  run(attributes.get(), status);
  return attributes;
}

inline const char* typeName(eClauseType type) {
  static const char* const kNames[] = {"i32", "u32", "u64", "f64", "wstring", "list"};
  return kNames[static_cast<u32>(type)];
}

// The shortest decimal that reads back to the double; whole numbers end in ".0", and the exponent
// form is used below 1e-4 and from 1e16 on (20000000.0, 0.001, 1e-07, 2.22507e-308).
inline std::string doubleText(f64 v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  std::string s(buf, end);  // [-]d[.ddd]e(+|-)dd
  if (s.find_first_of("0123456789") == std::string::npos) return s;  // inf, nan
  const std::string sign = s[0] == '-' ? "-" : "";
  const size_t e = s.find('e');
  std::string digits;
  for (size_t i = sign.size(); i < e; ++i)
    if (s[i] != '.') digits += s[i];
  const int exponent = std::atoi(s.c_str() + e + 1);
  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
    const std::string x = std::to_string(exponent < 0 ? -exponent : exponent);
    return out + (exponent < 0 ? "e-" : "e+") + (x.size() < 2 ? "0" : "") + x;
  }
  if (exponent < 0) return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t point = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= point) return sign + digits + std::string(point - digits.size(), '0') + ".0";
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

inline std::string boundText(f64 v) {
  constexpr f64 kMax = std::numeric_limits<f64>::max();
  if (v == kMax) return "+max";
  if (v == -kMax) return "-max";
  if (v == std::numeric_limits<f64>::min()) return "minpos";
  if (v == std::numeric_limits<f64>::infinity()) return "+inf";
  return doubleText(v);
}

inline std::string wideText(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out + "\"";
}

template <class T>
std::string valueText(const T& v) {
  if constexpr (std::is_same_v<T, f64>) {
    return doubleText(v);
  } else if constexpr (std::is_same_v<T, nQVMEL200::tWideString>) {
    return wideText(v.view());
  } else if constexpr (std::is_same_v<T, const char16_t*>) {
    return wideText(v);
  } else if constexpr (std::is_same_v<T, nQVMEL200::tWideStringList>) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + wideText(v[i].view());
    return out + "]";
  } else {
    return std::to_string(v);
  }
}

// The default an attribute holds, in the data files' notation.
inline std::string defaultText(const tAttributeBase& a, eClauseType type) {
  switch (type) {
    case eClauseType::i32: return valueText(static_cast<const tAttribute<i32>&>(a).getDefaultValue());
    case eClauseType::u32: return valueText(static_cast<const tAttribute<u32>&>(a).getDefaultValue());
    case eClauseType::u64: return valueText(static_cast<const tAttribute<u64>&>(a).getDefaultValue());
    case eClauseType::f64: return valueText(static_cast<const tAttribute<f64>&>(a).getDefaultValue());
    case eClauseType::wstring:
      return valueText(static_cast<const tAttribute<nQVMEL200::tWideString>&>(a).getDefaultValue());
    case eClauseType::list: break;
  }
  return valueText(static_cast<const tAttribute<nQVMEL200::tWideStringList>&>(a).getDefaultValue());
}

template <class D>
bool holds(const D* descriptors, u32 count, const void* p) {
  const std::less<const void*> less;
  return !less(p, descriptors) && less(p, descriptors + count);
}

template <class T>
std::string discreteText(const void* p) {
  const auto& d = *static_cast<const nQVMEL200::tDiscreteRangeFlyweight<T>*>(p);
  std::string out = "{";
  for (u32 i = 0; i < d.count; ++i) out += (i ? ", " : "") + valueText(d.values[i]);
  if (d.codeA || d.codeB || d.codeC)
    out += "; " + std::to_string(d.codeA) + ", " + std::to_string(d.codeB) + ", " + std::to_string(d.codeC);
  return out + "}";
}

template <class T>
std::string continuousText(const void* p) {
  const auto& d = *static_cast<const nQVMEL200::tContinuousRangeFlyweight<T>*>(p);
  const std::string code = d.code ? "; " + std::to_string(d.code) : "";
  if constexpr (std::is_same_v<T, f64>)
    return "[" + boundText(d.minimum) + ", " + boundText(d.maximum) + code + "]";
  else
    return "[" + std::to_string(d.minimum) + ", " + std::to_string(d.maximum) + code + "]";
}

// The range an attribute holds (by the descriptor it names), in the data files' notation; "none"
// without one. The descriptor's kind shows by the generated array that holds it; a continuous
// double range outside them is a row's writable 6124 range.
inline std::string rangeText(const tAttributeBase& a, eClauseType type) {
  using namespace nQVTNR100;
  const void* p = nullptr;
  switch (type) {
    case eClauseType::i32: p = static_cast<const tAttribute<i32>&>(a).getFlyweight(); break;
    case eClauseType::u32: p = static_cast<const tAttribute<u32>&>(a).getFlyweight(); break;
    case eClauseType::u64: p = static_cast<const tAttribute<u64>&>(a).getFlyweight(); break;
    case eClauseType::f64: p = static_cast<const tAttribute<f64>&>(a).getFlyweight(); break;
    case eClauseType::wstring: p = static_cast<const tAttribute<nQVMEL200::tWideString>&>(a).getFlyweight(); break;
    case eClauseType::list: break;
  }
  if (!p) return "none";
  switch (type) {
    case eClauseType::i32: return discreteText<i32>(p);
    case eClauseType::u32: return holds(kDiscreteU32Ranges, kDiscreteU32RangeCount, p) ? discreteText<u32>(p) : continuousText<u32>(p);
    case eClauseType::u64: return continuousText<u64>(p);
    case eClauseType::f64: return holds(kDiscreteF64Ranges, kDiscreteF64RangeCount, p) ? discreteText<f64>(p) : continuousText<f64>(p);
    case eClauseType::wstring: return discreteText<const char16_t*>(p);
    case eClauseType::list: break;
  }
  return "none";
}
}  // namespace nTravex
