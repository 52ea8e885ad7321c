// travex demo's routes step: the library's sample-output route expert exports ai/SampleStart to PFI7
// on the demo board; the commit operations set the timing chip's selectors and the uncommit
// operations put back what was there.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/runCommand.h"

TEST(DemoRoutes, ExportsTheSampleClockAndRestoresTheChip) {
  int exitCode = -1;
  std::string line;
  for (const std::string& l : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo 2>&1", exitCode))
    if (l.find(" routes:") != std::string::npos) line = l;
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(line,
            "ok routes: PCI-7566T: ai/SampleStart -> ai/SamplePulse, ai/SampleClock -> PFI7 (selectors 20, 21); "
            "restored after uncommit");
}
