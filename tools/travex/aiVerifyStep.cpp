// travex demo, step ai-verify: a finite buffered task Dev1/ai0 to ai2 at 1 kHz, 100 samples per
// channel, built through the framework's task layer on the demo board and verified: what the
// experts chose, the records they published and the control operations of each phase.
#include <string>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr u32 kChannels = 3;
constexpr f64 kRate = 1000.0;
constexpr u64 kSamples = 100;
}  // namespace

bool stepAIVerify(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  tAIVerifyRoad road(ctx.model());
  if (!road.ready()) {
    text = road.failure();
    return false;
  }
  nQVMDBG100::tStatus2 status;
  road.addChannels(kChannels, status);
  road.sampleClock(kRate, nAIAttributes::kFinite, kSamples, status);
  road.task().verify(status);
  if (status.isFatal()) {
    text = ctx.model() + ": " + statusText(status);
    return false;
  }
  text = ctx.model() + ": " + road.channelRange(kChannels) + " at 1 kHz, 100 samples, " + road.summary();
  return true;
}
}  // namespace nTravex
