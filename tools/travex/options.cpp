#include <cstdio>

#include "tools/travex/commands.h"

namespace nTravex {
bool readOptions(const char* command, const tArgs& args, std::initializer_list<tOption> options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const tOption* found = nullptr;
    for (const tOption& o : options)
      if (args[i] == o.name) found = &o;
    if (!found) {
      std::fprintf(stderr, "travex %s: unknown argument '%s' ('travex %s --help' lists the options)\n", command,
                   args[i].c_str(), command);
      return false;
    }
    if (!found->value) {
      *found->flag = true;
    } else if (i + 1 < args.size() && !args[i + 1].empty()) {
      *found->value = args[++i];
    } else {
      std::fprintf(stderr, "travex %s: %s needs a value\n", command, found->name);
      return false;
    }
  }
  return true;
}
}  // namespace nTravex
