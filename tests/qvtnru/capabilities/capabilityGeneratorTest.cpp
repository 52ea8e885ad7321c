// The capability generator refuses data that breaks the format or disagrees with the catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/generatorRun.h"

namespace {
// Runs the Python generator capabilities.py on its tables, first on the data unchanged and then
// with single texts replaced by ones that must be refused. kFiles and sources() name the inputs,
// and both tests pass the same list, so a case may spoil a capability table or the board
// catalogue. Acceptance is judged by output and exit code together, refusal by a piece of the
// message. A new capability table belongs in kFiles, since sources() builds its paths from it.
const char* const kFiles[] = {"rows.tsv",     "aiDevice.tsv", "aiTiming.tsv",      "aiChannel.tsv",
                              "aoDevice.tsv", "aoTiming.tsv", "aoChannel.tsv",     "terminalKinds.tsv"};

// The catalogue belongs to the inputs because rows are compared with it from either side: one case
// below renames a product in rows.tsv, another in boards.tsv, and both must fail on the mismatch.
std::vector<std::string> sources() {
  std::vector<std::string> sources;
  for (const char* f : kFiles) sources.push_back(std::string("data/capabilities/") + f);
  sources.push_back("data/catalogue/boards.tsv");
  sources.push_back("data/catalogue/channels.ini");
  return sources;
}
}  // namespace

TEST(CapabilityGenerator, AcceptsTheDataAsItStands) {
  // Starts at a value other than 0, so the check below cannot pass on an exit code that was never
  // stored.
  int exitCode = -1;
  // The output must be empty besides the zero exit code, so a run that succeeds but prints
  // something fails too.
  EXPECT_EQ(nTestSupport::runGeneratorOnCopies("capabilities.py", sources(), "", "", "", exitCode), "");
  EXPECT_EQ(exitCode, 0);
}

TEST(CapabilityGenerator, RefusesWhatBreaksTheFormat) {
  // Each case gives the file, the text to find, the text put in its place and a part of the
  // expected message. Tabs are part of the match, and the old text is spelt as the table has it,
  // so a change of the data can need a change here. Some cases sit right at a limit: 4294967296 is
  // one more than a u32 holds. Others keep the value and break only the notation, such as 0.0010
  // for 0.001.
  nTestSupport::expectGeneratorRefusals("capabilities.py", sources(), {
      // A content sets a position that is not marked varies, or leaves a "*" open.
      {"aiDevice.tsv", "8\t512\t[0, 512]", "8\t512\t[0, 512]\n9\t0\t{0}", "position 9 is not marked varies"},
      {"aiDevice.tsv", "8\t512\t[0, 512]", "9\t0\t{0}", "not marked varies"},
      {"aoDevice.tsv", "[content fifo512]\n2\t512\t[0, 512]", "[content fifo512]\n2\t512\t=", "leaves position 2 open"},
      // Rows: an AI slot missing, AO where the board has none or none where it has it, the catalogue's order.
      {"rows.tsv", "BenchPod-7526\tfifo4096", "BenchPod-7526\t-", "is an AI slot"},
      // Every slot is built: no cell may be pending any more, AI or AO.
      {"rows.tsv", "PCI-7566T\tfifo512", "PCI-7566T\tpending", "aiDevice is pending"},
      {"rows.tsv", "slot7692T\tfifo2048\tanalogTriggers\tslot7692T",
       "slot7692T\tfifo2048\tanalogTriggers\tpending", "aoChannel is pending"},
      {"rows.tsv", "PCI-7523\tfifo512\tB\tpci16\t-", "PCI-7523\tfifo512\tB\tpci16\tnoFIFO", "has no analog output"},
      {"rows.tsv", "PCI-7524\tfifo512\tB\tpci16\tnoFIFO", "PCI-7524\tfifo512\tB\tpci16\t-", "has analog output"},
      {"rows.tsv", "PCI-7563T\tfifo512", "PCI-7564T\tfifo512", "is PCI-7563T in the catalogue"},
      {"rows.tsv", "KLT-7610T\tfifo512\tC", "KLT-7610T\tfifo512\tE", "aiTiming has no [content E]"},
      {"boards.tsv", "PCI-7523\t0x28B0", "PCI-7523X\t0x28B0", "is PCI-7523X in the catalogue"},
      // Ranges that do not fit their type.
      {"aiDevice.tsv", "9\t8903\tu32\t0\t{0}", "9\t8903\tu32\t0\t{4294967296}", "does not fit u32"},
      {"aiDevice.tsv", "10\t4625\ti32\t10159\t{10252, 10159}", "10\t4625\ti32\t10159\t[10159, 10252]",
       "i32 has no continuous range"},
      {"aoDevice.tsv", "2\t2048\t[0, 2048]", "2\t2048\t{2048}", "u64 has no discrete range"},
      {"aiDevice.tsv", "12\t8880\tf64\t0.001\t[0.0, 4294967.295]", "12\t8880\tf64\t0.001\t[1.0, 0.5]",
       "minimum above maximum"},
      {"aiTiming.tsv", "16\t6230\tf64\t2.0\t[-max, +max]", "16\t6230\tf64\t2.0\t[-max, +inf]", "+inf only"},
      {"aiTiming.tsv", "4\t5719\tlist\t[\"\"]\tnone", "4\t5719\tlist\t[\"\"]\t{\"\"}", "a list clause has no range"},
      {"aiTiming.tsv", "78\t8784\tu32\t4294967295", "78\t8784\tu32\t4294967296", "does not fit u32"},
      // Any other notation.
      {"aiDevice.tsv", "12\t8880\tf64\t0.001", "12\t8880\tf64\t0.0010", "shortest form"},
      {"aiDevice.tsv", "12\t8880\tf64\t0.001\t[0.0, 4294967.295]", "12\t8880\tf64\t0.001\t[0.0,4294967.295]",
       "write [0.0, 4294967.295]"},
      {"aiTiming.tsv", "2\t5269\tf64\t20000000.0", "2\t5269\tf64\t2e7", "shortest form"},
      {"aiDevice.tsv", "[0.0, 4294967.295]", "[0.0, 4294967.295; 0]", "write [0.0, 4294967.295]"},
      {"aiTiming.tsv", "6\t4867\tf64\t20000000.0\t[minpos, 20000000.0]",
       "6\t4867\tf64\t20000000.0\t[2.2250738585072014e-308, 20000000.0]", "write minpos"},
      {"aiChannel.tsv", "{0.05, 0.5, 5.0, 10.0; 0, 2, 1}", "{0.05, 0.5, 5.0, 10.0; 0, 0, 0}", "write {0.05"},
      {"aiDevice.tsv", "3\t10727\tlist\t[\"\"]", "3\t10727\tlist\t[]", "a list default is"},
      {"aiDevice.tsv", "13\t8985\tu32", "13\t8985\tu16", "is not one of"},
      {"aiDevice.tsv", "13\t8985", "14\t8985", "position 14, expected 13"},
      {"aiTiming.tsv", "18\t5127\twstring\t\"PFI0\"\tnone\tsetDefaultPFI0", "18\t5127\twstring\t\"PFI0\"\tnone\t-",
       "goes through setDefaultPFI0"},
      {"aoTiming.tsv", "50\t12540\tu32\t0\tnone\tinitU32Attribute", "50\t12540\tu32\t0\tnone\tinitU64Attribute",
       "initU64Attribute does not take"},
      {"aoTiming.tsv", "[content benchPod]", "[content unused]\n14\t=\t{10150}\n\n[content benchPod]",
       "no row names [content unused]"},
      {"terminalKinds.tsv", "kTerminalConfigurations_3\tkUsages", "kTerminalConfigurations_9\tkUsages",
       "not a list the catalogue exports"},
      {"terminalKinds.tsv", "2\tkTerminalConfigurations_0_3", "2\tkTerminalConfigurations_3", "same key"},
  });
}
