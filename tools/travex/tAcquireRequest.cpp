/*
 * Parses the arguments of the acquire command into a request and stops at the first one that
 * cannot be honoured. Later checks build on earlier results: the model gives the channel count,
 * the count bounds the channel list, and each input signal must fall on a listed channel. Fields
 * are filled along the way, so the request is meaningful only when read returns true.
 */
#include "tools/travex/tAcquireRequest.h"

#include <algorithm>
#include <charconv>

#include "tools/travex/requestArguments.h"

namespace nTravex {
namespace {
// "ai1=SIGNAL" or "1=SIGNAL" (tSignal.h) on a channel of `channels` without an input yet; the
// reason follows the argument.
bool readInput(const std::string& text, u32 count, const std::string& model, const std::vector<u32>& channels,
               std::vector<tAcquireRequest::tInput>& out, std::string& error) {
  // Splits at the first equals sign: "ai1=sine:2:50" gives the channel name "ai1" and the signal
  // "sine:2:50".
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = "CHANNEL=SIGNAL is wanted, as ai0=1.25 or ai1=sine:2:50";
    return false;
  }
  const std::string name = text.substr(0, equals);
  // The prefix counts only when something follows it, so a bare "ai" is parsed as a number and
  // refused.
  const bool prefixed = name.size() > 2 && (name[0] == 'a' || name[0] == 'A') && (name[1] == 'i' || name[1] == 'I');
  const char* end = name.data() + name.size();
  u32 channel = 0;
  const auto [at, failed] = std::from_chars(name.data() + (prefixed ? 2 : 0), end, channel);
  if (failed != std::errc() || at != end) {
    error = quoted(name) + " is not a channel (aiN or its number)";
    return false;
  }
  if (channel >= count) {
    error = notAChannel(channel, count, "an analog input", model);
    return false;
  }
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    error = "channel " + std::to_string(channel) + " is not in --channels";
    return false;
  }
  // Compares channel numbers, not spellings, so "ai1=0" followed by "1=2" is refused as a
  // duplicate.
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
  std::string typed, channelsText, rateText, samplesText, secondsText, inputText;
  std::vector<std::string> inputTexts;  // --input, as often as given
  // These flags tell an option that was typed from one left out, which keeps the defaults of rate
  // and scans and lets conflicting options be refused.
  bool hasRate = false, hasSamples = false, hasSeconds = false, hasChannels = false, hasOutput = false,
       hasState = false, hasDevice = false, hasInput = false, hasHost = false;
  if (!readCommandOptions("acquire", args,
                          {{"--channels", &channelsText, &hasChannels},
                           {"--rate", &rateText, &hasRate},
                           {"--samples", &samplesText, &hasSamples},
                           {"--seconds", &secondsText, &hasSeconds},
                           {"--output", &output, &hasOutput},
                           {"--state", &state.directory, &hasState},
                           {"--device", &state.device, &hasDevice},
                           {"--input", &inputText, &hasInput, &inputTexts},
                           {"--host", &host, &hasHost}},
                          {{"--on-demand", &onDemand}}, typed, error))
    return false;
  // True here means the combination is acceptable and reading goes on; false comes with the error
  // set.
  if (!refuseStateWithHost(hasHost, hasState, hasDevice, error)) return false;
  // No signal is put on a board of another host here.
  if (hasHost && hasInput) {
    error = "--input: not with --host (a signal goes on an input of a board emulated here)";
    return false;
  }
  if (!readBoardArguments(typed, state, model, board, error)) return false;
  const u32 count = catalogueChannelCount(model, false);
  if (!readChannels(hasChannels, channelsText, count, "an analog input", model, channels, error)) return false;
  if (onDemand && hasRate) {
    error = "--rate: not with --on-demand (on-demand reads are timed by software)";
    return false;
  }
  if (onDemand && hasSeconds) {
    error = "--seconds: not with --on-demand (--samples N sets the number of reads)";
    return false;
  }
  // Both options set scans, so accepting the two together would let one silently overwrite the
  // other.
  if (hasSamples && hasSeconds) {
    error = "--seconds: not with --samples (a task reads a number of samples or runs for a time)";
    return false;
  }
  // The rate has to be read before the seconds, which are converted to scans with it: at the
  // default 1000 scans per second, 2 seconds make 2000 scans. An option that was not typed is
  // skipped and its default stays.
  if ((hasRate && !readRate(rateText, kFastestTimebase, rate, error)) ||
      (hasSamples && !readCount("--samples", samplesText, kMostScans, "sample", scans, error)) ||
      (hasSeconds && !readSeconds(secondsText, rate, kMostScans, "scan", scans, error)))
    return false;
  continuous = hasSeconds;
  // Inputs come last because they are checked against the final channel list. They are appended to
  // the member, so a second read on the same object would meet its own earlier inputs as
  // duplicates.
  for (const std::string& text : inputTexts)
    if (!readInput(text, count, model, channels, inputs, error)) {
      error = "--input: " + quoted(text) + ": " + error;
      return false;
    }
  return true;
}
}  // namespace nTravex
