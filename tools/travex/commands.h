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
int runGenerate(const tArgs& args);
int runAccessories(const tArgs& args);
int runDevices(const tArgs& args);
int runCalibrate(const tArgs& args);
int runCalinfo(const tArgs& args);

bool wantsHelp(const tArgs& args);
// travex --version: the host's version, and the library's when it loads.
int printVersion();

// An option of a command: "NAME VALUE" into `value`, or (without one) "NAME" alone setting `flag`.
struct tOption {
  const char* name;
  std::string* value;
  bool* flag = nullptr;
};
// Reads the arguments as the options; anything else, or an option without its value, is one usage
// error on standard error ("travex COMMAND: ..."), and false.
bool readOptions(const char* command, const tArgs& args, std::initializer_list<tOption> options);
// The same with positional arguments among the options: the first `required` of `names` must be
// given, the rest may be; their values in order into `values`. A missing one is a usage error that
// names it, one too many an unknown argument.
bool readArguments(const char* command, const tArgs& args, std::initializer_list<const char*> names,
                   std::size_t required, std::vector<std::string>& values, std::initializer_list<tOption> options);
// The catalogue's spelling of the emulated board `typed` names, without regard to case; "" after
// the usage error on standard error.
std::string readModel(const char* command, const std::string& typed);
}  // namespace nTravex
