// A capability initializer against writing the same defaults straight into the same attributes:
// the AI timing slot of row 5 (KLT-7610T, 81 clauses), per clause.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/ratio.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace {
using nQVTNR100::eClauseType;
using nTravex::tCapabilityAttributes;

// Both benchmarks build their attributes from this slot and index them by clause number, so it has
// to be the slot that aiTimingRanges fills; another index here would pair the initializer with the
// wrong attributes.
const nQVTNR100::tSlotClauses& kSlot = nQVTNR100::nCapabilityClauses::kBoardSlotClauses[1];
// The table is indexed from zero, so row 5 is index 4.
constexpr u32 kRow = 4;

void aiTimingRanges(benchmark::State& state) {
  tCapabilityAttributes attributes(kSlot);
  for (auto _ : state) {
    // A new status for each pass keeps an error of one pass out of the next. directDefaults does
    // the same inside its loop, so both sides pay for it.
    nQVMDBG100::tStatus2 status;
    nQVTNR100::kBoardRangeInitializerTable[kRow].aiTimingRanges(&attributes, status);
    benchmark::DoNotOptimize(status.getCode());
  }
  state.counters["items"] = kSlot.count;
  state.SetItemsProcessed(state.iterations() * kSlot.count);
}

template <class T>
struct tWrites {
  // Holds pointers into the tCapabilityAttributes given to add, which must outlive this list.
  // Keeping one list per value type leaves no switch on the type inside the timed loop.
  std::vector<std::pair<nTravex::tAttribute<T>*, T>> writes;
  void add(const tCapabilityAttributes& a, u32 i) {
    auto& attribute = a.typed<T>(i);
    // The value is copied here, before timing, so run only writes and never reads a default back.
    writes.emplace_back(&attribute, attribute.getDefaultValue());
  }
  void run(nQVMDBG100::tStatus2& status) {
    for (auto& [attribute, value] : writes) attribute->setDefaultValue(value, status);
  }
};

void directDefaults(benchmark::State& state) {
  tCapabilityAttributes attributes(kSlot);
  nQVMDBG100::tStatus2 status;
  // Runs once untimed, and before the lists are filled, because add reads the defaults that this
  // call sets.
  nQVTNR100::kBoardRangeInitializerTable[kRow].aiTimingRanges(&attributes, status);
  tWrites<i32> i32s;
  tWrites<u32> u32s;
  tWrites<u64> u64s;
  tWrites<f64> f64s;
  tWrites<nQVMEL200::tWideString> strings;
  tWrites<nQVMEL200::tWideStringList> lists;
  // Sorts the clauses by value type; the timed writes therefore go type by type and not in clause
  // order, but still one write for each clause listed.
  for (u32 i = 0; i < kSlot.count; ++i) {
    switch (kSlot.types[i]) {
      case eClauseType::i32: i32s.add(attributes, i); break;
      case eClauseType::u32: u32s.add(attributes, i); break;
      case eClauseType::u64: u64s.add(attributes, i); break;
      case eClauseType::f64: f64s.add(attributes, i); break;
      case eClauseType::wstring: strings.add(attributes, i); break;
      case eClauseType::list: lists.add(attributes, i); break;
    }
  }
  for (auto _ : state) {
    nQVMDBG100::tStatus2 s;
    i32s.run(s);
    u32s.run(s);
    u64s.run(s);
    f64s.run(s);
    strings.run(s);
    lists.run(s);
    benchmark::DoNotOptimize(s.getCode());
  }
  state.counters["items"] = kSlot.count;
  state.SetItemsProcessed(state.iterations() * kSlot.count);
}
}  // namespace

BENCHMARK(aiTimingRanges);
BENCHMARK(directDefaults);

static const nBench::tRatio kCapabilities("AI timing initializer of row 5, per clause, to direct defaults",
                                          "aiTimingRanges", "directDefaults");
