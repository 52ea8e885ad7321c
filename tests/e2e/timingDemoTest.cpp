// travex demo, step timing: the analog-input timing road through the loaded library's timing expert,
// on PCI and PXI topographies.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/runCommand.h"

namespace {
std::string timingLine(const std::string& board) {
  int exitCode = -1;
  std::string step;
  for (const std::string& line :
       nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --board " + board + " 2>&1", exitCode))
    if (line.find(" timing:") != std::string::npos) step = line;
  return step;
}
}  // namespace

TEST(TimingDemo, VerifiesCommitsAndUncommitsTheSampleClockRoutes) {
  EXPECT_EQ(timingLine("PCI-7566T"),
            "ok timing: PCI-7566T: 1000.0 Hz = 20MHzTimebase / 1 / 20000; routes committed (selectors 0, 21, 40, 42, "
            "43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56), uncommitted");
  EXPECT_EQ(timingLine("PXI-7610T"),
            "ok timing: PXI-7610T: 1000.0 Hz = 20MHzTimebase / 1 / 20000; routes committed (selectors 2, 23, 42, 44, "
            "45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58), uncommitted");
  // The 38xx module's registrar: the same PXI topography and selectors.
  EXPECT_EQ(timingLine("PXI-3800"),
            "ok timing: PXI-3800: 1000.0 Hz = 20MHzTimebase / 1 / 20000; routes committed (selectors 2, 23, 42, 44, "
            "45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58), uncommitted");
}
