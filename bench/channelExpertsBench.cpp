// The attribute map's lookup through a perfect hash of 51 IDs against a linear search of the same
// IDs, and a value scaled through a chain of three stages against the three stages called directly.
#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <vector>

#include "bench/ratio.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tScalingChannelExpert.h"

namespace {
constexpr u32 kIDCount = 51;
constexpr u32 kTableSize = 128;

std::array<u32, kIDCount> makeIDs() {
  std::array<u32, kIDCount> ids{};
  for (u32 i = 0; i < kIDCount; ++i) ids[i] = 4000 + i * 211 + (i * i) % 37;
  return ids;
}
const std::array<u32, kIDCount> kIDs = makeIDs();

// A perfect hash over a byte table, confirmed against the key array.
class tPerfectHash : public nQVTNX100::iAttributeHash {
 public:
  tPerfectHash() {
    for (multiplier_ = 1;; multiplier_ += 2) {
      table_.fill(0);
      bool clash = false;
      for (u32 i = 0; i < kIDCount && !clash; ++i) {
        u8& slot = table_[bucket(kIDs[i])];
        clash = slot != 0;
        slot = static_cast<u8>(i + 1);
      }
      if (!clash) return;
    }
  }
  u32 count() const override { return kIDCount; }
  u32 indexOf(u32 id) const override {
    const u32 entry = table_[bucket(id)];
    return entry && kIDs[entry - 1] == id ? entry - 1 : kNotInSet;
  }
  const u32* begin() const override { return kIDs.data(); }
  const u32* end() const override { return kIDs.data() + kIDCount; }

 private:
  u32 bucket(u32 id) const { return (id * multiplier_) >> 25; }
  u32 multiplier_ = 1;
  std::array<u8, kTableSize> table_{};
};

struct tAttributes {
  std::deque<nQVMEL200::tAttribute<f64>> objects;
  tAttributes() {
    for (u32 id : kIDs) objects.emplace_back(id);
  }
};

void mapLookup(benchmark::State& state) {
  static const tPerfectHash hash;
  tAttributes attributes;
  nQVTNX100::tMFXAttributeMap map;
  nQVMDBG100::tStatus2 status;
  map.wire(nullptr, &hash, status);
  for (auto& a : attributes.objects) map.addAttribute(a, status);
  if (status.isFatal()) state.SkipWithError("map not filled");
  for (auto _ : state)
    for (u32 id : kIDs) benchmark::DoNotOptimize(map.getAttribute(id, status));
  state.counters["items"] = kIDCount;
}

void linearLookup(benchmark::State& state) {
  tAttributes attributes;
  struct tEntry {
    u32 id;
    nQVMEL200::iAttribute* attribute;
  };
  std::vector<tEntry> entries;
  for (auto& a : attributes.objects) entries.push_back({a.getID(), &a});
  nQVMDBG100::tStatus2 status;
  for (auto _ : state) {
    for (u32 id : kIDs) {
      nQVMEL200::iAttribute* found = nullptr;
      for (const tEntry& e : entries)
        if (e.id == id) {
          found = e.attribute;
          break;
        }
      benchmark::DoNotOptimize(found);
    }
  }
  state.counters["items"] = kIDCount;
}

// A stage that scales by a factor and adds an offset.
class tLinearStage : public nQVTNX100::tScalingChannelExpert {
 public:
  tLinearStage(f64 factor, f64 offset, nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status)
      : tScalingChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"ai0"), nullptr, next, status),
        factor_(factor), offset_(offset) {}
  f64 scaleValue(f64 value, u32, u32, u32*, nQVMDBG100::tStatus2&) override { return value * factor_ + offset_; }
  f64 unscaleValue(f64 value, u32, u32, u32*, nQVMDBG100::tStatus2&) override { return (value - offset_) / factor_; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}

 private:
  f64 factor_, offset_;
};

struct tChain {
  nQVMDBG100::tStatus2 status;
  tLinearStage c{1.0, 10.0, nullptr, status};
  tLinearStage b{2.0, 0.0, &c, status};
  tLinearStage a{1.0, 1.0, &b, status};
  tChain() {
    b.setParentExpert(&a);
    c.setParentExpert(&b);
  }
};

void chainScale(benchmark::State& state) {
  tChain chain;
  f64 v = 5.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(chain.c.scale(v, 0, 0, 0, nullptr, chain.status));
  }
  state.counters["items"] = 1;
}

void directStages(benchmark::State& state) {
  tChain chain;
  nQVTNX100::tChannelExpertScaler* stages[] = {&chain.c, &chain.b, &chain.a};
  f64 v = 5.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    f64 x = v;
    for (nQVTNX100::tChannelExpertScaler* s : stages) x = s->scaleValue(x, 0, 0, nullptr, chain.status);
    benchmark::DoNotOptimize(x);
  }
  state.counters["items"] = 1;
}
}  // namespace

BENCHMARK(mapLookup);
BENCHMARK(linearLookup);
BENCHMARK(chainScale);
BENCHMARK(directStages);

static const nBench::tRatio kMapRatio("attribute map lookup, 51 IDs, to a linear search", "mapLookup", "linearLookup");
static const nBench::tRatio kScaleRatio("scale through three stages to three direct stage calls", "chainScale",
                                        "directStages");
