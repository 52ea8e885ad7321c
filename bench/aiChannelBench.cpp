// The AI channel expert's attribute lookup over its 51 IDs against indexing an array of the same
// attribute pointers, and its code-to-volts conversion against gain x v + offset written inline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace {
// Times two pairs of benchmarks, each a library call beside its bare equivalent, on one PCI-7566T
// channel expert. The four functions get that expert from channel(), so its setup stays out of
// their timed loops. The constructor must finish a scan entry build before anything is measured,
// because that pass leaves the attributes verified. The objects at the end pair the results up by
// benchmark name.
struct tOwner : nQVMEL200::iAttributeOwner {
  bool areValuesFrozen(const nQVMEL200::tAttributeBase&, nQVMDBG100::tStatus2&) override { return false; }
};

struct tChannelOfBoard {
  tChannelOfBoard() {
    // Builds a hash only where the lookup returns null, so a table that already exists in the
    // process is kept. Table 0 is read again below for the IDs.
    for (u32 i = 0; i < 3; ++i)
      if (!nQVTNX100::attributeHash(i)) nQVTNX100::constructAttributeHash(i);
    const nQVTNR100::tBoardDescriptor* board = nullptr;
    // The loop has no break, so the last entry with this model name wins; with no match the board
    // stays null.
    for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
      if (std::strcmp(b->modelName, "PCI-7566T") == 0) board = b;
    configuration.addPhysicalChannelName(u"ai0", status);
    configuration.setEndpoint(u"Dev1", status);
    expert = std::make_unique<nQVTNX100::tAIChannelExpert>(&owner, nullptr, nullptr, nullptr,
                                                           nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"),
                                                           configuration, board, &retriever, 0, &device, status);
    // A verification pass marks the attributes verified, so nothing is computed again.
    u32 first = 1;
    u32 flags[10] = {};
    nQVTVXS100::tCaseInsensitiveBasicString frontEnd;
    const nQVTNX100::tExcitationRecord* excitation = nullptr;
    // The record holds addresses of this constructor's locals, so it is good only until the
    // constructor returns.
    const nQVTNX100::tSharedChannelSettings shared{&first, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4],
                                                   &flags[5], &flags[6], &flags[7], &flags[8], &flags[9], &frontEnd,
                                                   &excitation};
    nQVTNX100::tAIChannelScanDescription entry{};
    expert->buildScanEntry(&entry, shared, nullptr, nullptr, nullptr, nullptr, nullptr, status);
    // Both lookup benchmarks walk the IDs in the order this table yields them.
    const nQVTNX100::iAttributeHash* hash = nQVTNX100::attributeHash(0);
    ids.assign(hash->begin(), hash->end());
  }
  nQVMDBG100::tStatus2 status;
  tOwner owner;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nQVTNX100::tDummyAICalibrationDataRetriever retriever;
  nQVTVXS100::tCaseInsensitiveBasicString device{u"Dev1"};
  // Declared after owner, retriever and device, whose addresses it is given, so it is built after
  // them and destroyed before them.
  std::unique_ptr<nQVTNX100::tAIChannelExpert> expert;
  std::vector<u32> ids;
};

tChannelOfBoard& channel() { return nBench::kept<tChannelOfBoard>(); }

void channelLookup(benchmark::State& state) {
  tChannelOfBoard& c = channel();
  nQVMDBG100::tStatus2 status;
  for (auto _ : state)
    for (u32 id : c.ids) benchmark::DoNotOptimize(c.expert->getAttribute(id, status));
  // One iteration looks up the whole list, so its time covers this many lookups.
  state.counters["items"] = f64(c.ids.size());
}

void arrayIndex(benchmark::State& state) {
  tChannelOfBoard& c = channel();
  nQVMDBG100::tStatus2 status;
  std::vector<nQVMEL200::iAttribute*> attributes;
  // The pointers are fetched before the timed loop, which leaves only the indexing to measure.
  for (u32 id : c.ids) attributes.push_back(c.expert->attributeMap().getAttribute(id, status));
  for (auto _ : state)
    for (u32 i = 0; i < attributes.size(); ++i) {
      // Makes the compiler treat the index as changed, so each element has to be loaded by its
      // index.
      benchmark::DoNotOptimize(i);
      benchmark::DoNotOptimize(attributes[i]);
    }
  state.counters["items"] = f64(attributes.size());
}

void channelScale(benchmark::State& state) {
  tChannelOfBoard& c = channel();
  nQVMDBG100::tStatus2 status;
  f64 code = 1234.0;
  // An untimed first call keeps any one-time work out of the loop.
  c.expert->scaleValue(code, 0, 1, nullptr, status);
  for (auto _ : state) {
    // Hides the constant input, so the conversion can't be folded or moved out of the loop.
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(c.expert->scaleValue(code, 0, 1, nullptr, status));
  }
  state.counters["items"] = 1;
}

void inlineScale(benchmark::State& state) {
  tChannelOfBoard& c = channel();
  // Gain and offset are read once here, leaving one multiply and one add per iteration.
  const f64 gain = c.expert->interval().getCodeWidth();
  const f64 offset = c.expert->interval().getCodeOffset();
  f64 code = 1234.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(gain * code + offset);
  }
  state.counters["items"] = 1;
}
}  // namespace

BENCHMARK(channelLookup);
BENCHMARK(arrayIndex);
BENCHMARK(channelScale);
BENCHMARK(inlineScale);

// The strings must match the registered function names.
static const nBench::tRatio kLookupRatio("AI channel lookup, 51 IDs, to indexing an array", "channelLookup",
                                         "arrayIndex");
// The limit is a ratio: if the inline form took 2 ns, scaleValue could take up to 20 ns.
static const nBench::tGoal kChannelScale("AI channel scaleValue of a verified channel, time over gain x v + offset inline",
                                          nBench::eBound::kAtMost, 10, [](const nBench::tResults& r) {
                                            return r.timeRatio("channelScale", "inlineScale");
                                          });
