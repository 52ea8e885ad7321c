// travex demo's ao-waveform step on the demo board (PCI-7566T, no FIFO: the stream fills the update
// latch on interrupts): a continuous task regenerating its buffer on the engine's thread, the rate
// changed to 3000 Hz at the next update and the ground reference switched while it runs; the
// controls the primitives received are those the running changes call for.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/helpers/runCommand.h"

TEST(AOWaveformDemo, TheRunningTaskTakesTheNewRateAtAnUpdateAndSwitchesTheGroundReference) {
  int exitCode = -1;
  std::string line;
  for (const std::string& l : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo", exitCode))
    if (l.find(" ao-waveform: ") != std::string::npos) line = l;
  EXPECT_EQ(line.rfind("ok ao-waveform: PCI-7566T: Dev1/ao0:1 continuous, 100 samples regenerated at 1 kHz, "
                       "mechanism 10204; 4932 set to 3000 while running: divisor 6667, 2999.85 Hz; ",
                       0),
            0u)
      << line;
  // At least 60 periods at 1 kHz before the change (more when the host thread is late to make
  // it); the rest of the first 1000 updates at the new period.
  std::smatch before;
  const std::regex rates("measured 1000\\.00 Hz over ([0-9]+) periods, then 2999\\.85 Hz over ");
  ASSERT_TRUE(std::regex_search(line, before, rates)) << line;
  EXPECT_GE(std::stoi(before[1]), 60) << line;
  EXPECT_NE(line.find("first volts ao0 0.0000 V, ao1 -8.9999 V; 304 on and off followed by the switch"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("tBaseAOGroundRefSupervisor 1, 257, 258, 4"), std::string::npos) << line;
  EXPECT_NE(line.find("tBaseAOTimingSupervisor 1, 2, 262 (6667) = 1, 3, 4"), std::string::npos) << line;
  EXPECT_NE(line.find("tBufferOutputStreamKernelModeSupervisor 1, 2, 3, 4"), std::string::npos) << line;
}
