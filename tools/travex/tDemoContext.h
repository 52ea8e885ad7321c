#pragma once
// What the demo's steps share.
#include <string>

namespace nTravex {
struct tDemoContext {
  std::string board;     // model name; empty: the default board
  std::string stateDir;  // empty: a fresh temporary directory

  // The board's model name.
  std::string model() const { return board.empty() ? "PCI-7566T" : board; }
};
}  // namespace nTravex
