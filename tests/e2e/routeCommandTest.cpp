// travex route prints the selectors of a route on the board's topography; travex demo's topography
// step inflates the demo board's topography once and releases it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

using nTestSupport::runLines;

namespace {
// Error output is merged into standard output, so the returned lines also hold the messages of a
// failing command. The arguments go into the command line unquoted, so spaces separate them.
std::vector<std::string> travex(const std::string& arguments, int& exitCode) {
  return runLines(std::string(QV_TRAVEX_PATH) + " " + arguments + " 2>&1", exitCode);
}
}  // namespace

TEST(RouteCommand, PrintsTheSelectorsOfTheRoute) {
  struct tCase {
    const char* arguments;
    std::vector<std::string> lines;
  };
  // Each case gives the complete expected output, so an extra, missing or reordered line fails it.
  // In a route of two selectors the first one's destination is the second one's source: 42 drives
  // ZRK/AI/AI_START1_Raw, which 43 then takes as its input.
  const tCase cases[] = {
      {"route PCI-7566T ai/SampleClock PFI7",
       {"PCI-7566T: nQVTNR100::tPCIRoutableRegistrar -> nPCITarnSeries::tTopography",
        "ai/SampleClock -> PFI7: 1 selector", "  selector 20: PFI7 <- ai/SampleClock (input 0)"}},
      {"route QUBX-2730 zrk/pfi7 _qubxPxiTrig1",
       {"QUBX-2730: nQVTNR100::tNoSYNKWithOBRRoutableRegistrar -> nNoSYNKWithOBRTarnSeries::tTopography",
        "PFI7 -> _qubxPxiTrig1: 1 selector (zrk/pfi7 is PFI7 on this board)", "  selector 1: _qubxPxiTrig1 <- PFI7 (input 0)"}},
      {"route PXI-3800 ai/StartTrigger PXI_Trig0",
       {"PXI-3800: nQVKSD100::n38xx::tPXIRoutableRegistrar -> nPXITarnSeries::tTopography",
        "ai/StartTrigger -> PXI_Trig0: 1 selector", "  selector 34: PXI_Trig0 <- ai/StartTrigger (input 0)"}},
      {"route PCI-7566T PFI1 ai/StartTrigger --inverted",
       {"PCI-7566T: nQVTNR100::tPCIRoutableRegistrar -> nPCITarnSeries::tTopography",
        "PFI1 -> ai/StartTrigger, inverted: 2 selectors",
        "  selector 42: ZRK/AI/AI_START1_Raw <- PFI1 (input 2)",
        "  selector 43: ai/StartTrigger <- ZRK/AI/AI_START1_Raw (input 1, inverted)"}},
      // PXI trigger names on a PCI board are its SYNK lines; the model in any case.
      {"route pci-7562t PXI_Trig0 ai/StartTrigger",
       {"PCI-7562T: nQVTNR100::tPCIRoutableRegistrar -> nPCITarnSeries::tTopography",
        "SYNK0 -> ai/StartTrigger: 2 selectors (PXI_Trig0 is SYNK0 on this board)",
        "  selector 42: ZRK/AI/AI_START1_Raw <- SYNK0 (input 11)",
        "  selector 43: ai/StartTrigger <- ZRK/AI/AI_START1_Raw (input 0)"}},
  };
  for (const tCase& c : cases) {
    // Starts at a failing value, so the check for 0 passes only if the run sets it.
    int exitCode = -1;
    EXPECT_EQ(travex(c.arguments, exitCode), c.lines) << c.arguments;
    EXPECT_EQ(exitCode, 0) << c.arguments;
  }
}

TEST(RouteCommand, ReportsARouteThatCannotBeFound) {
  // Starts at 0 here because a nonzero code is expected.
  int exitCode = 0;
  const auto lines = travex("route PCI-7566T PFI1 Low", exitCode);
  EXPECT_NE(exitCode, 0);
  // Stops the test before lines[1] is read if the output has another length.
  ASSERT_EQ(lines.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test;
  // whatever follows the component name is left open.
  EXPECT_EQ(lines[1].rfind("travex route: no route from PFI1 to Low: no route between the terminals (-89102 qvmru ", 0), 0u)
      << lines[1];
}

TEST(RouteCommand, DemoInflatesTheTopographyOnceAndReleasesIt) {
  int exitCode = -1;
  std::string line;
  // Demo prints other lines too; only the topography one is kept. If none matches, the line stays
  // empty and the comparison below fails.
  for (const std::string& l : travex("demo", exitCode))
    if (l.find(" topography:") != std::string::npos) line = l;
  EXPECT_EQ(exitCode, 0);
  // The whole line is compared, so a change in the terminal or edge count, or in the selectors
  // chosen, has to be repeated here.
  EXPECT_EQ(line,
            "ok topography: PCI-7566T: nQVTNR100::tPCIRoutableRegistrar -> nPCITarnSeries::tTopography, inflated once "
            "(87 terminals, 479 edges); ai/SampleClockTimebase -> ai/SampleClock through selectors 50, 51; released");
}
