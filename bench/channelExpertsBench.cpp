// The attribute map's lookup through the library's hash of the AI channel expert's 51 IDs against
// a linear search of the same IDs over the same attribute objects, and a value scaled through a chain of three stages against the three stages called directly.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "bench/ratio.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tScalingChannelExpert.h"

namespace {
// The library's own hash of the AI channel expert's 51 IDs, as start-up builds it.
const nQVTNX100::iAttributeHash& channelHash() {
  // Built only if nothing has built it yet; later calls find it and return the same hash.
  if (!nQVTNX100::attributeHash(0)) nQVTNX100::constructAttributeHash(0);
  return *nQVTNX100::attributeHash(0);
}
const std::vector<u32>& channelIDs() {
  // Copied once, in the hash's own iteration order. Both lookups walk this list, so they ask for
  // the same IDs in the same order.
  static const std::vector<u32> ids(channelHash().begin(), channelHash().end());
  return ids;
}

struct tAttributes {
  // A deque, because emplace_back at its end leaves the existing elements where they are. The map
  // and the linear entries are given these objects by reference or address, so they must not move.
  std::deque<nQVMEL200::tAttribute<f64>> objects;
  tAttributes() {
    for (u32 id : channelIDs()) objects.emplace_back(id);
  }
};

// Each lookup must find the attribute of its ID, checked before and after the timed loop.
void mapLookup(benchmark::State& state) {
  const std::vector<u32>& ids = channelIDs();
  tAttributes attributes;
  nQVTNX100::tMFXAttributeMap map;
  nQVMDBG100::tStatus2 status;
  // The map gets its hash before any attribute is added. The attributes carry exactly the IDs of
  // that hash, so none of them is foreign to it.
  map.wire(nullptr, &channelHash(), status);
  for (auto& a : attributes.objects) map.addAttribute(a, status);
  // Compares the ID of the attribute found, not just that something was found, so a slot holding
  // the wrong attribute fails too. The status must be exactly zero, which also rules out warnings.
  auto findsEach = [&] {
    for (u32 id : ids) {
      nQVMEL200::iAttribute* found = map.getAttribute(id, status);
      if (!found || found->getID() != id) return false;
    }
    return status.getCode() == 0;
  };
  if (status.isFatal() || !findsEach()) return state.SkipWithError("map not filled");
  // One iteration looks up every ID once, so its time is that of 51 lookups; the items counter
  // below carries that number.
  for (auto _ : state)
    for (u32 id : ids) benchmark::DoNotOptimize(map.getAttribute(id, status));
  if (!findsEach()) state.SkipWithError("a lookup missed its attribute");
  state.counters["items"] = static_cast<double>(ids.size());
}

void linearLookup(benchmark::State& state) {
  const std::vector<u32>& ids = channelIDs();
  tAttributes attributes;
  struct tEntry {
    u32 id;
    nQVMEL200::iAttribute* attribute;
  };
  std::vector<tEntry> entries;
  // The entries stand in the same order as the IDs asked for, so the first ID takes 1 comparison
  // and the last 51. A pass makes 51 * 52 / 2 = 1326 comparisons, or 26 a lookup on average.
  for (auto& a : attributes.objects) entries.push_back({a.getID(), &a});
  nQVMDBG100::tStatus2 status;
  for (auto _ : state) {
    for (u32 id : ids) {
      nQVMEL200::iAttribute* found = nullptr;
      for (const tEntry& e : entries)
        if (e.id == id) {
          found = e.attribute;
          break;
        }
      benchmark::DoNotOptimize(found);
    }
  }
  state.counters["items"] = static_cast<double>(ids.size());
}

// A stage that scales by a factor and adds an offset.
class tLinearStage : public nQVTNX100::tScalingChannelExpert {
 public:
  tLinearStage(f64 factor, f64 offset, nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status)
      : tScalingChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"ai0"), nullptr, next, status),
        factor_(factor), offset_(offset) {}
  f64 scaleValue(f64 value, u32, u32, u32*, nQVMDBG100::tStatus2&) override { return value * factor_ + offset_; }
  // The inverse of scaleValue: the offset comes off before the division. The factor must not be
  // zero; with factor 2 and offset 0, 15 scales to 30 and 30 unscales to 15.
  f64 unscaleValue(f64 value, u32, u32, u32*, nQVMDBG100::tStatus2&) override { return (value - offset_) / factor_; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}

 private:
  f64 factor_, offset_;
};

struct tChain {
  nQVMDBG100::tStatus2 status;
  // The order of these members matters: status comes first because each stage's constructor takes
  // it, and c precedes b and b precedes a because each is handed the address of the one before.
  tLinearStage c{1.0, 10.0, nullptr, status};
  tLinearStage b{2.0, 0.0, &c, status};
  tLinearStage a{1.0, 1.0, &b, status};
  tChain() {
    // The constructors link only from a down to c. These calls add the links back up, which a
    // scale started at c needs to reach b and then a.
    b.setParentExpert(&a);
    c.setParentExpert(&b);
  }
};

void chainScale(benchmark::State& state) {
  tChain chain;
  f64 v = 5.0;
  for (auto _ : state) {
    // Makes the compiler treat v as changed on each pass, so that it cannot work the result out
    // once and reuse it.
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(chain.c.scale(v, 0, 0, 0, nullptr, chain.status));
  }
  state.counters["items"] = 1;
}

void directStages(benchmark::State& state) {
  tChain chain;
  // Innermost stage first, the order in which the chain scales. For 5, c gives 5 * 1 + 10 = 15, b
  // gives 15 * 2 = 30 and a gives 30 + 1 = 31; the reverse order would give 22.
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
