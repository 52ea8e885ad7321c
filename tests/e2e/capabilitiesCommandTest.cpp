// travex capabilities prints the clauses of a board's slots as installed; the demo step installs
// every row and checks it against the catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

using nTestSupport::runLines;

namespace {
// Runs the command through a shell and returns its output lines, with the exit status in exitCode.
// Error output is discarded, so a refused call can be recognised by an empty result. Arguments are
// pasted in as they are, so the caller must quote what the shell could split or interpret.
std::vector<std::string> capabilities(const std::string& arguments, int& exitCode) {
  return runLines(std::string(QV_TRAVEX_PATH) + " capabilities " + arguments + " 2>/dev/null", exitCode);
}
}  // namespace

// Lines are tab-separated: slot, clause number, attribute, type, value and permitted values.
// Clause numbers start at 1 while the vector starts at 0, so timing[13] is clause 14.
TEST(CapabilitiesCommand, PrintsALinePerClauseAsInstalled) {
  int exitCode = -1;
  const auto timing = capabilities("KLT-7610T ai-timing", exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(timing.size(), 81u);
  EXPECT_EQ(timing[0], "ai-timing\t1\t4931\twstring\t\"20MHzTimebase\"\tnone");
  EXPECT_EQ(timing[3], "ai-timing\t4\t5719\tlist\t[\"\"]\tnone");
  EXPECT_EQ(timing[13], "ai-timing\t14\t8904 (highest sample rate)\tf64\t6666670.0\t[minpos, 6666666.67]");
  EXPECT_EQ(timing[14], "ai-timing\t15\t5011\ti32\t10230\t{10099, 10103, 10150, 10230}");
  EXPECT_EQ(timing[65], "ai-timing\t66\t6216 (convert rate)\tf64\t250000.0\t[2.22507e-308, 10000000.0]");
  EXPECT_EQ(timing[77], "ai-timing\t78\t8784\tu32\t4294967295\tnone");

  // Every slot of the row in order; a board without analog output has three.
  const auto all = capabilities("KLT-7610T", exitCode);
  EXPECT_EQ(exitCode, 0);
  // The slots follow one another, 216 lines in total. An ai-channel clause is found by skipping
  // the 13 device and 81 timing lines: index 94 + 39 is clause 40.
  ASSERT_EQ(all.size(), 13u + 81 + 42 + 5 + 50 + 25);
  EXPECT_EQ(all[13 + 81 + 39], "ai-channel\t40\t6124\tf64\t350.0\t[1e-07, +inf]");
  EXPECT_EQ(all[13 + 81 + 7], "ai-channel\t8\t6166 (range low)\tf64\t-10.0\t"
                              "{-10.0, -5.0, -2.5, -1.0, -0.5, -0.25, -0.1, -0.05, 0.0; 0, 1, 2}");
  EXPECT_EQ(all.back(), "ao-channel\t25\t6188 (DAC resolution)\tf64\t12.0\t{12.0}");
  // Without analog output the last three slots are missing, which leaves 136 lines.
  EXPECT_EQ(capabilities("PCI-7523", exitCode).size(), 13u + 81 + 42);
  EXPECT_EQ(exitCode, 0);
  const auto channel = capabilities("PCI-7566T ai-channel", exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(channel.size(), 42u);
  // The same clause as on the KLT-7610T, but with four range lows in place of nine: the permitted
  // values depend on the model.
  EXPECT_EQ(channel[7], "ai-channel\t8\t6166 (range low)\tf64\t-10.0\t{-10.0, -5.0, -0.5, -0.05; 0, 1, 2}");
  EXPECT_EQ(channel[25], "ai-channel\t26\t9048\tu32\t1\tnone");

  const auto slotCard = capabilities("SlotCard-7692T ai-timing", exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(slotCard.size(), 81u);
  EXPECT_EQ(slotCard[12], "ai-timing\t13\t4932 (sample rate)\tf64\t1000.0\t[minpos, 6666666.67]");
  EXPECT_EQ(slotCard[14], "ai-timing\t15\t5011\ti32\t10230\t{10099, 10103, 10150, 10230}");
  EXPECT_EQ(slotCard[45], "ai-timing\t46\t4966\ti32\t10230\t{10101, 10103, 10152, 10230}");
  // The default differs from the KLT-7610T's 250000.0, although the limits are the same.
  EXPECT_EQ(slotCard[65], "ai-timing\t66\t6216 (convert rate)\tf64\t500000.0\t[2.22507e-308, 10000000.0]");
  EXPECT_EQ(slotCard[69], "ai-timing\t70\t4917 (convert divisor)\tu32\t40\t[2, 65536]");

  const auto output = capabilities("PXI-7432T ao-channel", exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(output.size(), 25u);
  EXPECT_EQ(output[0], "ao-channel\t1\t307\tu32\t0\t{0}");
  EXPECT_EQ(output[1], "ao-channel\t2\t6202\tu32\t0\tnone");
  EXPECT_EQ(output[15], "ao-channel\t16\t6190 (DAC range high)\tf64\t10.0\t[-11.0, 11.0]");
  EXPECT_EQ(output[17], "ao-channel\t18\t6194 (reference value)\tf64\t5.5\t[0.0, 11.0]");
  EXPECT_EQ(output[19], "ao-channel\t20\t8786 (external reference source)\twstring\t\"EXTREF\"\tnone");
  EXPECT_EQ(output[20], "ao-channel\t21\t8789 (offset value)\tf64\t0.0\t[0.0, 0.0]");
  EXPECT_EQ(output[24], "ao-channel\t25\t6188 (DAC resolution)\tf64\t16.0\t{16.0}");
}

// Takes the models from the boards command, so a model added there is tried here too, once the
// expected count of 37 is raised.
TEST(CapabilitiesCommand, EveryModelAndFilledSlotExitsZero) {
  struct tSlot {
    const char* name;
    size_t clauses;
    bool output;
  };
  // The flag marks slots that exist just on boards with analog outputs; the clause counts are the
  // same for every model.
  const tSlot slots[] = {{"ai-device", 13, false}, {"ai-timing", 81, false}, {"ai-channel", 42, false},
                         {"ao-device", 5, true},   {"ao-timing", 50, true},  {"ao-channel", 25, true}};
  int exitCode = -1;
  const auto boards = runLines(std::string(QV_TRAVEX_PATH) + " boards", exitCode);
  ASSERT_EQ(boards.size(), 37u);
  for (const std::string& line : boards) {
    // product ID, model, AI channels, ADC bits, AO channels
    const size_t model = line.find('\t') + 1;
    const size_t aoCount = line.rfind('\t') + 1;
    const std::string name = line.substr(model, line.find('\t', model) - model);
    const bool output = line.substr(aoCount) != "0";
    for (const tSlot& slot : slots) {
      if (slot.output && !output) continue;
      // Reset before the run, so a zero left by the previous one cannot pass for success.
      exitCode = -1;
      // The single quotes keep the model name one shell word, whatever characters it has.
      EXPECT_EQ(capabilities("'" + name + "' " + slot.name, exitCode).size(), slot.clauses) << name << " " << slot.name;
      EXPECT_EQ(exitCode, 0) << name << " " << slot.name;
    }
  }
}

TEST(CapabilitiesCommand, WrongArguments) {
  // Starts at 0, the value that would fail the check, so a non-zero status must come from the
  // command itself. The three cases are a slot the board lacks, an unknown board and an unknown
  // slot.
  int exitCode = 0;
  EXPECT_TRUE(capabilities("PCI-7523 ao-device", exitCode).empty());
  EXPECT_NE(exitCode, 0);
  exitCode = 0;
  EXPECT_TRUE(capabilities("NoSuchBoard", exitCode).empty());
  EXPECT_NE(exitCode, 0);
  exitCode = 0;
  EXPECT_TRUE(capabilities("KLT-7610T ai-nothing", exitCode).empty());
  EXPECT_NE(exitCode, 0);
}

TEST(CapabilitiesDemo, StepInstallsEveryRow) {
  int exitCode = -1;
  std::string step;
  for (const std::string& line : runLines(std::string(QV_TRAVEX_PATH) + " demo", exitCode))
    if (line.find(" capabilities:") != std::string::npos) step = line;
  // The total agrees with the slot sizes: 37 rows of 136 input clauses make 5032, and the other
  // 2160 are 80 output clauses for each of 27 rows.
  EXPECT_EQ(step, "ok capabilities: rows 1-37: 7192 clauses installed, catalogue cross-checks hold");
}
