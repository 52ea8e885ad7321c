// The attribute reflector's answers over the catalogue: a table of questions on representative boards
// of each family, and the paths the catalogue never takes, on altered copies of a board.
#include <map>
#include <memory>
#include <set>

#include "tests/qvtnru/device/reflectorHarness.h"

namespace {
using namespace nReflectorTest;

// Representative boards: the 38-entry digital lists (rows 4, 10, 27), the 64-channel boards (11, 13,
// 18), boards without analog output (6, 13, 34, QUBX-2730 with its underscore names), and the
// PCI-7432T, PCI-7524, PCI-MFX-16XT-50 and SlotCard-7566T rows the edge cases name.
const char* const kBoards[] = {"BenchPod-7526", "PCI-7485T",       "PXI-7485T",      "PCI-7561T", "PCI-7563T",
                               "PCI-7351T",     "PCI-7523",        "QUBX-2730",      "PCI-7432T", "PCI-7524",
                               "PCI-MFX-16XT-50", "SlotCard-7566T"};
// Together with kWithoutAO this splits the twelve entries of kBoards, nine here and three there,
// with no model in both. A board added to kBoards must join one of the two lists as well, or the
// analog output rows that use these constants will not ask it anything.
const char* const kWithAO = "BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7561T,PCI-7351T,PCI-7432T,PCI-7524,PCI-MFX-16XT-50,SlotCard-7566T";
const char* const kWithoutAO = "PCI-7563T,PCI-7523,QUBX-2730";
constexpr i32 kNotOffered = -200197;

// One question and its whole expected answer: every model in boards is asked for attribute id on
// channel, and both the status code and all the values must agree. The members are filled by
// position in kCases, so changing their order means changing every row.
struct tCase {
  // The names are split at bare commas without trimming, so a space after a comma would become
  // part of the next model name.
  const char* boards;  // models separated by commas; "*" for every representative board
  u32 id;
  // Empty for a device-wide question. Several rows vary the case on purpose, such as "AI15" or
  // "PoRt0/LiNe2", to show that channel lookup ignores it.
  const char* channel;
  // One string for each value handed to the sink, in order. A list counts as a single value in
  // brackets: {"0", "200000"} means two values, while {"[20000000, 100000]"} means one list of two
  // entries. {"[]"} is an empty list that was answered, and {} is no answer at all.
  std::vector<std::string> values;
  // Checked independently of values, because a failing code does not imply an empty answer:
  // attribute 10659 on "ao2" expects both "[]" and kNotOffered.
  i32 code;
};

// Turns the boards text of a row into model names. "*" gives all of kBoards; otherwise
// "PCI-7561T,PCI-7563T" gives two names in that order. An empty text gives an empty vector, so
// such a row would run no checks and still pass. "*" is recognised only when it is the whole text,
// not as one item among others.
std::vector<std::string> modelsOf(const char* boards) {
  std::vector<std::string> out;
  if (std::string(boards) == "*") return {std::begin(kBoards), std::end(kBoards)};
  std::stringstream in(boards);
  std::string m;
  while (std::getline(in, m, ',')) out.push_back(m);
  return out;
}

// Each row stands alone, and its expectation holds for every board it names, so boards that differ
// for one attribute need separate rows: 9017 takes four, for 8192, 4096, 2048 and 1024. Order
// inside a list matters, since the list is compared as one text: 10640 runs from narrow to wide,
// while 9022 starts with 10. 9022 and 9023 pair up by position, so on PCI-7432T the ninth entries,
// 10 and 0, are the range from 0 to 10. The rows also supply the IDs for
// EveryBoardAnswersOrDeclines, so a new attribute here is asked of the whole catalogue too.
const tCase kCases[] = {
    // The reflector's own attributes.
    {"BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7523,QUBX-2730,PCI-7524", 9020, "", {"1"}, 0},
    {"PCI-7561T,PCI-7563T,PCI-7351T,PCI-7432T,PCI-MFX-16XT-50", 9020, "", {"3"}, 0},
    {"SlotCard-7566T", 9020, "", {"0"}, 0},
    {"PCI-7561T,PCI-7563T,PCI-7351T,PCI-7432T", 10628, "", {"1"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7523,QUBX-2730,PCI-7524,PCI-MFX-16XT-50,SlotCard-7566T", 10628, "", {"0"}, 0},
    {"*", 10629, "", {"1"}, 0},
    {"*", 10739, "", {"1"}, 0},
    {"*", 10740, "", {"20000000"}, 0},
    {"*", 10741, "", {"0"}, 0},
    {"*", 10742, "", {}, kNotOffered},
    {"*", 10743, "", {"0"}, 0},

    // Analog input, device-wide.
    {"*", 9016, "", {"[1000]"}, 0},
    {"BenchPod-7526,QUBX-2730", 9017, "", {"8192"}, 0},
    {"PCI-MFX-16XT-50", 9017, "", {"4096"}, 0},
    {"SlotCard-7566T", 9017, "", {"2048"}, 0},
    {"PCI-7485T,PCI-7561T,PCI-7432T,PCI-7523", 9017, "", {"1024"}, 0},
    {"*", 9018, "", {"1"}, 0},
    {"*", 9019, "", {"[]"}, 0},
    {"BenchPod-7526,PCI-7485T,PCI-7523,QUBX-2730,SlotCard-7566T", 9021, "", {"0", "200000"}, 0},
    {"PCI-7561T,PCI-7563T", 9021, "", {"0", "100000"}, 0},
    {"PCI-7351T", 9021, "", {"0", "1250000"}, 0},
    {"PCI-7432T", 9021, "", {"0", "333333.3333333333"}, 0},
    {"PCI-MFX-16XT-50", 9021, "", {"0", "20000"}, 0},
    {"BenchPod-7526,PCI-7561T,PCI-7523,QUBX-2730,PCI-7432T", 9025, "", {"0", "16"}, 0},
    {"PCI-7485T,PXI-7485T,PCI-7351T", 9025, "", {"0", "12"}, 0},
    {"*", 9038, "", {"500"}, 0},
    {"BenchPod-7526,PCI-7485T,PCI-7561T,PCI-7523,QUBX-2730,PCI-7432T", 9043, "", {"[10054, 10204, 10264]"}, 0},
    {"SlotCard-7566T", 9043, "", {"[10204, 10264]"}, 0},
    {"*", 9047, "", {"0", "512"}, 0},
    {"*", 10630, "", {"[12489, 12490, 12491]"}, 0},
    {"BenchPod-7526,QUBX-2730", 12252, "", {"[10178, 10123]"}, 0},
    {"PCI-7485T,PCI-7561T,PCI-7523,PCI-7432T,SlotCard-7566T", 12252, "", {"[10178, 10123, 12522]"}, 0},
    {"PCI-7351T", 10636, "", {"1250000"}, 0},
    {"PCI-7351T", 10637, "", {"1000000"}, 0},
    {"PCI-7432T", 10637, "", {"333333.3333333333"}, 0},
    {"PCI-MFX-16XT-50", 10636, "", {"20000"}, 0},
    {"*", 10638, "", {"0.0059604644775390625"}, 0},
    {"*", 10639, "", {"0"}, 0},
    {"*", 10644, "", {"[10050]"}, 0},
    {"*", 10645, "", {}, kNotOffered},
    {"*", 10697, "", {}, kNotOffered},
    {"*", 10699, "", {}, kNotOffered},
    {"*", 9024, "", {}, kNotOffered},

    // Board ranges, narrowest first; only unit 1 (volts) ranges exist in the catalogue.
    {"BenchPod-7526,PCI-7523,QUBX-2730,SlotCard-7566T", 10640, "", {"[-0.05, 0.05, -0.5, 0.5, -5, 5, -10, 10]"}, 0},
    {"PCI-7432T,PCI-7351T", 10640, "",
     {"[0, 0.1, 0, 0.2, 0, 0.5, 0, 1, 0, 2, 0, 5, 0, 10, -0.05, 0.05, -0.1, 0.1, -0.25, 0.25, -0.5, 0.5, -1, 1, "
      "-2.5, 2.5, -5, 5, -10, 10]"},
     0},
    {"PCI-7561T,PCI-7563T", 10640, "",
     {"[0, 0.1, 0, 0.2, 0, 0.5, 0, 1, 0, 2, 0, 5, 0, 10, -0.1, 0.1, -0.2, 0.2, -0.5, 0.5, -1, 1, -2, 2, -5, 5, -10, 10]"},
     0},
    {"PCI-MFX-16XT-50", 10640, "", {"[0, 0.1, 0, 1, 0, 5, 0, 10, -0.1, 0.1, -1, 1, -5, 5, -10, 10]"}, 0},
    {"PCI-7485T,PCI-7432T", 10641, "", {"[]"}, 0},
    {"PCI-7485T,PCI-7432T", 10773, "", {"[]"}, 0},
    {"PCI-7485T,PCI-7432T", 10774, "", {"[]"}, 0},
    // QUBX-2730's hidden channels offer usage 8 only.
    {"QUBX-2730", 10641, "", {}, kNotOffered},
    {"QUBX-2730", 10773, "", {}, kNotOffered},
    {"QUBX-2730", 10774, "", {}, kNotOffered},

    // Analog input, by channel.
    {"BenchPod-7526,PCI-7523", 9022, "ai0", {"[10, 5, 0.5, 0.05]"}, 0},
    {"BenchPod-7526,PCI-7523", 9023, "AI15", {"[-10, -5, -0.5, -0.05]"}, 0},
    {"PCI-7432T", 9022, "ai3", {"[10, 5, 2.5, 1, 0.5, 0.25, 0.1, 0.05, 10, 5, 2, 1, 0.5, 0.2, 0.1]"}, 0},
    {"PCI-7432T", 9023, "ai3", {"[-10, -5, -2.5, -1, -0.5, -0.25, -0.1, -0.05, 0, 0, 0, 0, 0, 0, 0]"}, 0},
    {"PCI-7561T,PCI-7563T", 9022, "ai63", {"[10, 5, 2, 1, 0.5, 0.2, 0.1, 10, 5, 2, 1, 0.5, 0.2, 0.1]"}, 0},
    {"PCI-7351T", 9023, "ai63", {"[-10, -5, -2.5, -1, -0.5, -0.25, -0.1, -0.05, 0, 0, 0, 0, 0, 0, 0]"}, 0},
    {"PCI-7561T,PCI-7351T,PCI-7485T", 9022, "ai64", {}, kNotOffered},
    {"PCI-7485T", 9022, "_aignd", {"[10, 5, 0.5, 0.05]"}, 0},
    {"PCI-7432T", 9023, "_board_temp_sensor", {"[-10, -5, -2.5, -1, -0.5, -0.25, -0.1, -0.05, 0, 0, 0, 0, 0, 0, 0]"}, 0},
    {"QUBX-2730", 9022, "_AI7", {"[10, 5, 0.5, 0.05]"}, 0},
    {"QUBX-2730", 9022, "ai0", {}, kNotOffered},
    {"PCI-7485T,PCI-7561T,PCI-7432T", 9026, "ai0", {"[10083, 10078, 10106]"}, 0},
    {"PCI-7485T,PCI-7561T,PCI-7432T", 9026, "ai8", {"[10083, 10078]"}, 0},
    {"PCI-7561T", 9026, "ai63", {"[10083, 10078]"}, 0},
    {"BenchPod-7526,PCI-7523,PCI-7524", 9026, "ai0", {"[10078, 10106]"}, 0},
    {"BenchPod-7526,PCI-7523,PCI-7524", 9026, "ai8", {"[10078]"}, 0},
    {"QUBX-2730", 9026, "_ai0", {"[10106]"}, 0},
    {"PCI-7432T", 9026, "_board_temp_sensor", {"[10083]"}, 0},
    {"PCI-7432T", 9026, "_ao0_vs_aognd", {"[10106]"}, 0},
    {"PCI-7432T", 9026, "ai16", {}, kNotOffered},

    // Analog output.
    {kWithAO, 9028, "", {"[10390, 10388]"}, 0},
    {kWithAO, 10646, "", {"1"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7524,PCI-MFX-16XT-50,SlotCard-7566T", 9027, "", {"0"}, 0},
    {"PCI-7561T,PCI-7351T,PCI-7432T", 9027, "", {"2048"}, 0},
    {"BenchPod-7526", 9029, "", {"0", "300.0030000300003"}, 0},
    {"PCI-7485T,PXI-7485T,PCI-7524,SlotCard-7566T", 9029, "", {"0", "10000"}, 0},
    {"PCI-7561T", 9029, "", {"0", "100000"}, 0},
    {"PCI-7351T", 9029, "", {"0", "1000000"}, 0},
    {"PCI-7432T", 9029, "", {"0", "333333.3333333333"}, 0},
    {"PCI-MFX-16XT-50", 9029, "", {"0", "20000"}, 0},
    {"BenchPod-7526", 10647, "", {"300.0030000300003"}, 0},
    {"PCI-7432T", 10647, "", {"333333.3333333333"}, 0},
    {"PCI-7485T,PCI-7524", 10647, "", {"10000"}, 0},
    {"BenchPod-7526,PCI-7561T,PCI-7432T,PCI-7524,SlotCard-7566T", 9030, "", {"16"}, 0},
    {"PCI-7485T,PXI-7485T,PCI-7351T,PCI-MFX-16XT-50", 9030, "", {"12"}, 0},
    {kWithAO, 9031, "", {"[0]"}, 0},
    {kWithAO, 9032, "", {"[10]"}, 0},
    {kWithAO, 9039, "", {"900"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7561T,PCI-7351T,PCI-7432T,PCI-7524,PCI-MFX-16XT-50", 9044, "",
     {"[10264, 10204, 10054]"}, 0},
    {"SlotCard-7566T", 9044, "", {"[10264, 10204]"}, 0},
    {kWithAO, 9045, "", {"0", "10"}, 0},
    {kWithAO, 9046, "", {"0", "-10"}, 0},
    {kWithAO, 10631, "", {"[12491, 12489]"}, 0},
    {kWithAO, 10648, "", {"0.0059604644775390625"}, 0},
    {"PCI-7561T,PCI-7351T,PCI-7432T", 10651, "", {"[0, 10, -10, 10]"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T,PCI-7524,PCI-MFX-16XT-50,SlotCard-7566T", 10651, "", {"[-10, 10]"}, 0},
    {kWithAO, 10652, "", {}, kNotOffered},
    {kWithAO, 10659, "ao0", {"[10083]"}, 0},
    {kWithAO, 10659, "AO1", {"[10083]"}, 0},
    // An unknown AO channel still hands the empty list on.
    {kWithAO, 10659, "ao2", {"[]"}, kNotOffered},
    {"BenchPod-7526", 12253, "", {"[10178, 10123]"}, 0},
    {"PCI-7485T,PCI-7561T,PCI-7351T,PCI-7432T,PCI-7524,PCI-MFX-16XT-50,SlotCard-7566T", 12253, "",
     {"[10178, 10123, 12522]"}, 0},
    // Without analog output every AO ID falls through to the other parts.
    {kWithoutAO, 9027, "", {}, kNotOffered},
    {kWithoutAO, 9028, "", {}, kNotOffered},
    {kWithoutAO, 9029, "", {}, kNotOffered},
    {kWithoutAO, 9044, "", {}, kNotOffered},
    {kWithoutAO, 10646, "", {}, kNotOffered},
    {kWithoutAO, 10659, "ao0", {}, kNotOffered},
    {kWithoutAO, 12253, "", {}, kNotOffered},

    // Digital.
    {"*", 9033, "", {"1"}, 0},
    {"*", 9040, "", {"900"}, 0},
    {"*", 9041, "", {"900"}, 0},
    {"BenchPod-7526,PCI-7523,PCI-7524", 9050, "", {"0"}, 0},
    {"PCI-7485T,PXI-7485T,PCI-7561T,PCI-7351T,QUBX-2730,PCI-7432T,PCI-MFX-16XT-50,SlotCard-7566T", 9050, "", {"1"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 9034, "port1/line3", {"0"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 9034, "PoRt0/LiNe2", {"1"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 9034, "port", {"0"}, 0},
    {"PCI-7432T,PCI-7523,QUBX-2730", 9034, "port1/line3", {"1"}, 0},
    {"*", 10649, "", {}, kNotOffered},
    {"*", 10650, "", {}, kNotOffered},
    {"PCI-7485T,PCI-7432T,PCI-7523", 10660, "port0", {"8"}, 0},
    {"PCI-7485T,PCI-7432T,PCI-7523", 10663, "port0", {"8"}, 0},
    {"QUBX-2730", 10660, "_port0", {"8"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 10660, "port3", {"8"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 10663, "port0_32", {"32"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 10660, "PORT1_16", {"16"}, 0},
    // A line, or a port the device lacks: handled without an answer.
    {"PCI-7485T,PCI-7432T", 10660, "port0/line0", {}, kNotOffered},
    {"PCI-7432T", 10663, "port3", {}, kNotOffered},
    {"PCI-7432T,PCI-7523,PCI-7485T", 10661, "port0/line0", {"0"}, 0},
    {"PCI-7432T,BenchPod-7526", 10664, "port0", {"0"}, 0},
    {"BenchPod-7526,PCI-7485T,PXI-7485T", 10661, "port2/line5", {"0"}, 0},
    {"QUBX-2730", 10661, "_port0/line1", {"0"}, 0},
    {"PCI-7432T", 10661, "port9/line0", {}, kNotOffered},
    {"QUBX-2730", 10664, "port0/line1", {}, kNotOffered},
    {"PCI-7432T,BenchPod-7526", 10662, "port0/line0", {"0"}, 0},
    {"PCI-7432T", 10662, "port9", {}, kNotOffered},
    {"PCI-7432T,BenchPod-7526,QUBX-2730", 12256, "port0", {}, kNotOffered},
    {"PCI-7432T", 12257, "port0/line0", {}, kNotOffered},
    {"*", 12362, "", {"0"}, 0},
    {"*", 12363, "", {"0"}, 0},

    // Counters.
    {"*", 9042, "", {"900"}, 0},
    {"*", 9035, "", {"[20000000, 100000]"}, 0},
    {"*", 9036, "", {"24"}, 0},
    {"*", 10655, "", {"24"}, 0},
    {"*", 10657, "", {"24"}, 0},
    {"*", 9506, "", {"13590"}, 0},
    {"*", 10634, "", {"[12489]"}, 0},
    {"*", 10635, "", {"[12491, 12489]"}, 0},
    {"*", 10654, "", {"1"}, 0},
    {"*", 12123, "", {"1"}, 0},
    {"*", 10656, "", {"20000000"}, 0},
    {"*", 10658, "", {"20000000"}, 0},
    {"*", 12138, "", {"0"}, 0},
    {"*", 12254, "", {"[10178, 10123, 12522]"}, 0},
    {"*", 12255, "", {"[12522]"}, 0},
};

// Keeps one reflector for each model for the length of a test, so that the many rows naming the
// same board share it. A shared reflector also answers many unrelated questions in a row, which
// would show an answer that depends on an earlier one. The fixture is created anew for each test,
// so nothing is carried from one test to the next.
class ReflectorOverCatalogue : public ::testing::Test {
 protected:
  tAttributeReflector& reflectorFor(const std::string& model) {
    // The lookup inserts an empty pointer for a model not seen before, and the reference lets the
    // code below fill that same entry. Later insertions do not move map entries, and the reflector
    // belongs to the object behind the pointer, so references already returned stay valid.
    auto& slot = reflectors_[model];
    if (!slot) {
      const tBoardDescriptor* board = boardNamed(model.c_str());
      // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
      // returning void. The failure is recorded and the next line keeps the null pointer from
      // being dereferenced.
      EXPECT_NE(board, nullptr) << model;
      // The slot stays empty here, so a misspelt model reports its failure again for each row that
      // names it.
      if (!board) return fallback_;
      slot = std::make_unique<tReflectorForBoard>(*board);
    }
    return slot->reflector();
  }

 private:
  std::map<std::string, std::unique_ptr<tReflectorForBoard>> reflectors_;
  // Returned for an unknown model only. It has no board and declines with -200197, so a row that
  // expects kNotOffered would match it; the failed EXPECT_NE in reflectorFor is what still fails
  // the test.
  tAttributeReflector fallback_;
};

// Runs every row against each of its boards. The trace names model, attribute and channel, because
// the line of a failed check is the same for the whole table.
TEST_F(ReflectorOverCatalogue, AnswersEachAttributeOnRepresentativeBoards) {
  for (const tCase& c : kCases) {
    for (const std::string& model : modelsOf(c.boards)) {
      SCOPED_TRACE(model + " attribute " + std::to_string(c.id) + " channel '" + c.channel + "'");
      const tAnswer a = ask(reflectorFor(model), c.id, c.channel);
      EXPECT_EQ(a.code, c.code);
      // Fatal, because the loop below indexes c.values by the size of a.values. A wrong count
      // therefore ends the whole test, and later rows stay unchecked until it is corrected; a
      // wrong code or text lets the run continue. The message shows the first value received, if
      // there is one.
      ASSERT_EQ(a.values.size(), c.values.size()) << (a.values.empty() ? "" : a.values[0]);
      for (size_t i = 0; i < a.values.size(); ++i)
        EXPECT_TRUE(sameText(a.values[i], c.values[i])) << a.values[i] << " for " << c.values[i];
    }
  }
}

// Every attribute of the table is answered on every catalogue board, or declined with -200197.
TEST_F(ReflectorOverCatalogue, EveryBoardAnswersOrDeclines) {
  // A set, since many attributes fill several rows: 9020 has three but is asked once for each
  // board.
  std::set<u32> ids;
  for (const tCase& c : kCases) ids.insert(c.id);
  for (const tBoardDescriptor* board : kBoardDescriptorTable) {
    // A new reflector for each board, without the fixture's cache, as each board is visited only
    // once.
    tReflectorForBoard r(*board);
    for (u32 id : ids) {
      SCOPED_TRACE(std::string(board->modelName) + " attribute " + std::to_string(id));
      // Boards whose first analog input name starts with an underscore, such as QUBX-2730, do not
      // know "ai0", so asking for it there would only exercise the refusal. The name goes along
      // with every ID, including port attributes, for which a refusal is an accepted result. The
      // board must have a channel list with at least one analog input.
      const tAnswer a = ask(r.reflector(), id, board->channels->aiChannels[0]->name[0] == u'_' ? "_ai0" : "ai0");
      // Any other code fails, for example the -50002 that board ranges raise when the front end
      // has no intervals.
      EXPECT_TRUE(a.code == 0 || a.code == kNotOffered) << a.code;
      if (a.code == 0) {
        // Success must come with at least one value; an empty list counts, because it arrives as
        // "[]". The reverse is not required, since a declined question may still hand on a value,
        // as 10659 does for an unknown channel.
        EXPECT_FALSE(a.values.empty());
      }
    }
  }
}
}  // namespace
