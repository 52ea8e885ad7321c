// travex demo --board MODEL on one board of each variant group of the later catalogue rows: every
// step that can run on the board prints ok (the steps check their own figures), and only those that
// cannot skip: ao-task and ao-waveform on the input-only boards, ao-write also on the boards whose
// analog output is not memory-mapped. Steps a board still fails on are named per case and left out
// of the check.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace {
enum class tOutput { kNone, kBuffered, kMemoryMapped };

struct tBoardCase {
  const char* model;
  tOutput output;
  std::set<std::string> open;  // steps that still fail on this board
  bool analogOutput() const { return output != tOutput::kNone; }
  // The steps the board gives nothing to run on.
  std::set<std::string> skips() const {
    if (output == tOutput::kNone) return {"ao-write", "ao-task", "ao-waveform"};
    if (output == tOutput::kBuffered) return {"ao-write"};
    return {};
  }
};

const std::vector<tBoardCase>& cases() {
  static const std::vector<tBoardCase> table = {
      {"PCI-MFX-16T-1", tOutput::kMemoryMapped, {}},    // 12-bit, external reference
      {"PCI-MFX-16XT-50", tOutput::kMemoryMapped, {}},  // CS5101A converter, no AO FIFO
      {"PXI-3800", tOutput::kNone, {}},  // input only, on the 38xx module's registrar
      {"PXI-7561T", tOutput::kMemoryMapped, {}},  // 64 channels
      {"PXI-7432T", tOutput::kMemoryMapped, {}},  // XT-3
      {"QUBX-2730", tOutput::kNone, {}},  // hidden "_ai" channel names
      {"SlotCard-7484T", tOutput::kBuffered, {}},  // no DMA: on-demand reads through the kernel FIFO tap
      {"SlotCard-7692T", tOutput::kBuffered, {}},  // analog trigger, the same FIFO tap
  };
  return table;
}

std::string stepOf(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::size_t colon = line.find(':');
  return space == std::string::npos || colon == std::string::npos ? "" : line.substr(space + 1, colon - space - 1);
}
}  // namespace

TEST(DemoBoards, EveryStepThatCanRunPrintsOkOnEachVariantBoard) {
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
      if (c.skips().count(step)) EXPECT_TRUE(skip) << line;
      else EXPECT_TRUE(ok) << line;
      if (step.rfind("ai-task", 0) == 0 || step == "ai-verify") {
        EXPECT_TRUE(ok) << line;
        EXPECT_NE(line.find(std::string(": ") + c.model + ": Dev1/"), std::string::npos) << line;
      }
      if ((step == "ao-task" || step == "ao-waveform") && !c.analogOutput()) {
        EXPECT_EQ(line, "skip " + step + ": " + c.model + " has no analog output");
      }
      if (step == "ao-write" && c.output == tOutput::kBuffered) {
        EXPECT_EQ(line, "skip ao-write: " + std::string(c.model) + " has no memory-mapped analog output");
      }
      if (step == "ao-waveform" && c.analogOutput()) {
        EXPECT_TRUE(ok) << line;
        EXPECT_NE(line.find("divisor 6667, 2999.85 Hz"), std::string::npos) << line;
      }
      if (step == "ao-task" && c.analogOutput() && ok) {
        EXPECT_NE(line.find("ao0 5.0000 V, ao1 -2.5000 V"), std::string::npos) << line;
      }
    }
    for (const char* step :
         {"bring-up", "ao-write", "ao-task", "ao-waveform", "ai-verify", "ai-task", "ai-task-continuous", "ai-task-on-demand",
          "accessories"}) {
      EXPECT_TRUE(seen.count(step)) << step;
    }
    if (c.open.empty()) {
      EXPECT_EQ(exitCode, 0);
    }
  }
}
