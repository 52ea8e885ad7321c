// travex acquire: an analog-input task from the command line, on an emulated board, through the
// task layer; the scans it reads, a line each, in volts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
namespace {
constexpr const char* kUsage =
    "usage: travex acquire MODEL --channels LIST [--rate HZ] [--samples N | --seconds S] [--on-demand]\n";
constexpr u32 kTimeoutMs = 5000;

// "0,2,5" or "0:3" (0 to 3), or both mixed; false for anything else.
bool parseChannels(const std::string& text, std::vector<u32>& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const std::size_t colon = item.find(':');
    char* end = nullptr;
    const unsigned long first = std::strtoul(item.c_str(), &end, 10);
    if (end == item.c_str() || (colon == std::string::npos && *end)) return false;
    unsigned long last = first;
    if (colon != std::string::npos) {
      const char* tail = item.c_str() + colon + 1;
      last = std::strtoul(tail, &end, 10);
      if (end == tail || *end || last < first || end != item.c_str() + item.size()) return false;
    }
    if (last > 1023) return false;
    for (unsigned long c = first; c <= last; ++c) out.push_back(static_cast<u32>(c));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

bool parseNumber(const std::string& text, f64& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != text.c_str() && !*end && out > 0.0;
}
}  // namespace

int runAcquire(const tArgs& args) {
  std::string model, channelsText, rateText, samplesText, secondsText;
  bool onDemand = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    bool ok = true;
    if (a == "--channels") ok = value(channelsText);
    else if (a == "--rate") ok = value(rateText);
    else if (a == "--samples") ok = value(samplesText);
    else if (a == "--seconds") ok = value(secondsText);
    else if (a == "--on-demand") onDemand = true;
    else if (model.empty() && a.rfind("--", 0) != 0) model = a;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  std::vector<u32> channels;
  f64 rate = 1000.0, samples = 100.0, seconds = 0.0;
  if (model.empty() || !parseChannels(channelsText, channels) || (!rateText.empty() && !parseNumber(rateText, rate)) ||
      (!samplesText.empty() && !secondsText.empty()) || (!samplesText.empty() && !parseNumber(samplesText, samples)) ||
      (!secondsText.empty() && !parseNumber(secondsText, seconds))) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  tLibrary library;
  if (!library.load()) {
    std::fprintf(stderr, "travex acquire: cannot load %s: %s\n", library.path().c_str(), library.error().c_str());
    return 1;
  }
  tAIVerifyRoad road(model);
  if (!road.ready()) {
    std::fprintf(stderr, "travex acquire: %s\n", road.failure().c_str());
    return 1;
  }
  road.attachKernelCompanion();
  nQVMDBG100::tStatus2 status;
  for (u32 c : channels) road.task().addChannel(tAIVerifyRoad::channelName(c, road.aiPrefix()), status);
  const bool continuous = seconds > 0.0;
  const u64 total = onDemand ? static_cast<u64>(samples) : static_cast<u64>(continuous ? seconds * rate : samples);
  if (onDemand)
    road.onDemand(status);
  else
    road.sampleClock(rate, continuous ? nAIAttributes::kContinuous : nAIAttributes::kFinite, continuous ? 1000 : total,
                     status);
  road.task().verify(status);
  int result = 0;
  {
    nQVMTSK100::tTaskRun run(road.task());
    run.commit(status);
    run.start(status);
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const u32 chunk = onDemand ? 1 : static_cast<u32>(rate / 10.0 > 1.0 ? rate / 10.0 : 1.0);
    u64 read = 0;
    nQVPAL100::tVector<f64> volts;
    while (status.isNotFatal() && read < total) {
      const u64 left = total - read;
      const u32 n = run.readVolts(left < chunk ? static_cast<u32>(left) : chunk, kTimeoutMs, volts, status);
      for (u32 s = 0; s < n; ++s) {
        std::printf("%llu", static_cast<unsigned long long>(read + s));
        for (std::size_t c = 0; c < channels.size(); ++c) std::printf("\t%.6f", volts[s * channels.size() + c]);
        std::printf("\n");
      }
      read += n;
      if (terminal) std::fprintf(stderr, "\r%llu of %llu scans", static_cast<unsigned long long>(read),
                                 static_cast<unsigned long long>(total));
      if (n == 0) break;
    }
    if (terminal) std::fprintf(stderr, "\n");
    nQVMDBG100::tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    status.merge(down);
    if (status.isFatal()) {
      std::fprintf(stderr, "travex acquire: %s\n", statusText(status).c_str());
      result = 1;
    } else {
      std::fprintf(stderr, "%llu scans read\n", static_cast<unsigned long long>(read));
    }
  }
  road.detachKernelCompanion();
  return result;
}
}  // namespace nTravex
