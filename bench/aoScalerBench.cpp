// The AO channel's scaler stage on a verified channel that nothing changed since (each scale finds
// no attribute changed since a verify and takes the code width it kept) against a plain multiply by
// the same factor, paired in one benchmark over batches of scales; both sides give the same values.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/pairedTiming.h"
#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "framework/mrl/iRuntime.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/module/startupTable.h"

namespace {
constexpr u32 kScalesPerBatch = 1000;

const nQVTNR100::tBoardDescriptor* boardNamed(const char* model) {
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
    if (std::strcmp(b->modelName, model) == 0) return b;
  return nullptr;
}

// A task's runtime and one verified AO channel of the catalogue's PCI-7566T.
struct tVerifiedChannel {
  tVerifiedChannel() {
    nBench::releaseKept();  // its start-up and teardown are the process's
    nQVTNR100::runStartup();
    runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
    if (!runtime) return;
    manager = std::make_unique<nQVMRU220::tPrimitiveSettingsManager>(*runtime);
    const nQVTVXS100::tCaseInsensitiveBasicString name(u"Dev1/ao0");
    expert = std::make_unique<nQVTNX100::tAOChannelExpert>(manager.get(), boardNamed("PCI-7566T"),
                                                           nQVORB100::tGUID{}, nullptr, nullptr, name, 0, &retriever,
                                                           nullptr, 0, status);
    manager->setChannelExpert(name, expert.get(), status);
    expert->verify(status);
  }
  ~tVerifiedChannel() {
    nQVMDBG100::tStatus2 dropped;
    if (manager && expert) manager->setChannelExpert(expert->getName(), nullptr, dropped);
    expert.reset();
    manager.reset();
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
    nQVTNR100::runTeardown();
  }
  nQVMDBG100::tStatus2 status;
  nQVMRL110::iRuntime* runtime = nullptr;
  std::unique_ptr<nQVMRU220::tPrimitiveSettingsManager> manager;
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  std::unique_ptr<nQVTNX100::tAOChannelExpert> expert;
};

void scaleAgainstMultiply(benchmark::State& state) {
  tVerifiedChannel channel;
  if (channel.status.isFatal() || !channel.expert) {
    state.SkipWithError("channel not verified");
    return;
  }
  nQVMEL200::iChannelExpertScaler& scaler = *channel.expert;
  nQVMDBG100::tStatus2 status;
  const f64 factor = scaler.scale(1.0, 0, 0, 0, nullptr, status);
  f64 code = 1000.0;
  nBench::tPairedTiming timing;
  timing.run(
      state,
      [&] {
        return nBench::timed([&] {
          for (u32 i = 0; i < kScalesPerBatch; ++i) {
            benchmark::DoNotOptimize(code);
            benchmark::DoNotOptimize(scaler.scale(code, 0, 0, 0, nullptr, status));
          }
        });
      },
      [&] {
        return nBench::timed([&] {
          for (u32 i = 0; i < kScalesPerBatch; ++i) {
            benchmark::DoNotOptimize(code);
            benchmark::DoNotOptimize(code * factor);
          }
        });
      });
  const bool agree = scaler.scale(code, 0, 0, 0, nullptr, status) == code * factor;
  if (status.isFatal() || !agree) state.SkipWithError("scale failed or disagreed with the multiply");
  timing.report(state, kScalesPerBatch, false);
}

const nBench::tGoal kScaler("AO channel scale of an unchanged verified channel, time over a plain multiply",
                            nBench::eBound::kAtMost, 10,
                            [](const nBench::tResults& r) { return r.counter("scaleAgainstMultiply", "ratio"); });
}  // namespace

BENCHMARK(scaleAgainstMultiply)->UseManualTime();
