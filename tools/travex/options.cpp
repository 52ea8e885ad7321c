/*
 * Reads arguments from left to right, storing options through the pointers in each tOption and
 * other words in order as positional values. readOptions and readArguments both rest on read;
 * false means the message is already printed, though earlier options may have been stored.
 */
#include <cstdio>

#include "tools/travex/commands.h"
#include "tools/travex/modelNames.h"

namespace nTravex {
namespace {
bool read(const char* command, const tArgs& args, std::initializer_list<const char*> names, std::size_t required,
          std::vector<std::string>* values, std::initializer_list<tOption> options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const tOption* found = nullptr;
    for (const tOption& o : options)
      if (args[i] == o.name) found = &o;
    // A word is positional only while names remain unfilled and it has no leading dash;
    // readOptions passes no list, so there any stray word is an error.
    if (!found && values && values->size() < names.size() && args[i].rfind("-", 0) != 0) {
      values->push_back(args[i]);
      continue;
    }
    if (!found) {
      std::fprintf(stderr, "travex %s: unknown argument '%s' ('travex %s --help' lists the options)\n", command,
                   args[i].c_str(), command);
      return false;
    }
    // The next word is taken as the value even if it begins with a dash; an empty one counts as
    // missing.
    if (!found->value) {
      *found->flag = true;
    } else if (i + 1 < args.size() && !args[i + 1].empty()) {
      *found->value = args[++i];
    } else {
      std::fprintf(stderr, "travex %s: %s needs a value\n", command, found->name);
      return false;
    }
  }
  if (values && values->size() < required) {
    // The count of values indexes the first missing name: two given of MODEL, SOURCE, DESTINATION
    // names DESTINATION.
    std::fprintf(stderr, "travex %s: %s is required ('travex %s --help' describes the command)\n", command,
                 names.begin()[values->size()], command);
    return false;
  }
  return true;
}
}  // namespace

bool readOptions(const char* command, const tArgs& args, std::initializer_list<tOption> options) {
  return read(command, args, {}, 0, nullptr, options);
}

bool readArguments(const char* command, const tArgs& args, std::initializer_list<const char*> names,
                   std::size_t required, std::vector<std::string>& values, std::initializer_list<tOption> options) {
  values.clear();
  return read(command, args, names, required, &values, options);
}

std::string readModel(const char* command, const std::string& typed) {
  const std::string model = emulatedModelName(typed);
  if (model.empty())
    std::fprintf(stderr, "travex %s: no emulated board is named %s ('travex boards' lists them)\n", command,
                 typed.c_str());
  return model;
}
}  // namespace nTravex
