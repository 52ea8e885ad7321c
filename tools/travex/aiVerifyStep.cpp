// travex demo, step ai-verify: a finite buffered task Dev1/ai0 to ai2 at 1 kHz, 100 samples per
// channel, built through the framework's task layer on the demo board and verified: what the
// experts chose, the records they published and the control operations of each phase.
#include <cmath>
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
constexpr f64 kTimebaseHertz = 20e6;

// What of the figures the verification settled does not follow from what the task asked: the
// rate and samples set, each divisor of the timebase giving its rate (to a tick), a scan converted
// within a sample period, and a front-end entry on each channel's own input and range. Empty when
// all hold.
std::string settledWrong(tAIVerifyRoad& road) {
  using namespace nAIAttributes;
  const auto number = [](f64 v) { return std::to_string(v); };
  const f64 rate = road.timing<f64>(kSampleRate);
  const u32 sampleDivisor = road.timing<u32>(kSampleDivisor);
  const f64 convertRate = road.timing<f64>(kConvertRate);
  const u32 convertDivisor = road.timing<u32>(kConvertDivisor);
  if (rate != kRate) return "the sample rate is " + number(rate) + " Hz, not the 1000 Hz set";
  if (road.timing<u64>(kSamplesPerChannel) != kSamples || road.device<u64>(kBufferSize) < kSamples)
    return "the task holds fewer than the 100 samples per channel set";
  if (std::fabs(rate * sampleDivisor - kTimebaseHertz) > rate)
    return "sample divisor " + std::to_string(sampleDivisor) + " does not give " + number(rate) + " Hz";
  if (!convertDivisor || std::fabs(convertRate * convertDivisor - kTimebaseHertz) > convertRate)
    return "convert divisor " + std::to_string(convertDivisor) + " does not give " + number(convertRate) + " Hz";
  if (convertRate < rate * kChannels) return "the convert rate " + number(convertRate) + " Hz is below a scan a sample";
  const nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEnd = road.scanningFrontEnd();
  if (!frontEnd || frontEnd->getEntryCount() < kChannels) return "the scanning front end holds no entry a channel";
  for (u32 i = 0; i < kChannels; ++i) {
    const auto& e = frontEnd->getEntry(i);
    if (e.positive != i || e.low != road.channel<f64>(i, kRangeLow) || e.high != road.channel<f64>(i, kRangeHigh))
      return "the front end's entry " + std::to_string(i) + " is not on channel " + std::to_string(i) + " and its range";
  }
  return "";
}
}  // namespace

bool stepAIVerify(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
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
  const std::string wrong = settledWrong(road);
  if (!wrong.empty()) text = ctx.model() + ": " + wrong;
  return wrong.empty();
}
}  // namespace nTravex
