#pragma once
// The host program's commands.
#include <string>
#include <vector>

namespace nTravex {
using tArgs = std::vector<std::string>;

struct tCommand {
  const char* name;
  const char* summary;
  const char* usage;  // full help text
  int (*run)(const tArgs& args);
};

const std::vector<tCommand>& commands();

int runVersion(const tArgs& args);
int runClasses(const tArgs& args);
int runBoards(const tArgs& args);
int runDemo(const tArgs& args);
int runAttributes(const tArgs& args);
int runServe(const tArgs& args);
int runRoute(const tArgs& args);

bool wantsHelp(const tArgs& args);
}  // namespace nTravex
