// travex boards prints the catalogue in table order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

using nTestSupport::runLines;

TEST(BoardsCommand, PrintsALinePerBoardInTableOrder) {
  int exitCode = -1;
  const auto lines = runLines(std::string(QV_TRAVEX_PATH) + " boards", exitCode);
  EXPECT_EQ(exitCode, 0);
  // Stops the test on a wrong count, so the fixed indices up to 36 stay in range.
  ASSERT_EQ(lines.size(), 37u);
  // Fields are separated by tabs, starting with product code and name. Rows sampled from start to
  // end reveal a line that moved.
  EXPECT_EQ(lines[0], "0x70FA\tBenchPod-7525\t16\t16\t2");
  EXPECT_EQ(lines[5], "0x28B0\tPCI-7523\t16\t16\t0");
  EXPECT_EQ(lines[10], "0x1330\tPCI-7561T\t64\t16\t2");
  EXPECT_EQ(lines[16], "0x18B0\tPCI-7432T\t16\t16\t2");
  EXPECT_EQ(lines[21], "0x0162\tPCI-MFX-16XT-50\t16\t16\t2");
  EXPECT_EQ(lines[33], "0x0329\tQUBX-2730\t8\t16\t0");
  EXPECT_EQ(lines[36], "0x02C4\tSlotCard-7692T\t16\t12\t2");
}
