/*
 * Turns a record into a tuple of references to its fields, then walks that tuple both to fill a
 * record and to compare two of them. A field missing from fieldsOf is therefore neither given a
 * value nor compared. Scan entries go through the same functions, so a scan list is filled and
 * compared down to the values inside its entries. The primitive ID of the base part lies outside
 * the tuples, and fill and firstDifference handle it separately. A record's class must be
 * registered, as tRecordRegistrations does, for its clone to succeed.
 */
#pragma once
// The 18 settings records as a test table: each record's fields listed independently of its own
// field list, a filler that gives every field a distinct full-width value, field-by-field
// comparison, and helpers to serialise and to register the records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tRecordingObjectWriter.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/runtime/settingsRecordList.h"

namespace settingsTest {
using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using tEntry = tAIScanningFrontEndSettings::tChannelEntry;

// Left undefined for anything but a std::tuple, so a wrong list type fails to compile.
template <class L>
struct tGoogleTypes;
// Moves the tuple's types into ::testing::Types, the form in which GoogleTest takes the types of a
// typed suite.
template <class... R>
struct tGoogleTypes<std::tuple<R...>> {
  using type = ::testing::Types<R...>;
};
using tAllRecords = tGoogleTypes<tRecordList>::type;

// GoogleTest calls GetName for each type of a typed suite, so results show the class name instead
// of a bare number.
struct tRecordNames {
  template <class R>
  static std::string GetName(int) {
    return shortName<R>();
  }
};

// Every serialised field of each record (the DAC writer's valueCount is not serialised).
// clang-format off
inline auto fieldsOf(tEntry& e) {
  // The order inside a tie matters in two ways: it is the order in which fill draws values, and it
  // gives the index that firstDifference reports. Here channelValues is index 18.
  return std::tie(e.value1, e.value2, e.value3, e.range, e.value5, e.value6, e.value7, e.channelNumber, e.value9,
                  e.value10, e.value11, e.value12, e.value13, e.value14, e.value15, e.value16, e.value17, e.value18,
                  e.channelValues);
}
inline auto fieldsOf(tAIADCSettings& r) { return std::tie(r.identifier, r.values, r.trailingValue); }
inline auto fieldsOf(tAIScanningFrontEndSettings& r) {
  return std::tie(r.scanList, r.intervalNanoseconds, r.identifier, r.values, r.trailingValue);
}
inline auto fieldsOf(tAITimingControllerSettings& r) {
  // Two ties are joined and the indexes run on: the first holds 0 to 24, so value26 is index 25,
  // identifier 48 and values 49.
  return std::tuple_cat(
      std::tie(r.processID, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7, r.value8, r.value9, r.value10,
               r.value11, r.value12, r.value13, r.value14, r.value15, r.value16, r.value17, r.value18, r.value19,
               r.value20, r.value21, r.value22, r.value23, r.value24, r.value25),
      std::tie(r.value26, r.value27, r.value28, r.value29, r.value30, r.value31, r.value32, r.value33, r.value34,
               r.value35, r.value36, r.value37, r.value38, r.value39, r.value40, r.value41, r.value42, r.value43,
               r.value44, r.value45, r.value46, r.value47, r.value48, r.identifier, r.values, r.value51, r.value52));
}
inline auto fieldsOf(tAISubsystemSettings& r) { return std::tie(r.identifier, r.value2); }
inline auto fieldsOf(tAIDeviceFIFOSettings& r) {
  return std::tie(r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7, r.identifier);
}
inline auto fieldsOf(tAIDMATapSettings& r) {
  return std::tie(r.identifier, r.runtimeDeviceFIFOPrimitiveID, r.runtimeDMATapPrimitiveID,
                  r.runtimeDMATransferCoordinatorPrimitiveID, r.value5, r.value6, r.secondIdentifier, r.value8,
                  r.value9);
}
inline auto fieldsOf(tAIImmediateTapSettings& r) {
  return std::tie(r.processID, r.convertBeforeRead, r.keepUpCheck, r.keepUpGrace, r.keepUpReportKind,
                  r.drainToNewest, r.waiterKind, r.timeout, r.timeoutUnit, r.value10, r.value11, r.value12,
                  r.value13, r.value14, r.value15, r.value16, r.sampleInterval, r.value21, r.value22, r.value23,
                  r.value24, r.identifier);
}
inline auto fieldsOf(tAIInterruptTapSettings& r) {
  return std::tie(r.runtimeBufferStreamKernelModePrimitiveID, r.runtimeDeviceFIFOPrimitiveID, r.identifier);
}
inline auto fieldsOf(tAIWFNSCSettings& r) {
  return std::tie(r.value1, r.waitCode, r.value3, r.value4, r.value5, r.identifier);
}
inline auto fieldsOf(tAOMemoryMappedSettings& r) { return std::tie(r.dacNumber, r.value2, r.value3, r.identifier); }
inline auto fieldsOf(tAODACSettings& r) {
  return std::tie(r.dacNumber, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7, r.identifier);
}
inline auto fieldsOf(tAODACWriterSettings& r) {
  return std::tie(r.value1, r.value2, r.value3, r.value4, r.values, r.identifier);
}
inline auto fieldsOf(tAOFIFOSettings& r) {
  return std::tie(r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7, r.value8, r.value9,
                  r.runtimeBufferStreamKernelModePrimitiveID, r.value11, r.dacNumbers, r.identifier);
}
inline auto fieldsOf(tAOGroundRefSettings& r) { return std::tie(r.identifier, r.groundReference); }
inline auto fieldsOf(tAOTimingSettings& r) {
  return std::tie(r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7, r.value8, r.value9,
                  r.value10, r.value11, r.value12, r.value13, r.value14, r.value15, r.value16, r.value17, r.value18,
                  r.value19, r.value20, r.value21, r.value22, r.value23, r.value24, r.value25, r.value26, r.value27,
                  r.value28, r.identifier);
}
inline auto fieldsOf(tAnalogTriggerSettings& r) {
  return std::tie(r.sourceCode, r.conditionCode, r.firstCode, r.secondCode, r.acFlag, r.channelSelector, r.value7,
                  r.identifier);
}
inline auto fieldsOf(tTarnSeriesEEPROMSettings& r) { return std::tie(r.mode, r.identifier); }
inline auto fieldsOf(tDacBagSettings& r) { return std::tie(r.value1, r.identifier); }
// clang-format on
template <class R>
auto fieldsOf(const R& r) {
  // Lets the overloads above serve const records too. The references that come back are writable,
  // so callers with a const record must only read through them. A type without its own overload
  // finds just this template again and fails to compile.
  return fieldsOf(const_cast<R&>(r));
}

// Distinct values that use the whole width and the sign of each kind.
class tFiller {
 public:
  explicit tFiller(u32 seed) : seed_(seed) {}
  // The high bits stay set, so a value cut to 16 bits or read as signed shows up. The first draw
  // of seed 1 is 4097, which gives 0xF0001001.
  void operator()(u32& v) { v = 0xF0000000u + next(); }
  // The sum stays below 0x80000000 for small seeds, so it fits an i32 before it is negated.
  void operator()(i32& v) { v = -static_cast<i32>(0x40000000u + next()); }
  // The remainder is at most 0x7FFE, so results run from 0x8000 to 0xFFFE and the top bit is
  // always set. A draw of 4097 gives 0x9001.
  void operator()(u16& v) { v = static_cast<u16>(0x8000u + next() % 0x7FFF); }
  // The magnitude runs from 0x4000 to 0x7FFE, so the negated value always fits an i16.
  void operator()(i16& v) { v = static_cast<i16>(-static_cast<i32>(0x4000u + next() % 0x3FFF)); }
  // The upper and lower words come from separate draws, so exchanged halves are noticed.
  void operator()(u64& v) { v = 0xF000000000000000ull + (static_cast<u64>(next()) << 32) + next(); }
  void operator()(tTime64x64& t) {
    (*this)(t.low);
    (*this)(t.high);
  }
  void operator()(tExactValue& v) {
    (*this)(v.mantissa);
    (*this)(v.exponent);
    (*this)(v.unit);
  }
  void operator()(tExactInterval& v) {
    (*this)(v.low);
    (*this)(v.high);
  }
  // A kind name too long to be kept inline, so that copying it allocates.
  void operator()(nQVMRL100::tGeneralIdentifier& id) {
    tStatus2 st;
    const u32 n = next();
    // The draw goes into the first word, the second word and the last byte, so identifiers from
    // different draws differ in several places of the GUID.
    nQVORB100::tGUID g{0xA0000000u + n, static_cast<u16>(n), 0xB00B, {1, 2, 3, 4, 5, 6, 7, static_cast<u8>(n)}};
    const std::string name = "AIImmediateDMATap#" + std::to_string(n);
    id = nQVMRL100::tGeneralIdentifier(g, name.c_str(), 0x80000000u + n, st);
  }
  // Lists grow with the seed, so that a later seed overwrites a shorter list.
  void operator()(nQVPAL100::tVector<u32>& v) {
    // Cleared first, so a refill replaces the old values. Seed 1 gives 3 values and seed 2 gives
    // 4.
    v.clear();
    for (u32 i = 0; i < seed_ + 2; ++i) v.push_back(0xE0000000u + next());
  }
  // Entries are owned by the record: allocated on the platform allocator.
  void operator()(nQVPAL100::tVector<tEntry*>& list) {
    // Entries are added to those already in the list. On an empty list, seed 1 gives 2 entries and
    // seed 2 gives 3.
    for (u32 i = 0; i < seed_ + 1; ++i) {
      void* mem = nQVPAL100::memAllocate(sizeof(tEntry), nullptr);
      // Placement new is needed because memAllocate returns raw memory, and the entry has a list
      // member that must be constructed before it is filled.
      tEntry* e = ::new (mem) tEntry;
      // The entry's fields use this same filler and its running count, so two entries of one
      // record get different values.
      std::apply([this](auto&... f) { ((*this)(f), ...); }, fieldsOf(*e));
      list.push_back(e);
    }
  }

 private:
  // Seeds are 4096 apart: seed 1 starts at 4097 and seed 2 at 8193. Values of neighbouring seeds
  // stay distinct as long as one filler makes no more than 4096 draws.
  u32 next() { return seed_ * 4096 + ++n_; }
  u32 seed_;
  u32 n_ = 0;
};

// The result depends on the seed alone when the record starts out empty, so tests can build the
// expected record again instead of keeping a copy.
template <class R>
void fill(R& record, u32 seed) {
  tFiller f(seed);
  std::apply([&f](auto&... field) { (f(field), ...); }, fieldsOf(record));
  tStatus2 st;
  // The primitive ID is set through its setter because no fieldsOf tuple contains it. Seed 1 gives
  // 0x70000001.
  record.setRuntimePrimitiveID(0x70000000u + seed, st);
}

// Used for field types that have no overload below, such as numbers, identifiers and u32 lists;
// the non-template overloads win where they match.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}
inline bool same(const tExactValue& a, const tExactValue& b) {
  return a.mantissa == b.mantissa && a.exponent == b.exponent && a.unit == b.unit;
}
inline bool same(const tExactInterval& a, const tExactInterval& b) { return same(a.low, b.low) && same(a.high, b.high); }
inline bool same(const tTime64x64& a, const tTime64x64& b) { return a.low == b.low && a.high == b.high; }
// Declared ahead because comparing entry lists needs firstDifference, which in turn reaches same()
// again for its fields.
template <class R>
int firstDifference(const R& a, const R& b);
// Compares entries by content. The general template would compare the pointers, and a correct copy
// that owns its own entries would then count as different.
inline bool same(const nQVPAL100::tVector<tEntry*>& a, const nQVPAL100::tVector<tEntry*>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (firstDifference(*a[i], *b[i]) >= 0) return false;
  return true;
}

template <class A, std::size_t... I>
int firstDifferentField(const A& fa, const A& fb, std::index_sequence<I...>) {
  // The fold visits the indexes in ascending order. Once differs is set, the first condition skips
  // further comparisons, so the lowest differing index is kept.
  int differs = -1;
  ((differs < 0 && !same(std::get<I>(fa), std::get<I>(fb)) ? differs = static_cast<int>(I) : 0), ...);
  return differs;
}

// Index of the first field that differs (the base part counts as the last one), or -1.
template <class R>
int firstDifference(const R& a, const R& b) {
  const auto fa = fieldsOf(a);
  constexpr std::size_t n = std::tuple_size_v<std::remove_const_t<decltype(fa)>>;
  int differs = firstDifferentField(fa, fieldsOf(b), std::make_index_sequence<n>());
  // A scan entry is compared by its fields alone. With if constexpr the primitive ID call is not
  // even compiled for it.
  if constexpr (!std::is_same_v<R, tEntry>) {
    tStatus2 st;
    // Looked at only when the fields agree. tAOGroundRefSettings has two fields, so a difference
    // in its primitive ID alone gives 2.
    if (differs < 0 && a.getRuntimePrimitiveID(st) != b.getRuntimePrimitiveID(st)) differs = static_cast<int>(n);
  }
  return differs;
}

template <class R>
std::vector<u8> bytesOf(const R& record) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  record.writeExternal(w, st);
  // The status starts fresh, so even a warning from the write fails the test. The bytes are still
  // returned.
  EXPECT_EQ(st.getCode(), 0);
  // Copied out because the writer and its buffer end with this function.
  return {w.data(), w.data() + w.size()};
}

// Registers the settings records as start-up would, for one test.
class tRecordRegistrations {
 public:
  tRecordRegistrations() {
    // Goes up the table here and down it in the destructor, so classes are withdrawn in the
    // reverse of their registration order.
    for (u32 i = 0; i < kRegisteredClassCount; ++i)
      if (isRecord(i)) registerClassAt(i);
  }
  ~tRecordRegistrations() {
    // The test and the decrement are one step, so the unsigned index reaches 0 without wrapping
    // inside the loop.
    for (u32 i = kRegisteredClassCount; i-- > 0;)
      if (isRecord(i)) withdrawClassAt(i);
  }
  // An unknown name gives kRegisteredClassCount, one past the last valid index.
  static u32 indexOf(const char* name) {
    for (u32 i = 0; i < kRegisteredClassCount; ++i)
      if (std::strcmp(kRegisteredClassNames[i].name, name) == 0) return i;
    return kRegisteredClassCount;
  }

 private:
  // Goes by the ending of the name, so any class in the table whose name ends this way is taken,
  // whether or not tRecordList has it. The bare word alone is too short to match.
  static bool isRecord(u32 i) {
    const std::string n(kRegisteredClassNames[i].name);
    return n.size() > 8 && n.compare(n.size() - 8, 8, "Settings") == 0;
  }
};
}  // namespace settingsTest
