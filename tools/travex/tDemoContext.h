#pragma once
// What the demo's steps share.
#include <string>

namespace nTravex {
struct tDemoContext {
  std::string board;     // model name; empty: the default board
  std::string stateDir;  // empty: a fresh temporary directory
};
}  // namespace nTravex
