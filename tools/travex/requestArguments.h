#pragma once
// The pieces of a task command's arguments (acquire, generate), each checked as a user types it;
// a false return leaves what is wrong in `error`, a phrase to follow the argument's name.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "framework/pal/tTypes.h"
#include "tools/travex/commands.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
std::string quoted(const std::string& text);
// `v` as %g writes it.
std::string numberText(f64 v);

// A finite number above 0, all of `text`.
bool readPositive(const std::string& text, f64& out);
// A finite number, all of `text`.
bool readFinite(const std::string& text, f64& out);
// A whole number above 0 written in digits, all of `text`; `tooLarge` when it passes `most`.
bool readWhole(const std::string& text, u64 most, u64& out, bool& tooLarge);

// The catalogue's count of the model's analog inputs, or with `output` its analog outputs.
u32 catalogueChannelCount(const std::string& model, bool output);
// "channel N is not KIND of the MODEL (0 to COUNT - 1)".
std::string notAChannel(u32 channel, u32 count, const char* kind, const std::string& model);
// --channels LIST, `given` or not: "0,2,5", "0:3" or both mixed, each channel below `count` and
// listed once; `kind` names what they are for the error ("an analog input").
bool readChannels(bool given, const std::string& text, u32 count, const char* kind, const std::string& model,
                  std::vector<u32>& out, std::string& error);

// The highest update rate of the model's analog output (its master timebase over its shortest
// update period); 0 without analog output.
f64 highestUpdateRate(const std::string& model);
// --rate HZ: a positive number of hertz up to `most`, which `limit` names; the error names the
// option.
bool readRate(const std::string& text, f64 most, f64& rate, std::string& error,
              const std::string& limit = "the fastest timebase of any board");
// OPTION N: a whole positive number of `noun`s (plural with an s) up to `most`; the error names
// the option.
bool readCount(const char* option, const std::string& text, u64 most, const char* noun, u64& count,
               std::string& error);
// --seconds S at `rate`: the `noun`s that many seconds make, at least one and up to `most`.
bool readSeconds(const std::string& text, f64 rate, u64 most, const char* noun, u64& count, std::string& error);

// An option that takes a value, and whether it was given; one that may be given again collects
// its values in `all` too.
struct tValuedOption {
  const char* name;
  std::string* text;
  bool* given;
  std::vector<std::string>* all = nullptr;
};
struct tFlagOption {
  const char* name;
  bool* set;
};
// The options of `command` among `args`, and its one positional argument into `typed`: an unknown
// argument, a second positional one or an option without its value is the usage error.
bool readCommandOptions(const char* command, const tArgs& args, std::initializer_list<tValuedOption> valued,
                        std::initializer_list<tFlagOption> flags, std::string& typed, std::string& error);
// MODEL, or a board of the state directory that `state` (--state DIR, --device N) names with or
// without MODEL: the catalogue's spelling of the model into `model` and, where --state or --device
// is given, that board into `board`.
bool readBoardArguments(const std::string& typed, const tStateBoardOptions& state, std::string& model,
                        std::optional<nQVMHST100::tStateBoard>& board, std::string& error);
// --state and --device are refused with --host: the boards of another host are that host's (its
// lowest device of MODEL). False with the usage error.
bool refuseStateWithHost(bool hasHost, bool hasState, bool hasDevice, std::string& error);
}  // namespace nTravex
