#pragma once
// What `travex generate` is asked to do, read from its arguments: the values checked and the
// waveform's buffer built before anything else is.
#include <optional>
#include <string>
#include <vector>

#include "framework/pal/tTypes.h"
#include "tools/travex/commands.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
struct tGenerateRequest {
  std::string model;  // the catalogue's spelling
  std::vector<u32> channels;
  bool onDemand = false;  // --volts: the values written once
  // The values: with --volts one row, else the buffer the task regenerates, a row per update and a
  // value per channel in each (row by row).
  std::vector<f64> values;
  u64 rows = 0;
  f64 rate = 1000.0;  // updates per second, hardware-timed
  u64 updates = 0;    // updates to make: --updates, or --seconds times the rate (default 1 s)
  bool summary = false;
  std::string output;  // --output FILE, "" for standard output
  tStateBoardOptions state;                      // --state DIR, --device N
  std::optional<nQVMHST100::tStateBoard> board;  // the board of the state directory they name
  std::string host;                              // --host NAME: a board that host's server emulates

  // The most updates a run makes (the board counts a finite run's updates in 32 bits), and the
  // most rows a buffer holds.
  static constexpr u64 kMostUpdates = 0xFFFFFFFFu;
  static constexpr u64 kMostRows = u64{1} << 20;
  // The emulated update engine makes its updates on the host's clock, with what the DACs receive
  // noted at each: beyond this rate a loaded machine falls behind (and a stop then waits for it).
  static constexpr f64 kFastestFollowed = 200e3;

  // Reads the arguments; false with the usage error in `error`, which names the argument.
  bool read(const tArgs& args, std::string& error);
  // The lowest and highest value of channel `i`.
  void limits(std::size_t i, f64& low, f64& high) const;
};
}  // namespace nTravex
