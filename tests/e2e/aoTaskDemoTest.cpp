// travex demo's ao-task step on three boards of the catalogue: a two-channel on-demand task through
// the task layer and the AO device expert created by name, on managers of kind 0 and 1; 5.0 V and
// -2.5 V reach the emulated DACs within one LSB (the step checks that, the line shows 0.1 mV).
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/runCommand.h"

namespace {
std::string aoTaskLine(const std::string& board, int& exitCode) {
  for (const std::string& line :
       nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --board " + board, exitCode))
    if (line.find(" ao-task: ") != std::string::npos) return line;
  return "";
}
}  // namespace

TEST(AOTaskDemo, AnOnDemandTaskReachesTheDACsOfThreeBoards) {
  for (const char* board : {"PCI-7566T", "PCI-7432T", "KLT-7610T"}) {
    int exitCode = -1;
    const std::string line = aoTaskLine(board, exitCode);
    EXPECT_EQ(line.rfind(std::string("ok ao-task: ") + board + ": Dev1/ao0:1 on demand; kind 0: ", 0), 0u) << line;
    for (const char* kind : {"kind 0: ", "kind 1: "}) {
      const std::size_t at = line.find(kind);
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_NE(line.find("ao0 5.0000 V, ao1 -2.5000 V", at), std::string::npos) << line;
    }
  }
}
