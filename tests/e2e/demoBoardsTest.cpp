// travex demo --board MODEL on one board of each variant group of the later catalogue rows: every
// step prints ok or skip, the AI task steps print ok, and ao-task and ao-waveform are skipped
// exactly on the input-only boards (ao-waveform prints ok on the others). Steps a board still fails
// on are named per case and left out of the check.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace {
struct tBoardCase {
  const char* model;
  bool analogOutput;
  std::set<std::string> open;  // steps that still fail on this board
};

const std::vector<tBoardCase>& cases() {
  static const std::vector<tBoardCase> table = {
      {"PCI-MFX-16T-1", true, {}},    // 12-bit, external reference
      {"PCI-MFX-16XT-50", true, {}},  // CS5101A converter, no AO FIFO
      {"PXI-3800", false, {}},  // input only, on the 38xx module's registrar
      {"PXI-7561T", true, {}},  // 64 channels
      {"PXI-7432T", true, {}},  // XT-3
      {"QUBX-2730", false, {}},  // hidden "_ai" channel names
      {"SlotCard-7484T", true, {}},  // no DMA: on-demand reads through the kernel FIFO tap
      {"SlotCard-7692T", true, {}},  // analog trigger, the same FIFO tap
  };
  return table;
}

std::string stepOf(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::size_t colon = line.find(':');
  return space == std::string::npos || colon == std::string::npos ? "" : line.substr(space + 1, colon - space - 1);
}
}  // namespace

TEST(DemoBoards, EveryStepPrintsOkOrSkipOnEachVariantBoard) {
  for (const tBoardCase& c : cases()) {
    SCOPED_TRACE(c.model);
    int exitCode = -1;
    const std::vector<std::string> lines =
        nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --board " + c.model, exitCode);
    std::set<std::string> seen;
    for (const std::string& line : lines) {
      const std::string step = stepOf(line);
      seen.insert(step);
      if (c.open.count(step)) continue;
      const bool ok = line.rfind("ok ", 0) == 0;
      const bool skip = line.rfind("skip ", 0) == 0;
      EXPECT_TRUE(ok || skip) << line;
      if (step.rfind("ai-task", 0) == 0 || step == "ai-verify") {
        EXPECT_TRUE(ok) << line;
        EXPECT_NE(line.find(std::string(": ") + c.model + ": Dev1/"), std::string::npos) << line;
      }
      if ((step == "ao-task" || step == "ao-waveform") && !c.analogOutput) {
        EXPECT_EQ(line, "skip " + step + ": " + c.model + " has no analog output");
      }
      if (step == "ao-waveform" && c.analogOutput) {
        EXPECT_TRUE(ok) << line;
        EXPECT_NE(line.find("divisor 6667, 2999.85 Hz"), std::string::npos) << line;
      }
      if (step == "ao-task" && c.analogOutput && ok) {
        EXPECT_NE(line.find("ao0 5.0000 V, ao1 -2.5000 V"), std::string::npos) << line;
      }
    }
    for (const char* step :
         {"bring-up", "ao-task", "ao-waveform", "ai-verify", "ai-task", "ai-task-continuous", "ai-task-on-demand",
          "accessories"}) {
      EXPECT_TRUE(seen.count(step)) << step;
    }
    if (c.open.empty()) {
      EXPECT_EQ(exitCode, 0);
    }
  }
}
