// travex demo's bring-up step, run twice on one state directory: the first run upgrades the
// emulated board's EEPROM layout, the second stores the properties again and writes no layout field.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace {
// The demo has finished before the loop looks at its first line, so returning early still leaves
// exitCode set. A run that prints no bring-up line gives an empty string, which fails the prefix
// checks below.
std::string bringUpLine(const std::string& arguments, int& exitCode) {
  for (const std::string& line : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo " + arguments, exitCode))
    if (line.rfind("ok bring-up:", 0) == 0 || line.rfind("FAILED bring-up:", 0) == 0) return line;
  return "";
}
}  // namespace

TEST(DemoBringUp, SecondRunOnTheSameStateFindsTheUpgradedLayout) {
  const std::string state = testing::TempDir() + "bringup-" + std::to_string(getpid());
  // mkdir refuses a directory that already exists, so the first run cannot start on a layout some
  // earlier run has upgraded.
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  const std::string properties =
      "stored 0x58C0000C=0x00000000 0x58C0000D=0x00000001 0x58C0000E=0x00000000 0x58C0000F=0x00000001 "
      "0x58C00010=0x00002890 ";
  int exitCode = -1;
  const std::string first = bringUpLine("--board PCI-7566T --state " + state, exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(first.rfind("ok bring-up: PCI-7566T (0x2890): " + properties, 0), 0u) << first;
  EXPECT_NE(first.find("EEPROM layout 10 -> 11, layout requests 274, 272, 258, 258"), std::string::npos) << first;

  // The same directory again: the layout 11 that the first run stored is what this run reads.
  const std::string second = bringUpLine("--board PCI-7566T --state " + state, exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(second.rfind("ok bring-up: PCI-7566T (0x2890): " + properties, 0), 0u) << second;
  EXPECT_NE(second.find("EEPROM layout 11 -> 11, no layout field written"), std::string::npos) << second;
  // The checks above are EXPECTs, which do not end the test, so the directory goes even after a
  // mismatch.
  std::system(("rm -rf '" + state + "'").c_str());
}
