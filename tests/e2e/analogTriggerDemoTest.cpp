// travex demo, step analog-trigger: the start trigger as an analog edge on PFI0 through the board's
// circuit, on an emulated KLT-7610T unless the demo board has the circuit itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/runCommand.h"

namespace {
std::string analogTriggerLine(const std::string& options) {
  int exitCode = -1;
  std::string step;
  for (const std::string& line : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo" + options + " 2>&1", exitCode))
    if (line.find(" analog-trigger:") != std::string::npos) step = line;
  return step;
}
}  // namespace

TEST(AnalogTriggerDemo, ArmsCountsAndDisarmsTheBoardsCircuit) {
  const std::string klt =
      "ok analog-trigger: KLT-7610T (PCI-7566T has no analog-trigger circuit): start trigger on PFI0 at 0.0 V, hysteresis 1.015625 V: mode 3, codes 128 and 141; "
      "PFI0 from -2 V to +2 V: 1 comparison event; uncommitted, disarmed";
  // The default demo board has no circuit.
  EXPECT_EQ(analogTriggerLine(""), klt);
  // A 12-bit circuit converting on a range symmetric about 0 V.
  EXPECT_EQ(analogTriggerLine(" --board PCI-7561T"),
            "ok analog-trigger: PCI-7561T: start trigger on PFI0 at 0.0 V, hysteresis 1.0009765625 V: mode 3, codes 2048 "
            "and 2253; PFI0 from -2 V to +2 V: 1 comparison event; uncommitted, disarmed");
}
