#pragma once
// What `travex acquire` is asked to do, read from its arguments: every number checked against what
// the task can honour before anything is built.
#include <optional>
#include <string>
#include <vector>

#include "framework/host/tSignal.h"
#include "framework/pal/tTypes.h"
#include "tools/travex/commands.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
struct tAcquireRequest {
  std::string model;  // the catalogue's spelling
  std::vector<u32> channels;
  bool onDemand = false;
  bool continuous = false;  // --seconds
  f64 rate = 1000.0;        // scans per second, hardware-timed
  u64 scans = 100;          // scans to read: samples per channel, or seconds times rate
  std::string output;       // --output FILE, "" for standard output
  tStateBoardOptions state;  // --state DIR, --device N
  std::optional<nQVMHST100::tStateBoard> board;  // the board of the state directory they name
  // --input CHANNEL=SIGNAL: what the emulated board's input presents for the run (0 V where none).
  struct tInput {
    u32 channel;
    nQVMHST100::tSignal signal;
  };
  std::vector<tInput> inputs;

  // The most scans a run counts (the doubles that time them stay exact).
  static constexpr u64 kMostScans = u64{1} << 53;
  // The fastest timebase of any board: no sample clock runs faster.
  static constexpr f64 kFastestTimebase = 20e6;

  // Reads the arguments; false with the usage error in `error` ("--rate: '1k' is not a positive
  // number of hertz"), which names the argument.
  bool read(const tArgs& args, std::string& error);
};
}  // namespace nTravex
