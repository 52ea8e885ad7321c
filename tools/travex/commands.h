#pragma once
// The host program's commands.
#include <initializer_list>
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
int runChannels(const tArgs& args);
int runServe(const tArgs& args);
int runCapabilities(const tArgs& args);
int runRoute(const tArgs& args);
int runAcquire(const tArgs& args);
int runAccessories(const tArgs& args);

bool wantsHelp(const tArgs& args);

// An option of a command: "NAME VALUE" into `value`, or (without one) "NAME" alone setting `flag`.
struct tOption {
  const char* name;
  std::string* value;
  bool* flag = nullptr;
};
// Reads the arguments as the options; anything else, or an option without its value, is one usage
// error on standard error ("travex COMMAND: ..."), and false.
bool readOptions(const char* command, const tArgs& args, std::initializer_list<tOption> options);
}  // namespace nTravex
