#include "tools/travex/tAcquireRequest.h"

#include "tools/travex/requestArguments.h"

namespace nTravex {
bool tAcquireRequest::read(const tArgs& args, std::string& error) {
  std::string typed, channelsText, rateText, samplesText, secondsText;
  bool hasRate = false, hasSamples = false, hasSeconds = false, hasChannels = false, hasOutput = false,
       hasState = false, hasDevice = false;
  if (!readCommandOptions("acquire", args,
                          {{"--channels", &channelsText, &hasChannels},
                           {"--rate", &rateText, &hasRate},
                           {"--samples", &samplesText, &hasSamples},
                           {"--seconds", &secondsText, &hasSeconds},
                           {"--output", &output, &hasOutput},
                           {"--state", &state.directory, &hasState},
                           {"--device", &state.device, &hasDevice}},
                          {{"--on-demand", &onDemand}}, typed, error) ||
      !readBoardArguments(typed, state, model, board, error))
    return false;
  if (!readChannels(hasChannels, channelsText, catalogueChannelCount(model, false), "an analog input", model,
                    channels, error))
    return false;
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
  if ((hasRate && !readRate(rateText, kFastestTimebase, rate, error)) ||
      (hasSamples && !readCount("--samples", samplesText, kMostScans, "sample", scans, error)) ||
      (hasSeconds && !readSeconds(secondsText, rate, kMostScans, "scan", scans, error)))
    return false;
  continuous = hasSeconds;
  return true;
}
}  // namespace nTravex
