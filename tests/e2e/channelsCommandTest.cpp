// travex channels MODEL and the demo step channels: the records of the library's physical-channel
// supplier for an emulated board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace {
// Shared by the analog input records compared below, which differ in their name and second field.
const std::string kAIUsages =
    "1000010134,1000010278,1000010300,1000010311,1000010301,1000010302,1000010303,1000010322,1000010323";

// Returns the tab-separated field n, counted from 0. The last field works too, as substr cuts the
// length at the line's end. The line must have more than n fields: a failed find plus 1 wraps to 0
// and the count restarts at the beginning.
std::string fieldOf(const std::string& line, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = line.find('\t', start) + 1;
  return line.substr(start, line.find('\t', start) - start);
}
}  // namespace

TEST(ChannelsCommand, ListsTheRecordsOfAnEmulatedBoard) {
  int exitCode = -1;
  const std::vector<std::string> lines =
      nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " channels KLT-7610T", exitCode);
  EXPECT_EQ(exitCode, 0);
  // Records are grouped by kind: inputs from 0, internal channels from 16, outputs from 35,
  // digital from 37 and counters from 46.
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[0], "ai0\t10106,10078,10083\t" + kAIUsages + "\tnQVTNX100::tTNAIDeviceExpert\t-\t-");
  // Unlike ai0, ai8 lacks 10106 in its second field.
  EXPECT_EQ(lines[8], "ai8\t10078,10083\t" + kAIUsages + "\tnQVTNX100::tTNAIDeviceExpert\t-\t-");
  EXPECT_EQ(fieldOf(lines[16], 0), "_aognd_vs_aognd");
  EXPECT_EQ(lines[35], "ao0\t10083\t1100010322\tnQVTNX100::tTNAODeviceExpert\t-\t-");
  // A port lists its lines in the fifth field, while a line's record gives its own short name in
  // the sixth.
  EXPECT_EQ(lines[37],
            "port0\t-\t1200010420,1300010421\t-\tport0/line0,port0/line1,port0/line2,port0/line3,port0/line4,"
            "port0/line5,port0/line6,port0/line7\t-");
  EXPECT_EQ(lines[41], "port0/line3\t-\t1200010420,1300010421\tnQVCDX100::tDigDeviceExpert (not in this library)\t-\tline3");
  EXPECT_EQ(lines[48], "freqout\t-\t1500010119\tnQVZRKX100::tZRKCounterDeviceExpert (not in this library)\t-\t-");

  nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " channels PCI-0000 2>/dev/null", exitCode);
  EXPECT_NE(exitCode, 0);
}

TEST(ChannelsCommand, DemoStepCountsTheRecordsByKind) {
  int exitCode = -1;
  std::string step;
  for (const std::string& line :
       nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --board KLT-7610T", exitCode))
    if (line.find(" channels:") != std::string::npos) step = line;
  EXPECT_EQ(exitCode, 0);
  // The counts by kind add up to the 49 records listed by the channels command: 16 + 19 + 2 + 9 +
  // 3.
  EXPECT_EQ(step,
            "ok channels: KLT-7610T: 49 records from nQVTNX100::tMFXPhysicalChannelSupplier (16 ai, 19 internal, "
            "2 ao, 9 digital, 3 counters)");
}
