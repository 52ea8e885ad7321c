// What travex says of itself and of steps it cannot run: its versions, a demo without the library
// that stops at the load, a step that has nothing to do on the board marked skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

TEST(TravexHost, VersionNamesTheHostAndTheLibrary) {
  int code = -1;
  const auto lines = nTestSupport::runTravex("--version", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("travex ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(", library "), std::string::npos) << lines[0];
}

TEST(TravexHost, ADemoWithoutTheLibraryStopsAtTheLoad) {
  int code = -1;
  const auto failed = nTestSupport::runLines("QVTNRU_LIBRARY=/nonexistent/libqvtnru.so " + std::string(QV_TRAVEX_PATH) +
                                                 " demo 2>&1",
                                             code);
  EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 1) << code;
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("FAILED load: cannot load /nonexistent/libqvtnru.so: ", 0), 0u) << failed[0];
}

TEST(TravexHost, ADemoStepWithNothingToDoOnTheBoardIsSkipped) {
  int code = -1;
  std::string line;
  // The model in any case.
  for (const std::string& l : nTestSupport::runTravex("demo --board pci-7562t", code))
    if (l.find(" ao-write: ") != std::string::npos) line = l;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(line, "skip ao-write: PCI-7562T has no memory-mapped analog output");
}
