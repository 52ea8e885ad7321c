/*
 * Turns a command's typed words into checked values. readCommandOptions first sorts the raw
 * arguments into option texts, flags and one positional word. The small readers then convert those
 * texts, with readFinite and readWhole as the common base for numbers, and readBoardArguments
 * settles which board is meant. Limits come in as parameters, some of which the two catalogue
 * lookups can supply. Nothing is printed or kept between calls: failures come back as false plus a
 * message, so the caller decides how to report them.
 */
#include "tools/travex/requestArguments.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/modelNames.h"

namespace nTravex {
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// %g keeps six significant digits, so 1234567 reads 1.23457e+06 in a message; that length fits the
// buffer easily.
std::string numberText(f64 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// from_chars takes no leading space or plus sign and ignores the locale. The end check refuses
// trailing text such as "10x", and isfinite is needed because from_chars accepts "inf" and "nan".
// `out` may already be changed when this returns false.
bool readFinite(const std::string& text, f64& out) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && std::isfinite(out);
}

bool readPositive(const std::string& text, f64& out) { return readFinite(text, out) && out > 0.0; }

// `tooLarge` separates a number past `most`, or past u64, from text that is no number. With `most`
// 100, "101" sets it, while "0", "-5" and "ten" fail with it clear.
bool readWhole(const std::string& text, u64 most, u64& out, bool& tooLarge) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  tooLarge = error == std::errc::result_out_of_range || (error == std::errc() && at == end && out > most);
  return error == std::errc() && at == end && out > 0 && out <= most;
}

u32 catalogueChannelCount(const std::string& model, bool output) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable) {
    // A board without a channel table is passed over, so its model ends up with a count of 0, the
    // same as an unknown model.
    if (model != board->modelName.get() || !board->channels) continue;
    const nQVTNR100::tChannelDescriptor* const* list =
        output ? board->channels->aoChannels.get() : board->channels->aiChannels.get();
    // The channel list ends with a null pointer and carries no length, so it is walked to count
    // it; a null list counts as 0.
    u32 n = 0;
    while (list && list[n]) ++n;
    return n;
  }
  return 0;
}

// The period counts ticks of the master timebase: a 20000000 Hz timebase with a shortest period of
// 20 gives 1000000 Hz. The test for a nonzero period also guards the division.
f64 highestUpdateRate(const std::string& model) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable)
    if (model == board->modelName.get() && board->ao && board->timebase && board->ao->minimumUpdatePeriod)
      return board->timebase->masterTimebaseRate / board->ao->minimumUpdatePeriod;
  return 0.0;
}

bool readRate(const std::string& text, f64 most, f64& rate, std::string& error, const std::string& limit) {
  if (!readPositive(text, rate)) {
    error = "--rate: " + quoted(text) + " is not a positive number of hertz";
    return false;
  }
  if (rate > most) {
    error = "--rate: " + quoted(text) + " is above " + numberText(most) + " Hz, " + limit;
    return false;
  }
  return true;
}

bool readCount(const char* option, const std::string& text, u64 most, const char* noun, u64& count,
               std::string& error) {
  bool tooLarge = false;
  // readWhole's `tooLarge` picks the wording below, so a number over the limit is not reported as
  // malformed.
  if (readWhole(text, most, count, tooLarge)) return true;
  error = std::string(option) + ": " + quoted(text) +
          (tooLarge ? " is more than " + std::to_string(most) + " " + noun + "s"
                    : " is not a whole positive number of " + std::string(noun) + "s");
  return false;
}

bool readSeconds(const std::string& text, f64 rate, u64 most, const char* noun, u64& count, std::string& error) {
  f64 seconds = 0.0;
  if (!readPositive(text, seconds)) {
    error = "--seconds: " + quoted(text) + " is not a positive number of seconds";
    return false;
  }
  // Rounds to the nearest whole count: 0.25 seconds at 10 Hz is 2.5, which becomes 3, while 0.04
  // seconds is 0.4, which becomes 0 and is refused below.
  const f64 total = std::round(seconds * rate);
  // Written as a negation so that a NaN product would be refused too. Both bounds are tested
  // before the cast to u64, because converting a value that does not fit is undefined.
  if (!(total <= static_cast<f64>(most))) {
    error = "--seconds: " + quoted(text) + " at " + numberText(rate) + " Hz is more than " + std::to_string(most) +
            " " + noun + "s";
    return false;
  }
  if (total < 1.0) {
    error = "--seconds: " + quoted(text) + " is shorter than one " + noun + " at " + numberText(rate) + " Hz";
    return false;
  }
  count = static_cast<u64>(total);
  return true;
}

std::string notAChannel(u32 channel, u32 count, const char* kind, const std::string& model) {
  return "channel " + std::to_string(channel) + " is not " + kind + " of the " + model + " (0 to " +
         std::to_string(count - 1) + ")";
}

namespace {
// Takes one comma-separated item per pass and appends its channels in the order typed: "5,0:2"
// gives 5, 0, 1, 2. On failure `out` keeps the channels of the items before the bad one.
bool readChannelList(const std::string& text, u32 count, const char* kind, const std::string& model,
                     std::vector<u32>& out, std::string& error) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Catches an empty list, a doubled comma and a trailing comma, since after "0," the next item
    // starts at the end of the text.
    if (item.empty()) {
      error = quoted(text) + " has an empty item";
      return false;
    }
    const std::size_t colon = item.find(':');
    u32 first = 0, last = 0;
    const char* end = item.data() + item.size();
    // Without a colon the first number must fill the whole item; with one it must stop exactly at
    // the colon. So "3:", ":3" and "1:2:3" all fail the check below.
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
    // Testing `last` is enough because `first` is not above it. It must come before the expansion,
    // or a huge range would be written out channel by channel.
    if (last >= count) {
      error = notAChannel(last, count, kind, model);
      return false;
    }
    for (u32 c = first; c <= last; ++c) {
      // Compares with everything collected so far, so overlapping ranges are caught as well:
      // "0:2,1" stops at channel 1.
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

}  // namespace

bool readChannels(bool given, const std::string& text, u32 count, const char* kind, const std::string& model,
                  std::vector<u32>& out, std::string& error) {
  if (!given) {
    error = "--channels LIST is required";
    return false;
  }
  if (readChannelList(text, count, kind, model, out, error)) return true;
  error = "--channels: " + error;
  return false;
}

bool readCommandOptions(const char* command, const tArgs& args, std::initializer_list<tValuedOption> valued,
                        std::initializer_list<tFlagOption> flags, std::string& typed, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const tValuedOption* option = nullptr;
    for (const tValuedOption& v : valued)
      if (a == v.name) option = &v;
    const tFlagOption* flag = nullptr;
    for (const tFlagOption& f : flags)
      if (a == f.name) flag = &f;
    if (option) {
      // The next argument is taken as the value even when it starts with a dash, so "-5" reaches
      // the option's own reader and gets its message.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      *option->text = args[++i];
      *option->given = true;
      // On repetition `text` holds the last value, while `all` gathers each one in order.
      if (option->all) option->all->push_back(*option->text);
    } else if (flag) {
      *flag->set = true;
    } else if (typed.empty() && a.rfind("-", 0) != 0) {
      // Only the first word without a leading dash lands here; a second one finds `typed` filled
      // and falls through to the error.
      typed = a;
    } else {
      error = "unknown argument " + quoted(a) + " ('travex " + command + " --help' lists the options)";
      return false;
    }
  }
  return true;
}

bool readBoardArguments(const std::string& typed, const tStateBoardOptions& state, std::string& model,
                        std::optional<nQVMHST100::tStateBoard>& board, std::string& error) {
  if (typed.empty() && state.device.empty()) {
    error = !state.directory.empty() ? "MODEL or --device N is required ('travex devices --state " + state.directory +
                                           "' lists the boards there)"
                                     : std::string("MODEL is required ('travex boards' lists them)");
    return false;
  }
  model = typed.empty() ? std::string() : emulatedModelName(typed);
  if (!typed.empty() && model.empty()) {
    error = "no emulated board is named " + typed + " ('travex boards' lists them)";
    return false;
  }
  // With neither --state nor --device the catalogue name is the whole answer, and `board` stays as
  // the caller passed it.
  if (state.directory.empty() && state.device.empty()) return true;
  nQVMHST100::tStateBoard found{};
  // `model` is empty here when only --device was typed; the board found then supplies the name
  // below.
  if (!state.find(model, false, found, error)) return false;
  board = found;
  model = found.model().modelName;
  return true;
}
// When both options were given, the message names --state.
bool refuseStateWithHost(bool hasHost, bool hasState, bool hasDevice, std::string& error) {
  if (!hasHost || !(hasState || hasDevice)) return true;
  error = std::string(hasState ? "--state" : "--device") + ": not with --host (the host's server serves its own boards)";
  return false;
}
}  // namespace nTravex
