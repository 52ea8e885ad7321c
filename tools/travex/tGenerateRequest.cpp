/*
 * Turns the arguments of the generate command into a checked request with its whole buffer built.
 * read() works in order, because later steps need earlier results: the model gives the outputs,
 * the channels give the width of a row, and the rate gives the length of a sine's buffer.
 * Whichever source is chosen, values ends up row by row with one value per channel, the layout
 * limits() strides through. A refused argument returns false with a message in error, and the
 * request may then be partly filled.
 */
#include "tools/travex/tGenerateRequest.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "emulator/tBoardModel.h"
#include "framework/host/tSignal.h"
#include "tools/travex/requestArguments.h"

namespace nTravex {
namespace {
// "V[,V...]": one value for every channel, or one for each.
bool readVolts(const std::string& text, std::size_t channels, std::vector<f64>& values, std::string& error) {
  std::vector<f64> typed;
  for (std::size_t at = 0;;) {
    // For "1,2.5" the first pass finds the comma at 1 and takes "1", then the search restarts at
    // 2, finds none, and "2.5" is the last item.
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    f64 v = 0.0;
    if (!readFinite(item, v)) {
      error = "--volts: " + quoted(item) + " is not a number of volts";
      return false;
    }
    typed.push_back(v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (typed.size() != 1 && typed.size() != channels) {
    error = "--volts: " + std::to_string(typed.size()) + " values for " + std::to_string(channels) +
            " channels (one for all, or one per channel)";
    return false;
  }
  // One typed value is repeated for each channel: "2" with three channels gives 2, 2, 2. A full
  // list then replaces that fill.
  values.assign(channels, typed[0]);
  if (typed.size() == channels) values = typed;
  return true;
}

// One cycle or a few of the sine `text` at `rate`, in the fewest whole updates that hold a whole
// number of cycles within a millionth of an update (else the nearest found), a value per channel.
bool sineBuffer(const std::string& text, f64 rate, std::size_t channels, std::vector<f64>& values, u64& rows,
                std::string& error) {
  nQVMHST100::tSignal sine;
  if (!nQVMHST100::readSignal("sine:" + text, sine, error)) {
    error = "--sine: " + error;
    return false;
  }
  // Updates per cycle, seldom whole: 1000 Hz over 300 Hz is 3.33.
  const f64 perCycle = rate / sine.hz;
  if (perCycle < 2.0) {
    error = "--sine: " + numberText(sine.hz) + " Hz is above half the rate of " + numberText(rate) +
            " Hz (a cycle needs two updates at least)";
    return false;
  }
  if (perCycle > static_cast<f64>(tGenerateRequest::kMostRows)) {
    error = "--sine: a cycle of " + numberText(sine.hz) + " Hz at " + numberText(rate) + " Hz takes more than the " +
            std::to_string(tGenerateRequest::kMostRows) + " updates a buffer holds";
    return false;
  }
  // Above the largest possible distance to a whole number, 0.5, so the first cycle tried sets
  // rows.
  f64 best = 1.0;
  for (u64 cycles = 1; cycles * perCycle <= static_cast<f64>(tGenerateRequest::kMostRows) + 0.5; ++cycles) {
    const f64 exact = static_cast<f64>(cycles) * perCycle;
    // How far this many cycles end from a whole update. At 3.33 updates per cycle, one cycle is
    // off by a third, but three cycles come to 10 updates, so the search stops with rows at 10.
    const f64 off = std::fabs(exact - std::round(exact));
    // Strictly smaller, so of two equally good lengths the shorter one stays.
    if (off < best) {
      best = off;
      rows = static_cast<u64>(std::round(exact));
    }
    if (off <= 1e-6) break;
  }
  values.clear();
  // Row k is the sine at k / rate seconds, the same for each channel. The row after the last would
  // start a new cycle, so it is left out and the buffer repeats without a doubled point.
  for (u64 k = 0; k < rows; ++k) values.insert(values.end(), channels, sine.at(static_cast<f64>(k) / rate));
  return true;
}

// FILE: a line per update, each a value for every channel or one per channel (tab-separated).
bool fileBuffer(const std::string& path, std::size_t channels, std::vector<f64>& values, u64& rows,
                std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--file: cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // A width of 0 means that no line has set it yet.
  std::size_t width = 0, line = 0;
  values.clear();
  rows = 0;
  std::vector<f64> row;
  for (std::string text; std::getline(in, text);) {
    ++line;
    // Lines ending in CR LF keep their CR after getline, which would otherwise become part of the
    // last number.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    row.clear();
    for (std::size_t at = 0;;) {
      const std::size_t tab = text.find('\t', at);
      const std::string item = text.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
      f64 v = 0.0;
      if (!readFinite(item, v)) {
        error = "--file: line " + std::to_string(line) + ": " + quoted(item) + " is not a number of volts";
        return false;
      }
      row.push_back(v);
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    // The first line decides the width for the file. If it has neither 1 value nor one per
    // channel, width stays 0 and the next test refuses it, since a row has at least one item.
    if (width == 0 && (row.size() == 1 || row.size() == channels)) width = row.size();
    if (row.size() != width) {
      error = "--file: line " + std::to_string(line) + " has " + std::to_string(row.size()) +
              (row.size() == 1 ? " value, not " : " values, not ") +
              (width ? std::to_string(width) + " as the lines before"
              : channels == 1 ? std::string("1")
                              : "1 or " + std::to_string(channels) + " (one for all channels, or one per channel)");
      return false;
    }
    // Counted before the values are stored, so the buffer stays within kMostRows rows even for an
    // endless input.
    if (++rows > tGenerateRequest::kMostRows) {
      error = "--file: more than the " + std::to_string(tGenerateRequest::kMostRows) + " lines a buffer holds";
      return false;
    }
    for (std::size_t c = 0; c < channels; ++c) values.push_back(row[width == 1 ? 0 : c]);
  }
  // getline stops at the end of the file and on a read error alike; bad() tells them apart. Tested
  // before the empty case, so that a failed read is not reported as a file without values.
  if (in.bad()) {
    error = "--file: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (rows == 0) {
    error = "--file: " + path + " holds no values";
    return false;
  }
  return true;
}
}  // namespace

bool tGenerateRequest::read(const tArgs& args, std::string& error) {
  std::string typed, channelsText, voltsText, sineText, fileText, rateText, secondsText, updatesText;
  bool hasChannels = false, hasVolts = false, hasSine = false, hasFile = false, hasRate = false, hasSeconds = false,
       hasUpdates = false, hasOutput = false, hasState = false, hasDevice = false, hasHost = false;
  // The order of this chain matters: the later checks use the flags, typed and state that
  // readCommandOptions fills, and the first failure skips the rest.
  if (!readCommandOptions("generate", args,
                          {{"--channels", &channelsText, &hasChannels},
                           {"--volts", &voltsText, &hasVolts},
                           {"--sine", &sineText, &hasSine},
                           {"--file", &fileText, &hasFile},
                           {"--rate", &rateText, &hasRate},
                           {"--seconds", &secondsText, &hasSeconds},
                           {"--updates", &updatesText, &hasUpdates},
                           {"--output", &output, &hasOutput},
                           {"--state", &state.directory, &hasState},
                           {"--device", &state.device, &hasDevice},
                           {"--host", &host, &hasHost}},
                          {{"--summary", &summary}}, typed, error) ||
      !refuseStateWithHost(hasHost, hasState, hasDevice, error) || !readBoardArguments(typed, state, model, board, error))
    return false;
  const nTarnEmu::tBoardModel* emulated = nTarnEmu::findBoardModelByName(model.c_str());
  const u32 outputs = catalogueChannelCount(model, true);
  if (!emulated || emulated->dacCount == 0 || outputs == 0) {
    error = "the " + model + " has no analog output ('travex boards' counts each board's outputs)";
    return false;
  }
  if (!readChannels(hasChannels, channelsText, outputs, "an analog output", model, channels, error)) return false;
  const int sources = int{hasVolts} + int{hasSine} + int{hasFile};
  if (sources == 0) {
    error = "one of --volts V[,V...], --sine AMPLITUDE:HZ or --file FILE is required";
    return false;
  }
  if (sources > 1) {
    // Names two of the sources given: --volts with --sine names both, and all three together name
    // --volts and --file.
    error = std::string(hasVolts ? "--volts" : "--sine") + ": not with " + (hasFile ? "--file" : "--sine") +
            " (one of --volts, --sine and --file says what to generate)";
    return false;
  }
  onDemand = hasVolts;
  const char* timed = hasRate ? "--rate" : hasSeconds ? "--seconds" : hasUpdates ? "--updates" : nullptr;
  if (onDemand && timed) {
    error = std::string(timed) + ": not with --volts (the values are written once, on demand)";
    return false;
  }
  if (hasSeconds && hasUpdates) {
    error = "--updates: not with --seconds (a task makes a number of updates or runs for a time)";
    return false;
  }
  if (onDemand) {
    // On demand there is one row written once, and the rate plays no part.
    rows = 1;
    updates = 1;
    return readVolts(voltsText, channels.size(), values, error);
  }
  // Up to the board's highest update rate, and as fast as the emulated engine follows in real time.
  const f64 highest = highestUpdateRate(model);
  // The lower of the two limits applies, and the message names it: a board good for 1 MHz is held
  // to 200 kHz, one good for 100 kHz to its own rate.
  const bool boardLimit = highest <= kFastestFollowed;
  // The rate is read before the seconds, which are turned into updates with it; without --rate it
  // keeps its default of 1000.
  if ((hasRate && !readRate(rateText, boardLimit ? highest : kFastestFollowed, rate, error,
                            boardLimit ? "the " + model + "'s highest update rate"
                                       : std::string("the fastest that an emulated board follows in real time"))) ||
      (hasUpdates && !readCount("--updates", updatesText, kMostUpdates, "update", updates, error)) ||
      (hasSeconds && !readSeconds(secondsText, rate, kMostUpdates, "update", updates, error)))
    return false;
  // Rounded to whole updates, but one at least: a rate of 0.3 would otherwise round to none.
  if (!hasUpdates && !hasSeconds) updates = std::max<u64>(1, static_cast<u64>(std::llround(rate)));  // a second
  return hasSine ? sineBuffer(sineText, rate, channels.size(), values, rows, error)
                 : fileBuffer(fileText, channels.size(), values, rows, error);
}

// Needs a filled buffer and i below the channel count. With two channels and values 1, 5, 3, 2,
// channel 1 looks at 5 and 2, giving low 2 and high 5.
void tGenerateRequest::limits(std::size_t i, f64& low, f64& high) const {
  low = high = values[i];
  for (std::size_t k = i; k < values.size(); k += channels.size()) {
    low = std::min(low, values[k]);
    high = std::max(high, values[k]);
  }
}
}  // namespace nTravex
