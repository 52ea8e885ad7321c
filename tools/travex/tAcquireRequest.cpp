#include "tools/travex/tAcquireRequest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/modelNames.h"

namespace nTravex {
namespace {
std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string number(f64 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A finite number above 0, all of `text`.
bool positive(const std::string& text, f64& out) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && std::isfinite(out) && out > 0.0;
}

// A whole number above 0 written in digits, all of `text`; `tooLarge` when it passes `most`.
bool whole(const std::string& text, u64 most, u64& out, bool& tooLarge) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  tooLarge = error == std::errc::result_out_of_range || (error == std::errc() && at == end && out > most);
  return error == std::errc() && at == end && out > 0 && out <= most;
}

u32 aiChannelCount(const std::string& model) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable) {
    if (model != board->modelName.get()) continue;
    u32 n = 0;
    const nQVTNR100::tChannelDescriptor* const* list = board->channels ? board->channels->aiChannels.get() : nullptr;
    while (list && list[n]) ++n;
    return n;
  }
  return 0;
}

std::string notAnInput(u32 channel, u32 count, const std::string& model) {
  return "channel " + std::to_string(channel) + " is not an analog input of the " + model + " (0 to " +
         std::to_string(count - 1) + ")";
}

// "0,2,5", "0:3" or both mixed, each channel an analog input of the board and listed once.
bool readChannels(const std::string& text, u32 count, const std::string& model, std::vector<u32>& out,
                  std::string& error) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (item.empty()) {
      error = quoted(text) + " has an empty item";
      return false;
    }
    const std::size_t colon = item.find(':');
    u32 first = 0, last = 0;
    const char* end = item.data() + item.size();
    const char* split = colon == std::string::npos ? end : item.data() + colon;
    const auto a = std::from_chars(item.data(), split, first);
    const auto b = colon == std::string::npos ? a : std::from_chars(split + 1, end, last);
    if (colon == std::string::npos) last = first;
    if (a.ec != std::errc() || a.ptr != split || b.ec != std::errc() || b.ptr != end) {
      error = quoted(item) + " is not a channel number or a range FIRST:LAST";
      return false;
    }
    if (last < first) {
      error = "the range " + quoted(item) + " runs backwards";
      return false;
    }
    if (last >= count) {
      error = notAnInput(last, count, model);
      return false;
    }
    for (u32 c = first; c <= last; ++c) {
      for (u32 listed : out)
        if (listed == c) {
          error = "channel " + std::to_string(c) + " is listed twice";
          return false;
        }
      out.push_back(c);
    }
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}
// "ai1=SIGNAL" or "1=SIGNAL" (tSignal.h) on a channel of `channels` without an input yet; the
// reason follows the argument.
bool readInput(const std::string& text, u32 count, const std::string& model, const std::vector<u32>& channels,
               std::vector<tAcquireRequest::tInput>& out, std::string& error) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = "CHANNEL=SIGNAL is wanted, as ai0=1.25 or ai1=sine:2:50";
    return false;
  }
  const std::string name = text.substr(0, equals);
  const bool prefixed = name.size() > 2 && (name[0] == 'a' || name[0] == 'A') && (name[1] == 'i' || name[1] == 'I');
  const char* end = name.data() + name.size();
  u32 channel = 0;
  const auto [at, failed] = std::from_chars(name.data() + (prefixed ? 2 : 0), end, channel);
  if (failed != std::errc() || at != end) {
    error = quoted(name) + " is not a channel (aiN or its number)";
    return false;
  }
  if (channel >= count) {
    error = notAnInput(channel, count, model);
    return false;
  }
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    error = "channel " + std::to_string(channel) + " is not in --channels";
    return false;
  }
  for (const tAcquireRequest::tInput& given : out)
    if (given.channel == channel) {
      error = "channel " + std::to_string(channel) + " is given an input twice";
      return false;
    }
  nQVMHST100::tSignal signal;
  if (!nQVMHST100::readSignal(std::string_view(text).substr(equals + 1), signal, error)) return false;
  out.push_back({channel, signal});
  return true;
}
}  // namespace

bool tAcquireRequest::read(const tArgs& args, std::string& error) {
  std::string typed, channelsText, rateText, samplesText, secondsText;
  std::vector<std::string> inputTexts;  // --input, as often as given
  bool hasRate = false, hasSamples = false, hasSeconds = false, hasChannels = false, hasOutput = false;
  struct tValued {
    const char* name;
    std::string* text;
    bool* given;
  };
  const tValued valued[] = {{"--channels", &channelsText, &hasChannels}, {"--rate", &rateText, &hasRate},
                            {"--samples", &samplesText, &hasSamples},    {"--seconds", &secondsText, &hasSeconds},
                            {"--output", &output, &hasOutput}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const tValued* option = nullptr;
    for (const tValued& v : valued)
      if (a == v.name) option = &v;
    if (option || a == "--input") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (option) {
        *option->text = value;
        *option->given = true;
      } else {
        inputTexts.push_back(value);
      }
    } else if (a == "--on-demand") {
      onDemand = true;
    } else if (typed.empty() && a.rfind("-", 0) != 0) {
      typed = a;
    } else {
      error = "unknown argument " + quoted(a) + " ('travex acquire --help' lists the options)";
      return false;
    }
  }
  if (typed.empty()) {
    error = "MODEL is required ('travex boards' lists them)";
    return false;
  }
  model = emulatedModelName(typed);
  if (model.empty()) {
    error = "no emulated board is named " + typed + " ('travex boards' lists them)";
    return false;
  }
  if (!hasChannels) {
    error = "--channels LIST is required";
    return false;
  }
  if (!readChannels(channelsText, aiChannelCount(model), model, channels, error)) {
    error = "--channels: " + error;
    return false;
  }
  if (onDemand && hasRate) {
    error = "--rate: not with --on-demand (on-demand reads are timed by software)";
    return false;
  }
  if (onDemand && hasSeconds) {
    error = "--seconds: not with --on-demand (--samples N sets the number of reads)";
    return false;
  }
  if (hasSamples && hasSeconds) {
    error = "--seconds: not with --samples (a task reads a number of samples or runs for a time)";
    return false;
  }
  if (hasRate && !positive(rateText, rate)) {
    error = "--rate: " + quoted(rateText) + " is not a positive number of hertz";
    return false;
  }
  if (rate > kFastestTimebase) {
    error = "--rate: " + quoted(rateText) + " is above " + number(kFastestTimebase) +
            " Hz, the fastest timebase of any board";
    return false;
  }
  if (hasSamples) {
    bool tooLarge = false;
    if (!whole(samplesText, kMostScans, scans, tooLarge)) {
      error = "--samples: " + quoted(samplesText) +
              (tooLarge ? " is more than " + std::to_string(kMostScans) + " samples"
                        : std::string(" is not a whole positive number of samples"));
      return false;
    }
  }
  if (hasSeconds) {
    f64 seconds = 0.0;
    if (!positive(secondsText, seconds)) {
      error = "--seconds: " + quoted(secondsText) + " is not a positive number of seconds";
      return false;
    }
    const f64 total = std::round(seconds * rate);
    if (!(total <= static_cast<f64>(kMostScans))) {
      error = "--seconds: " + quoted(secondsText) + " at " + number(rate) + " Hz is more than " +
              std::to_string(kMostScans) + " scans";
      return false;
    }
    if (total < 1.0) {
      error = "--seconds: " + quoted(secondsText) + " is shorter than one scan at " + number(rate) + " Hz";
      return false;
    }
    scans = static_cast<u64>(total);
    continuous = true;
  }
  for (const std::string& text : inputTexts)
    if (!readInput(text, aiChannelCount(model), model, channels, inputs, error)) {
      error = "--input: " + quoted(text) + ": " + error;
      return false;
    }
  return true;
}
}  // namespace nTravex
