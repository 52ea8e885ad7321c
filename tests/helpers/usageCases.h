#pragma once
// Tables of mistaken arguments for one travex command, each with the one line it must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace nTestSupport {
struct tUsageCase {
  std::string arguments, says;
};

// `travex COMMAND ARGUMENTS` of each case prints the one line "travex COMMAND: SAYS" and exits 2.
inline void expectUsageErrors(const std::string& command, const std::vector<tUsageCase>& cases) {
  for (const tUsageCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    int code = -1;
    EXPECT_EQ(runTravex(command + " " + c.arguments, code), std::vector<std::string>{"travex " + command + ": " + c.says});
    EXPECT_EQ(code, 2);
  }
}
}  // namespace nTestSupport
