// travex demo, step accessories: an HPB-68 on the demo board, its chain and attributes through a
// task and its cold-junction sensor read through it (in volts only where the block names no sensor
// on the board's channel); then a KS-5650 cabled to the demo board, entered into the configuration
// store by the host, its module channels mapped by the loaded library's KCM supplier and mapper; the
// output module only on a board with analog output. 30 V at the AI41 is read back through a task's
// module channel from the 6 V it puts on the board (through the module expert over the host's board
// channel where no task verifies), and 12 mA driven through the CO60's channel of a second task
// from 6 V.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/runCommand.h"

namespace {
std::string accessoriesLine(const std::string& board) {
  int exitCode = -1;
  std::string step;
  for (const std::string& line :
       nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --board " + board + " 2>&1", exitCode))
    if (line.find(" accessories:") != std::string::npos) step = line;
  return step;
}

const std::string kInputChains =
    "slot 2 ai0: Dev1/ai2; slot 2/ai0 nQVTNX100::tKCMDeviceExpert, slot 2 ai1: Dev1/ai10; slot 2/ai1 "
    "nQVTNX100::tKCMDeviceExpert";
std::string terminalBlock(const std::string& board, const std::string& reading) {
  return "HPB-68 on connector 0 of the " + board +
         ": ai3 tAccessoriesDeviceExpert > tConnectionExpert > tTNAIDeviceExpert; ai0 6432 (cold-junction channel) \"ai0\" "
         "6436 (sensor range initializer) \"nQVTNX100::tHPB_68CJCSensorARI\"; ai3 8650 (accessory) \"HPB-68\" "
         "8654 (signal pin) \"0\" 8655 (reference pin) \"0\" 8853 (connector) \"\"; " +
         reading + "; ";
}
const std::string kReading = "; ai0: 30.000 V, board ai2 6.000 V";
}  // namespace

TEST(AccessoriesDemo, MapsTheCarriersModuleChannelsOntoTheBoard) {
  EXPECT_EQ(accessoriesLine("PCI-7566T"), "ok accessories: " + terminalBlock("PCI-7566T", "ai0 0.250 V, 25.0 degrees") +
                                              "KS-5650 on connector 0 of the PCI-7566T: " + kInputChains +
                                              ", slot 8 ao0: Dev1/ao0; slot 8/ao0 nQVTNX100::tKCMAODeviceExpert" +
                                              kReading + ", ao0: 0.012000 A, board ao0 6.000 V");
  EXPECT_EQ(accessoriesLine("PXI-3800"), "ok accessories: " + terminalBlock("PXI-3800", "ai0 0.250 V, 25.0 degrees") +
                                             "KS-5650 on connector 0 of the PXI-3800: " + kInputChains + kReading);
}

// The QUBX-2730's channels are "_ai0"...: the block's list names no sensor on "_ai0" (its
// cold-junction channel stays "ai0"), so the step reads the channel in volts and names no scale.
TEST(AccessoriesDemo, OnHiddenChannelNamesTheBlocksChannelIsReadWithoutASensorScale) {
  const std::string line = accessoriesLine("QUBX-2730");
  EXPECT_EQ(line.rfind("ok accessories: HPB-68 on connector 0 of the QUBX-2730: _ai3 tAccessoriesDeviceExpert > "
                       "tConnectionExpert > tTNAIDeviceExpert; _ai0 6432 (cold-junction channel) \"ai0\" 6436 (sensor range initializer) \"\"; "
                       "_ai3 8650 (accessory) \"HPB-68\" ",
                       0),
            0u)
      << line;
  EXPECT_NE(line.find("; _ai0 0.250 V, no sensor initializer; KS-5650 on connector 0 of the QUBX-2730: "),
            std::string::npos)
      << line;
  // The carrier's module channels would sit on user channels the board does not have.
  EXPECT_NE(line.find("; module channels not read: the board has no user channel ai2"), std::string::npos) << line;
}
