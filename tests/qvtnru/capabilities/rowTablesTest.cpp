// Rows 13 to 37: every clause of a filled slot, read back from fresh attributes, against the slot's
// clause table and the row's varying values; then the rows over the whole table, samples of their
// ranges and the clause rule's edge cases on them. Texts are in the data files' notation; a
// discrete range without code words has them all 0.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/mel/tRangeFactory.h"
#include "framework/orb/tClass.h"
#include "framework/pal/memory.h"
#include "tests/qvtnru/capabilities/capabilityTestSupport.h"

using namespace nQVTNR100;
using namespace nCapabilityTest;

namespace {
// One clause of a slot's table; value and range are null where the row gives them.
struct tClause {
  // The place in the table counts as well: the slot's ID at the same index must equal this one.
  u32 id;
  const char* type;
  // Null leaves the cell open, and the row must then supply the text. That is not the same as
  // "none" in the range cell, which is the expected text of an attribute without a range.
  const char* value;
  const char* range;
};
struct tVaried {
  // Texts for the open cells of one clause. A text given for a cell that the table fixes is
  // ignored, so it is left empty there, as for the value of 4932.
  std::string value, range;
};
using tRowValues = std::map<u32, tVaried>;

// Checks every clause of the slot against the table, with the row's values in the open cells.
void expectRow(u32 row, u32 slot, const std::vector<tClause>& table, const tRowValues& varied) {
  // A failed ASSERT below leaves only this call, so the calling loop still goes on to its other
  // rows.
  const auto a = install(row, slot);
  ASSERT_TRUE(a) << "row " << row << " slot " << slot;
  // Must hold before the loop, which uses the table's positions as indices into the slot's
  // clauses.
  ASSERT_EQ(a->slot().count, table.size());
  expectInstalled(*a);
  u32 open = 0;
  for (u32 i = 0; i < table.size(); ++i) {
    const tClause& c = table[i];
    const std::string where = std::string(a->slot().name) + " row " + std::to_string(row) + " position " +
                              std::to_string(i + 1) + " attribute " + std::to_string(c.id);
    // With one clause missing or out of place, the comparisons after it would be between unrelated
    // attributes, so the first wrong ID ends this row.
    ASSERT_EQ(a->slot().ids[i], c.id) << where;
    EXPECT_STREQ(nTravex::typeName(a->slot().types[i]), c.type) << where;
    std::string value = c.value ? c.value : "", range = c.range ? c.range : "";
    // A clause with both cells open, such as 8970, still counts once, because varied holds one
    // entry for each ID.
    if (!c.value || !c.range) {
      const auto v = varied.find(c.id);
      // Has to stop here, since v is dereferenced next.
      ASSERT_NE(v, varied.end()) << where << ": the row gives no value";
      if (!c.value) value = v->second.value;
      if (!c.range) range = v->second.range;
      ++open;
    }
    EXPECT_EQ(defaultOf(*a, c.id), value) << where;
    EXPECT_EQ(rangeOf(*a, c.id), range) << where;
  }
  // Catches a row value that no clause used: a wrong ID, or one whose cells the table fixes,
  // leaves varied larger than the count. The AI timing table, for example, opens eight clauses,
  // and timingValues() returns eight entries.
  EXPECT_EQ(open, varied.size()) << "row " << row << ": a varying value names no open clause";
}

const char* const kNone = "none";
const char* const kList = "[\"\"]";
// The text of a string default carries its quotes, so an empty default reads as two quote
// characters.
const char* const kEmpty = "\"\"";
// The ends are spelt max and not inf; 6124 is the clause in these tables whose range ends in +inf.
const char* const kUnbounded = "[-max, +max]";

// ---------------------------------------------------------------------------------------------
// AI device
const std::vector<tClause> kAIDevice = {
    {6252, "u64", "0", kNone},
    {10726, "u32", "0", kNone},
    {10727, "list", kList, kNone},
    {10902, "u32", "0", kNone},
    {10903, "list", kList, kNone},
    {10904, "u32", "0", kNone},
    {10905, "list", kList, kNone},
    {8970, "u64", nullptr, nullptr},
    {8903, "u32", "0", "{0}"},
    {4625, "i32", "10159", "{10252, 10159}"},
    {8754, "i32", "12524", "{12523, 12524, 12525, 12547}"},
    {8880, "f64", "0.001", "[0.0, 4294967.295]"},
    {8985, "u32", "0", kNone},
};

// 8970, default and maximum: the AI FIFO in samples.
const std::pair<u32, const char*> kDeviceRows[] = {
    {13, "512"}, {14, "512"}, {15, "512"}, {16, "512"}, {17, "512"},  {18, "512"},  {19, "512"},
    {20, "512"}, {21, "512"}, {22, "2048"}, {23, "512"}, {24, "512"}, {25, "512"},  {26, "512"},
    {27, "512"}, {28, "512"}, {29, "512"}, {30, "512"}, {31, "512"}, {32, "512"},  {33, "512"},
    {34, "4096"}, {35, "2048"}, {36, "1024"}, {37, "8192"}};

// ---------------------------------------------------------------------------------------------
// AI timing
const std::vector<tClause> kAITiming = {
    {4931, "wstring", "\"20MHzTimebase\"", kNone},
    {5269, "f64", "20000000.0", "[0.0, 20000000.0]"},
    {4869, "u32", "1", "{1, 200}"},
    {5719, "list", kList, kNone},
    {6379, "u32", "20000", "[2, 16777216]"},
    {4867, "f64", "20000000.0", "[minpos, 20000000.0]"},
    {4872, "wstring", "\"MasterTimebase\"", kNone},
    {6380, "i32", "10280", "{10280, 10171}"},
    {4865, "i32", "10280", "{10280, 10171}"},
    {8941, "u32", "100", kNone},
    {8942, "u32", "0", kNone},
    {8943, "i32", "12523", "{12523, 12524}"},
    {4932, "f64", "1000.0", nullptr},
    {8904, "f64", nullptr, nullptr},
    {5011, "i32", "10230", nullptr},
    {6230, "f64", "2.0", kUnbounded},
    {6344, "i32", "10304", "{10286, 10364, 10304}"},
    {5127, "wstring", "\"PFI0\"", kNone},
    {5124, "i32", "10280", "{10280, 10171}"},
    {1412, "list", kList, kNone},
    {5016, "wstring", "\"PFI0\"", kNone},
    {5015, "i32", "10280", "{10280, 10171}"},
    {5014, "f64", "0.0", kUnbounded},
    {5013, "f64", "0.0", kUnbounded},
    {8755, "i32", "10050", "{10050}"},
    {5120, "wstring", "\"PFI0\"", kNone},
    {5121, "i32", "10163", "{10163, 10208}"},
    {5123, "f64", "0.0", kUnbounded},
    {5122, "f64", "0.0", kUnbounded},
    {8756, "i32", "10050", "{10050}"},
    {5145, "i32", "10230", nullptr},
    {5189, "u32", "2", "[2, 16777216]"},
    {5172, "wstring", "\"PFI1\"", kNone},
    {5168, "i32", "10280", "{10280, 10171}"},
    {1424, "list", kList, kNone},
    {5156, "wstring", "\"PFI0\"", kNone},
    {5155, "i32", "10280", "{10280, 10171}"},
    {5154, "f64", "0.0", kUnbounded},
    {5153, "f64", "0.0", kUnbounded},
    {8757, "i32", "10050", "{10050}"},
    {5158, "wstring", "\"PFI0\"", kNone},
    {5159, "i32", "10163", "{10163, 10208}"},
    {5161, "f64", "0.0", kUnbounded},
    {5160, "f64", "0.0", kUnbounded},
    {6231, "i32", "10050", "{10050}"},
    {4966, "i32", "10230", nullptr},
    {4985, "wstring", "\"PFI1\"", kNone},
    {4992, "i32", "10192", "{10192, 10214}"},
    {4976, "wstring", "\"PFI0\"", kNone},
    {4977, "i32", "10093", "{10093, 10107}"},
    {4969, "f64", "0.0", kUnbounded},
    {4968, "f64", "0.0", kUnbounded},
    {8758, "i32", "10050", "{10050}"},
    {4979, "wstring", "\"PFI0\"", kNone},
    {4980, "i32", "10199", "{10199, 10251}"},
    {4982, "f64", "0.0", kUnbounded},
    {4981, "f64", "0.0", kUnbounded},
    {8759, "i32", "10050", "{10050}"},
    {4864, "i32", "10123", nullptr},
    {4880, "u64", "1000", kNone},
    {4935, "i32", "10390", "{10388, 10390}"},
    {6226, "wstring", "\"ai/SampleClockTimebase\"", kNone},
    {6251, "i32", "10265", "{10265, 10210}"},
    {5731, "list", kList, kNone},
    {10592, "i32", "0", kNone},
    {6216, "f64", nullptr, "[2.22507e-308, 10000000.0]"},
    {8905, "f64", "10000000.0", "[2.22507e-308, 10000000.0]"},
    {5378, "wstring", "\"ai/ConvertClockTimebase\"", kNone},
    {6227, "i32", "10280", "{10280, 10171}"},
    {4917, "u32", nullptr, "[2, 65536]"},
    {4921, "i32", "10282", "{10284, 10282}"},
    {4887, "f64", "2.0", kUnbounded},
    {4868, "i32", "10304", "{10364, 10304}"},
    {5767, "list", kList, kNone},
    {5768, "i32", "10096", "{10096}"},
    {6381, "list", kList, kNone},
    {6382, "i32", "10095", "{10095, 10096}"},
    {8784, "u32", "4294967295", kNone},
    {8783, "i32", "12530", "{12530, 12487}"},
    {9556, "f64", "0.0", "[0.0, 1000000.0]"},
    {8980, "u64", "0", kNone},
};

// Ranges are compared as text, so the order inside the braces matters. Boards with analog triggers
// have 10099 and 10103 in front of the two types that the others keep.
const char* const kStartAnalog = "{10099, 10103, 10150, 10230}";
const char* const kStartDigital = "{10150, 10230}";
// The same pattern for 4966, with 10101 and 10103 as the extra types.
const char* const kPauseAnalog = "{10101, 10103, 10152, 10230}";
const char* const kPauseDigital = "{10152, 10230}";
const char* const kAcquisition = "{10178, 10123, 12522}";
// Used by row 34 alone among the rows below.
const char* const kAcquisitionWithout12522 = "{10178, 10123}";

// Holds what sets one row's AI timing apart; timingValues() turns it into the texts for the open
// clauses.
struct tTimingRow {
  u32 row;
  const char* rateMaximum;  // 4932 and 8904
  // This default need not lie in its own range: 6666670.0 is 6666666.67 rounded to six digits and
  // so ends up above that maximum. Default and maximum agree only on the rows with 5000000.0.
  const char* fastest;      // 8904's default
  bool analogTriggers;      // 5011, 5145 and 4966
  const char* acquisition;  // 4864
  // This rate times the divisor below comes to 20000000, the default of 4867: 250000.0 goes with
  // 80 and 20000.0 with 1000. On rows 17 and 31 the rate is rounded, and 333333.0 with 60 gives
  // 19999980. A new row can be checked the same way.
  const char* convertRate;  // 6216
  const char* divisor;      // 4917
};
// The clause-by-clause test loops over these entries, so a row left out here is not compared with
// kAITiming at all.
const tTimingRow kTimingRows[] = {
    {13, "5000000.0", "5000000.0", true, kAcquisition, "100000.0", "200"},
    {14, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {15, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {16, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {17, "6666666.67", "6666670.0", true, kAcquisition, "333333.0", "60"},
    {18, "6666666.67", "6666670.0", true, kAcquisition, "1000000.0", "20"},
    {19, "6666666.67", "6666670.0", true, kAcquisition, "1000000.0", "20"},
    {20, "6666666.67", "6666670.0", true, kAcquisition, "250000.0", "80"},
    {21, "5000000.0", "5000000.0", true, kAcquisition, "100000.0", "200"},
    {22, "5000000.0", "5000000.0", false, kAcquisition, "20000.0", "1000"},
    {23, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {24, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {25, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {26, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {27, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {28, "5000000.0", "5000000.0", true, kAcquisition, "100000.0", "200"},
    {29, "5000000.0", "5000000.0", true, kAcquisition, "100000.0", "200"},
    {30, "6666666.67", "6666670.0", true, kAcquisition, "250000.0", "80"},
    {31, "6666666.67", "6666670.0", true, kAcquisition, "333333.0", "60"},
    {32, "6666666.67", "6666670.0", true, kAcquisition, "1000000.0", "20"},
    {33, "6666666.67", "6666670.0", true, kAcquisition, "1000000.0", "20"},
    {34, "6666666.67", "6666670.0", false, kAcquisitionWithout12522, "200000.0", "100"},
    {35, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {36, "6666666.67", "6666670.0", false, kAcquisition, "200000.0", "100"},
    {37, "6666666.67", "6666670.0", true, kAcquisition, "500000.0", "40"},
};

// On row 17, for example, 4932 and 8904 both get [minpos, 6666666.67], 8904 defaults to 6666670.0,
// 5011 and 5145 take the set of four start types, 6216 becomes 333333.0 and 4917 becomes 60.
tRowValues timingValues(const tTimingRow& r) {
  // One text for 4932 and 8904, so the two ranges cannot drift apart here. minpos is the smallest
  // normal double; the lower end of 6216 lies slightly below it and is therefore written as a
  // number.
  const std::string rate = std::string("[minpos, ") + r.rateMaximum + "]";
  const char* start = r.analogTriggers ? kStartAnalog : kStartDigital;
  return {{4932, {"", rate}},
          {8904, {r.fastest, rate}},
          {5011, {"", start}},
          {5145, {"", start}},
          {4966, {"", r.analogTriggers ? kPauseAnalog : kPauseDigital}},
          {4864, {"", r.acquisition}},
          {6216, {r.convertRate, ""}},
          {4917, {r.divisor, ""}}};
}

// ---------------------------------------------------------------------------------------------
// AI channel
const std::vector<tClause> kAIChannel = {
    {6431, "wstring", kEmpty, kNone},
    {5984, "i32", "10230", "{10230}"},
    {6438, "wstring", kEmpty, kNone},
    {6271, "i32", "10100", "{10100}"},
    {6110, "f64", "-10.0", kUnbounded},
    {6109, "f64", "10.0", kUnbounded},
    {4244, "i32", "10348", "{10348}"},
    {6166, "f64", "-10.0", nullptr},
    {6165, "f64", "10.0", nullptr},
    {8901, "f64", "-10.0", "{-10.0}"},
    {8902, "f64", "10.0", "{10.0}"},
    {104, "u32", nullptr, nullptr},
    {6146, "u32", "0", "{0}"},
    {6147, "f64", "0.0", kUnbounded},
    {5988, "i32", "10109", "{10109}"},
    {5989, "f64", nullptr, nullptr},
    {8922, "u32", "16", "{16}"},
    {80, "i32", "10279", "{10279}"},
    {6177, "i32", "10264", nullptr},
    {6284, "u32", "0", nullptr},
    {6283, "i32", "10241", "{10241, 10236, 10237, 10238}"},
    {6392, "u32", "0", kNone},
    {10748, "u32", "0", kNone},
    {8586, "u32", "1", kNone},
    {8552, "f64", "0.0", kUnbounded},
    {9048, "u32", "1", kNone},
    {8972, "u32", "256", nullptr},
    {6430, "f64", "0.0", kUnbounded},
    {8600, "wstring", kEmpty, "{\"\"}"},
    {6132, "i32", "10167", "{10167}"},
    {6133, "f64", "0.0", kUnbounded},
    {6134, "i32", "10322", kNone},
    {6275, "f64", "0.0", kUnbounded},
    {2434, "i32", "10183", kNone},
    {135, "i32", "10228", kNone},
    {148, "u32", "0", "{0}"},
    {8661, "i32", "12513", "{12513}"},
    {10681, "i32", "10348", "{10348}"},
    {6140, "u32", "0", kNone},
    {6124, "f64", "350.0", "[1e-07, +inf]"},
    {6273, "i32", "2", kNone},
    {6139, "i32", "10050", "{10050}"},
};

const char* const kTransferModes = "{10054, 10204, 10264}";
// Lacks 10054, which rows 35 to 37 do not accept.
const char* const kTransferModesWithoutDMA = "{10204, 10264}";

struct tChannelRow {
  u32 row;
  // Filled with the Low text of the same limit set whose High text goes into the next field; a new
  // row has to keep the two together.
  const char* low;            // 6166
  const char* high;           // 6165
  bool sixteenBits;           // 104 = 1 with {1} and 5989 = 16.0, else 0 unranged and 12.0
  const char* transferModes;  // 6177
  // Rows 13 to 33 leave 6284 without a range, while rows 34 to 37 hold it to 0.
  const char* transferFlag;   // 6284's range
  // The upper end is the FIFO size that kDeviceRows gives for the row: 2048 in both places on row
  // 22, 8192 on row 37. A change of one needs the same change in the other.
  const char* buffer;         // 8972's range
};
const tChannelRow kChannelRows[] = {
    {13, kLimits3Low, kLimits3High, true, kTransferModes, kNone, "[6, 512]"},
    {14, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {15, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {16, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {17, kLimits2Low, kLimits2High, true, kTransferModes, kNone, "[6, 512]"},
    {18, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {19, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {20, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {21, kLimits3Low, kLimits3High, true, kTransferModes, kNone, "[6, 512]"},
    {22, kLimits4Low, kLimits4High, true, kTransferModes, kNone, "[6, 2048]"},
    {23, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {24, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {25, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {26, kLimits1Low, kLimits1High, true, kTransferModes, kNone, "[6, 512]"},
    {27, kLimits1Low, kLimits1High, false, kTransferModes, kNone, "[6, 512]"},
    {28, kLimits3Low, kLimits3High, true, kTransferModes, kNone, "[6, 512]"},
    {29, kLimits3Low, kLimits3High, true, kTransferModes, kNone, "[6, 512]"},
    {30, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {31, kLimits2Low, kLimits2High, true, kTransferModes, kNone, "[6, 512]"},
    {32, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {33, kLimits2Low, kLimits2High, false, kTransferModes, kNone, "[6, 512]"},
    {34, kLimits1Low, kLimits1High, true, kTransferModes, "{0}", "[6, 4096]"},
    {35, kLimits1Low, kLimits1High, false, kTransferModesWithoutDMA, "{0}", "[6, 2048]"},
    {36, kLimits1Low, kLimits1High, true, kTransferModesWithoutDMA, "{0}", "[6, 1024]"},
    {37, kLimits2Low, kLimits2High, false, kTransferModesWithoutDMA, "{0}", "[6, 8192]"},
};

// One flag keeps 104 and 5989 in step. Row 17 has it set and expects 1 with {1} and 16.0 with
// {16.0}; row 18 has it clear and expects 0 without a range and 12.0 with {12.0}.
tRowValues channelValues(const tChannelRow& r) {
  return {{6166, {"", r.low}},
          {6165, {"", r.high}},
          {104, {r.sixteenBits ? "1" : "0", r.sixteenBits ? "{1}" : kNone}},
          {5989, {r.sixteenBits ? "16.0" : "12.0", r.sixteenBits ? "{16.0}" : "{12.0}"}},
          {6177, {"", r.transferModes}},
          {6284, {"", r.transferFlag}},
          {8972, {"", r.buffer}}};
}

// ---------------------------------------------------------------------------------------------
// AO device, timing and channel
const std::vector<tClause> kAODevice = {
    {6253, "u64", "0", kNone},
    {8971, "u64", nullptr, nullptr},
    {8881, "i32", "12547", "{12524, 12525, 12547}"},
    {8882, "f64", "0.001", "[0.0, 4294967.295]"},
    {5203, "i32", "10097", "{10097, 10158, 10381}"},
};

// The AO timing list is the AI timing list without 8904, the reference trigger and the convert
// clock, with three clauses added at the end; three shared clauses differ, and 4864 does not vary
// among these rows.
std::vector<tClause> aoTimingClauses() {
  std::vector<tClause> out;
  // Takes 1-based clause positions with both ends included. Only first needs the - 1, because the
  // end iterator of a range points one past its last element.
  auto take = [&](u32 first, u32 last) { out.insert(out.end(), kAITiming.begin() + first - 1, kAITiming.begin() + last); };
  take(1, 13);
  // Starts at 15, so clause 14, which is 8904, is left out.
  take(15, 30);
  // The gap from 31 to 45 leaves out the reference trigger, the 15 clauses from 5145 to 6231.
  take(46, 62);
  // From here on only 5731 is shared; 6251 before it and the 17 clauses after it stay out. The
  // blocks give 13 + 16 + 17 + 1 = 47 clauses, and the three added next bring the slot to 50.
  take(64, 64);
  out.insert(out.end(), {{8608, "u32", "0", kNone}, {8981, "u64", "0", kNone}, {12540, "u32", "0", kNone}});
  // The changes go by ID because positions have moved by now: 5127 is clause 18 of the AI list but
  // clause 17 of this one.
  for (tClause& c : out) {
    // Fills a cell that is open in the AI list. With 4864 filled below as well, only 5011 and 4966
    // remain for the rows to give.
    if (c.id == 4932) c.range = "[minpos, 10000000.0]";
    if (c.id == 5127) c.value = "\"PFI6\"";
    if (c.id == 6226) c.value = "\"ao/SampleClockTimebase\"";
    if (c.id == 4864) c.range = kAcquisition;
  }
  return out;
}
// Must stay below kAITiming: vectors of one source file are initialized in the order of their
// definitions, and this one copies from that one at start-up.
const std::vector<tClause> kAOTiming = aoTimingClauses();

const std::vector<tClause> kAOChannel = {
    {307, "u32", "0", nullptr},
    {6202, "u32", "0", nullptr},
    {6287, "u32", "0", nullptr},
    {6438, "wstring", kEmpty, kNone},
    {6286, "i32", "10083", "{10083}"},
    {6271, "i32", "10102", "{10102}"},
    {4360, "i32", "10322", "{10322}"},
    {4484, "i32", "10348", "{10348}"},
    {4486, "f64", "0.0", kUnbounded},
    {4487, "f64", "0.0", kUnbounded},
    {4361, "i32", "10342", "{10342}"},
    {6192, "u32", "0", nullptr},
    {304, "u32", "0", kNone},
    {6204, "i32", "10242", "{10242, 10235, 10239, 10240}"},
    {308, "i32", "10264", nullptr},
    {6190, "f64", "10.0", nullptr},
    {6189, "f64", "-10.0", nullptr},
    {6194, "f64", nullptr, nullptr},
    {306, "i32", "10200", nullptr},
    {8786, "wstring", nullptr, nullptr},
    {8789, "f64", "0.0", "[0.0, 0.0]"},
    {8787, "i32", "10200", "{10200}"},
    {8788, "wstring", kEmpty, "{\"\"}"},
    {6187, "i32", "10109", "{10109}"},
    {6188, "f64", nullptr, nullptr},
};

struct tOutputRow {
  u32 row;
  // A "0" still makes a range, [0, 0], and not an unranged attribute.
  const char* fifo;  // 8971, default and maximum
  bool analogTriggers;  // 5011 and 4966 of the AO timing
  // AO channel: the four switches, each "{0}" (held to 0) or "none" (free)
  const char* switch307;
  const char* switch6202;
  const char* switch6287;
  const char* switch6192;
  const char* transferModes;  // 308
  // Switches five clauses at once in channelOutputValues(), so a row cannot mix the two profiles.
  bool externalReference;     // 6190, 6189, 6194, 306, 8786
  // Goes into the default as it stands and into the range between braces, so "16.0" also gives
  // {16.0}. It has to be written with its decimal to match both texts.
  const char* bits;           // 6188
};
const char* const kHeld = "{0}";
// The same text as kNone; the second name only makes the switch columns below easier to read.
const char* const kFree = kNone;
// Rows 13 and 14 have no entry, because their AO slots are null and there is nothing to install.
const tOutputRow kOutputRows[] = {
    {15, "0", false, kHeld, kHeld, kFree, kFree, kTransferModes, false, "12.0"},
    {16, "0", false, kHeld, kHeld, kFree, kFree, kTransferModes, false, "16.0"},
    {17, "2048", true, kHeld, kFree, kFree, kFree, kTransferModes, true, "16.0"},
    {18, "2048", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {19, "2048", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {20, "512", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {21, "2048", true, kHeld, kFree, kFree, kHeld, kTransferModes, false, "16.0"},
    {22, "0", false, kHeld, kHeld, kFree, kHeld, kTransferModes, false, "12.0"},
    {27, "0", false, kHeld, kHeld, kFree, kFree, kTransferModes, false, "12.0"},
    {28, "2048", true, kHeld, kFree, kFree, kHeld, kTransferModes, false, "16.0"},
    {29, "2048", true, kHeld, kFree, kFree, kHeld, kTransferModes, false, "16.0"},
    {30, "512", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {31, "2048", true, kHeld, kFree, kFree, kFree, kTransferModes, true, "16.0"},
    {32, "2048", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {33, "2048", true, kFree, kFree, kFree, kFree, kTransferModes, true, "12.0"},
    {35, "0", false, kHeld, kHeld, kHeld, kFree, kTransferModesWithoutDMA, false, "12.0"},
    {36, "0", false, kHeld, kHeld, kHeld, kFree, kTransferModesWithoutDMA, false, "16.0"},
    {37, "2048", true, kFree, kFree, kHeld, kFree, kTransferModesWithoutDMA, true, "12.0"},
};

tRowValues channelOutputValues(const tOutputRow& r) {
  const bool ext = r.externalReference;
  // Serves 6190 and 6189 alike. Their defaults, 10.0 and -10.0, are fixed in kAOChannel and lie
  // inside either span.
  const char* span = ext ? "[-11.0, 11.0]" : "[-10.0, 10.0]";
  // With the external reference, 6194 defaults to 5.5, half of its maximum 11.0; without it, the
  // default is the maximum 10.0 itself. The reference also adds 10167 to the set of 306, and 8786
  // then defaults to "EXTREF" and loses its range.
  return {{307, {"", r.switch307}},
          {6202, {"", r.switch6202}},
          {6287, {"", r.switch6287}},
          {6192, {"", r.switch6192}},
          {308, {"", r.transferModes}},
          {6190, {"", span}},
          {6189, {"", span}},
          {6194, {ext ? "5.5" : "10.0", ext ? "[0.0, 11.0]" : "[0.0, 10.0]"}},
          {306, {"", ext ? "{10200, 10167}" : "{10200}"}},
          {8786, {ext ? "\"EXTREF\"" : kEmpty, ext ? kNone : "{\"\"}"}},
          {6188, {r.bits, std::string("{") + r.bits + "}"}}};
}
}  // namespace

TEST(CapabilityRows, AIDeviceClauseByClause) {
  // The FIFO size is used twice, as the default and as the upper end: row 22 expects 2048 and [0,
  // 2048].
  for (const auto& [row, fifo] : kDeviceRows)
    expectRow(row, aiDevice, kAIDevice, {{8970, {fifo, std::string("[0, ") + fifo + "]"}}});
}

TEST(CapabilityRows, AITimingClauseByClause) {
  for (const tTimingRow& r : kTimingRows) expectRow(r.row, aiTiming, kAITiming, timingValues(r));
}

TEST(CapabilityRows, AIChannelClauseByClause) {
  // Needed for 6124, whose expected range ends in +inf: the maximum is read from a writable
  // descriptor and has that value only once the bounds are opened. The object's destructor puts
  // the old maxima back when the test ends.
  const tOpenBridgeRanges opened;
  for (const tChannelRow& r : kChannelRows) expectRow(r.row, aiChannel, kAIChannel, channelValues(r));
}

TEST(CapabilityRows, AOClauseByClause) {
  for (const tOutputRow& r : kOutputRows) {
    // As on the AI side, the size is both default and upper end, so rows with "0" expect the
    // default 0 and the range [0, 0].
    const std::string fifo = std::string("[0, ") + r.fifo + "]";
    expectRow(r.row, aoDevice, kAODevice, {{8971, {r.fifo, fifo}}});
    // These are the only clauses still open in kAOTiming; a further entry here would fail the
    // count at the end of expectRow().
    expectRow(r.row, aoTiming, kAOTiming,
              {{5011, {"", r.analogTriggers ? kStartAnalog : kStartDigital}},
               {4966, {"", r.analogTriggers ? kPauseAnalog : kPauseDigital}}});
    expectRow(r.row, aoChannel, kAOChannel, channelOutputValues(r));
  }
}

TEST(CapabilityRows, EdgeValuesOfRows13To18) {
  // 8904 ends above its own maximum where that is 6666666.67; on row 13 both are 5000000.0.
  for (u32 row = 13; row <= 18; ++row) {
    const auto t = install(row, aiTiming);
    const tAttribute<f64>& fastest = attribute<f64>(*t, 8904);
    // Row 13 is the exception among these six rows, with the same number as default and maximum.
    const f64 top = row == 13 ? 5000000.0 : 6666666.67;
    EXPECT_EQ(fastest.getCurrentValue(), row == 13 ? 5000000.0 : 6666670.0) << row;
    // The ranges include their ends, so both clauses accept the maximum itself.
    EXPECT_TRUE(admits<f64>(*t, 8904, top) && admits<f64>(*t, 4932, top)) << row;
    // Refusing its own default is the expected result on rows 14 to 18, where 6666670.0 lies above
    // 6666666.67.
    EXPECT_EQ(admits<f64>(*t, 8904, fastest.getCurrentValue()), row == 13) << row;
    EXPECT_FALSE(admits<f64>(*t, 4932, top + 0.01)) << row;
    // 6216 and 8905 start at the subnormal 2.22507e-308, not at the smallest normal double.
    for (u32 id : {6216u, 8905u}) {
      // The cast gives access to minimum. It is valid only for a continuous range, which both of
      // these clauses have on all rows.
      const auto* range = static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(attribute<f64>(*t, id).getFlyweight());
      ASSERT_NE(range, nullptr);
      // Compared as bits, so no rounding in a printed text can hide a difference. The first three
      // hex digits hold the sign and the exponent; all three are 0 and the rest is not, which is
      // what makes the value subnormal.
      EXPECT_EQ(std::bit_cast<u64>(range->minimum), 0x000FFFFE2E8159D0u) << row << " " << id;
    }
  }
  // 8971: no AO FIFO on rows 15 and 16, 2048 samples on rows 17 and 18.
  for (u32 row = 15; row <= 18; ++row) {
    const auto d = install(row, aoDevice);
    // The size itself must be accepted and one more refused. On rows 15 and 16 that leaves 0 as
    // the only value: 0 passes and 1 does not.
    const u64 fifo = row <= 16 ? 0 : 2048;
    EXPECT_TRUE(admits<u64>(*d, 8971, fifo)) << row;
    EXPECT_FALSE(admits<u64>(*d, 8971, fifo + 1)) << row;
  }
  // 6124 reads through the row's own writable descriptor: 0 as maximum until start-up opens it.
  nQVMEL200::tContinuousRangeFlyweight<f64>& bridge = boardBridgeRange(15);
  // Index 15 belongs to row 16, because boardBridgeRange() counts from 0 and install() from 1. The
  // descriptor is shared by the whole process, so its maximum is kept here to be put back.
  const f64 saved = bridge.maximum;
  bridge.maximum = 0.0;
  EXPECT_EQ(rangeOf(*install(16, aiChannel), 6124), "[1e-07, 0.0]");
  // Put back before opened is built: that object saves the maxima it finds and restores them at
  // the end, so a 0.0 left in place would be handed on to later tests.
  bridge.maximum = saved;
  const tOpenBridgeRanges opened;
  const auto c = install(16, aiChannel);
  // The attribute refers to the board's descriptor itself and not to a copy, which is why opening
  // the bound changes what the attribute accepts.
  EXPECT_EQ(attribute<f64>(*c, 6124).getFlyweight(), &bridge);
  EXPECT_EQ(rangeOf(*c, 6124), "[1e-07, +inf]");
  EXPECT_TRUE(admits<f64>(*c, 6124, 1e300));
  // The other end of the range: 0.0 lies below the minimum 1e-07.
  EXPECT_FALSE(admits<f64>(*c, 6124, 0.0));
  // The boards without analog output have no AO slots.
  for (u32 row : {13u, 14u})
    for (u32 slot : {aoDevice, aoTiming, aoChannel}) EXPECT_EQ(kBoardRangeInitializerTable[row - 1].*kBoardSlots[slot], nullptr);
}

TEST(CapabilityRows, RowsOfOneContentShareItsInitializer) {
  // Returns the initializer function of a 1-based row, so the checks below compare function
  // pointers and not the contents they install.
  auto slotOf = [](u32 row, u32 slot) { return kBoardRangeInitializerTable[row - 1].*kBoardSlots[slot]; };
  struct tShared {
    u32 slot;
    u32 row;
    u32 sameAs;  // a row of 1 to 12 with the same content, or an earlier one of 13 to 18
  };
  // The timing rows above show why some of these agree: rows 14 and 16 both have the maximum
  // 6666666.67, no analog triggers, 200000.0 and 100, and so both share the initializer of row 6.
  const tShared shared[] = {{aiDevice, 13, 5}, {aiDevice, 18, 5}, {aiTiming, 13, 11}, {aiTiming, 14, 6},
                            {aiTiming, 16, 6}, {aoDevice, 15, 1}, {aoDevice, 16, 1}, {aoDevice, 17, 11},
                            {aoDevice, 18, 11}, {aoTiming, 15, 7}, {aoTiming, 16, 7}, {aoTiming, 17, 5},
                            {aoTiming, 18, 5}, {aoChannel, 15, 9}, {aoChannel, 18, 5}};
  for (const tShared& s : shared) EXPECT_EQ(slotOf(s.row, s.slot), slotOf(s.sameAs, s.slot)) << s.row << " " << s.slot;
  // Each entry is a slot and two rows. The tables above give reasons for the difference: rows 17
  // and 18 have 6216 at 333333.0 and 1000000.0, and rows 16 and 15 have 6188 at 16.0 and 12.0.
  const u32 distinct[][3] = {{aiTiming, 17, 18}, {aiTiming, 17, 5}, {aoChannel, 16, 15}, {aoChannel, 17, 18}};
  for (const auto& d : distinct) EXPECT_NE(slotOf(d[1], d[0]), slotOf(d[2], d[0])) << d[1] << " " << d[2];
}

TEST(CapabilityRows, ClauseRuleOnRows13To18) {
  // A provider that answers only some IDs: those installed, the others untouched, no error.
  const tSlotClauses& channel = nCapabilityClauses::kBoardSlotClauses[aiChannel];
  tCapabilityAttributes some(channel);
  // Leaves out indices 1, 3, 5 and so on, which are clauses 2, 4, 6: 21 of the 42.
  for (u32 i = 1; i < channel.count; i += 2) some.omit(channel.ids[i]);
  nQVMDBG100::tStatus2 status;
  kBoardRangeInitializerTable[16].aiChannelRanges(&some, status);
  EXPECT_EQ(status.getCode(), 0);
  // The IDs left out are asked for as well; a missing attribute ends only its own clause, and the
  // run goes on with the next.
  EXPECT_EQ(some.requested, std::vector<u32>(channel.ids, channel.ids + channel.count));
  for (u32 i = 0; i < channel.count; ++i)
    EXPECT_EQ(some.at(i).getState(), i % 2 ? nQVMEL200::kStateConstructed : nQVMEL200::kStateDefault) << channel.ids[i];

  // An error on entry asks nothing and changes nothing.
  tCapabilityAttributes untouched(nCapabilityClauses::kBoardSlotClauses[aoChannel]);
  nQVMDBG100::tStatus2 failed;
  failed.setCode(-50150);
  // Index 17 is row 18. With the error already set the slot must return before its first request,
  // so requested stays empty and the code is the one that came in.
  kBoardRangeInitializerTable[17].aoChannelRanges(&untouched, failed);
  EXPECT_EQ(failed.getCode(), -50150);
  EXPECT_TRUE(untouched.requested.empty());
  for (u32 i = 0; i < untouched.slot().count; ++i) EXPECT_EQ(untouched.at(i).getState(), nQVMEL200::kStateConstructed);
}

namespace {
// Around the fresh attributes (which record what is asked): while handing out one attribute it can
// arm an allocation failure (the clause's next allocation fails: its range, on a descriptor no range
// has been made for yet) or hand out an attribute of its own in place of the slot's.
class tHookedProvider : public nQVMEL200::iAttributeProvider {
 public:
  explicit tHookedProvider(tCapabilityAttributes& inner) : inner_(inner) {}
  // Drops the extra argument, so both overloads pass through the same two hooks.
  nQVMEL200::tAttributeBase* getAttribute(u32 id, u32, nQVMDBG100::tStatus2& status) override { return getAttribute(id, status); }
  nQVMEL200::tAttributeBase* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
    // Armed only when this ID is asked for, so the allocations of earlier clauses go through and
    // the next one, made by this clause, fails. The fault is not cleared here; the caller must run
    // memClearFault() once the slot has returned.
    if (id == allocationFailureAt) nQVPAL100::memFailAfter(1);
    // Asked even when its result is replaced, so the ID is still recorded and an error set with
    // failAt() still reaches the status.
    nQVMEL200::tAttributeBase* found = inner_.getAttribute(id, status);
    return id == substitutedID ? substitute : found;
  }

  // 0 is the ID of no clause, so this hook and the substitution are both off until a test sets
  // them.
  u32 allocationFailureAt = 0;
  u32 substitutedID = 0;
  // Not owned, and handed out whatever its type is; the tests use that to offer an attribute of
  // the wrong class.
  nQVMEL200::tAttributeBase* substitute = nullptr;

 private:
  // Held by reference, so the attributes must outlive the provider.
  tCapabilityAttributes& inner_;
};

// Row 17's AI timing with the range factory failing at clause 13; the failures found, as text.
std::string factoryFailureAtClause13() {
  const tSlotClauses& timing = nCapabilityClauses::kBoardSlotClauses[aiTiming];
  tCapabilityAttributes attributes(timing);
  tHookedProvider provider(attributes);
  // 4932 is clause 13 of the AI timing. Its range is the allocation that must fail.
  provider.allocationFailureAt = 4932;
  nQVMDBG100::tStatus2 status;
  kBoardRangeInitializerTable[16].aiTimingRanges(&provider, status);
  // Cleared at once, before the texts below are built and before anything else allocates.
  nQVPAL100::memClearFault();
  std::string failures;
  // Collects text instead of using EXPECT, because the function runs in a child process, whose
  // recorded test failures would not reach the parent.
  auto check = [&](bool ok, const std::string& what) { failures += ok ? "" : what + "\n"; };
  check(status.getCode() == nQVPAL100::kStatusMemoryFull, "status " + std::to_string(status.getCode()));
  check(attributes.requested == std::vector<u32>(timing.ids, timing.ids + 13), "asked beyond clause 13");
  // The 12 clauses before the failing one keep what they installed; nothing is rolled back.
  for (u32 i = 0; i < 12; ++i) check(attributes.at(i).getState() == nQVMEL200::kStateDefault, "clause " + std::to_string(i + 1));
  const tAttribute<f64>& rate = attribute<f64>(attributes, 4932);
  // A clause sets its default before it asks for the range, so the failing clause still ends with
  // 1000.0.
  check(rate.getState() == nQVMEL200::kStateDefault && rate.getCurrentValue() == 1000.0, "4932's default");
  // The descriptor is attached as well by the time the range cannot be made. The attribute is
  // therefore left with a descriptor and a null range.
  check(rate.getFlyweight() != nullptr && rate.getRange() == nullptr, "4932's descriptor and returned range");
  // Index 13 is clause 14, the first one that must not be reached.
  for (u32 i = 13; i < timing.count; ++i)
    check(attributes.at(i).getState() == nQVMEL200::kStateConstructed, "clause " + std::to_string(i + 1) + " touched");
  return failures;
}
}  // namespace

TEST(CapabilityRows, AFactoryFailureEndsTheRunAtItsClause) {
  // In a fresh process, where no range has been made from clause 13's descriptor yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the verdict: 0 when no failure text came back, otherwise 1 after the
  // text has gone to stderr. The flush comes before the exit so that the text is written out.
  EXPECT_EXIT(
      {
        const std::string failures = factoryFailureAtClause13();
        std::fprintf(stderr, "%s", failures.c_str());
        std::fflush(stderr);
        std::exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {
template <class T>
bool ownDefaultAdmitted(const nQVMEL200::tAttributeBase& a) {
  // The cast is unchecked, so T must be the type of the clause; defaultAdmitted() chooses it from
  // the slot's own type list.
  const auto& t = static_cast<const tAttribute<T>&>(a);
  return !t.getRange() || t.getRange()->contains(t.getDefaultValue());
}

// True when the attribute has no range or its range admits its own default.
bool defaultAdmitted(const tCapabilityAttributes& a, u32 i) {
  switch (a.slot().types[i]) {
    case eClauseType::i32: return ownDefaultAdmitted<i32>(a.at(i));
    case eClauseType::u32: return ownDefaultAdmitted<u32>(a.at(i));
    case eClauseType::u64: return ownDefaultAdmitted<u64>(a.at(i));
    case eClauseType::f64: return ownDefaultAdmitted<f64>(a.at(i));
    case eClauseType::wstring: return ownDefaultAdmitted<tWideString>(a.at(i));
    // A list clause has no range, so there is nothing to test and its default counts as admitted.
    case eClauseType::list: break;
  }
  return true;
}

// Tests the same conditions as expectInstalled(), but returns the result, so that the callers can
// report the row along with the ID.
bool isInstalled(const tCapabilityAttributes& a, u32 i) {
  const nQVMEL200::tAttributeBase& at = a.at(i);
  if (at.getState() != nQVMEL200::kStateDefault || at.getFlag() != 0) return false;
  switch (a.slot().types[i]) {
    case eClauseType::i32: return copiesEqual<i32>(at);
    case eClauseType::u32: return copiesEqual<u32>(at);
    case eClauseType::u64: return copiesEqual<u64>(at);
    case eClauseType::f64: return copiesEqual<f64>(at);
    case eClauseType::wstring: return copiesEqual<tWideString>(at);
    case eClauseType::list: return copiesEqual<tWideStringList>(at);
  }
  // Reached only with a type outside the enumeration, since each case above returns.
  return false;
}

// The IDs that a run ending after count clauses should have asked for, in slot order. count must
// not exceed slot.count.
std::vector<u32> idsOf(const tSlotClauses& slot, u32 count) { return std::vector<u32>(slot.ids, slot.ids + count); }
}  // namespace

TEST(CapabilityRows, AISlotsOfEveryRowFollowTheClauseRule) {
  // Full providers, and the providers of the AI experts: the device expert's seven attributes, a
  // timing expert without the timebase export, a channel expert without 10748.
  struct tProvider {
    u32 slot;
    std::vector<u32> missing;
  };
  // Leaving six of the 13 device clauses out gives the provider with seven. The other two reduced
  // providers lack a single clause each.
  const tProvider providers[] = {{aiDevice, {}}, {aiDevice, {10726, 10727, 10902, 10903, 10904, 10905}},
                                 {aiTiming, {}}, {aiTiming, {5719}},
                                 {aiChannel, {}}, {aiChannel, {10748}}};
  // Needed for the last check on 6124: as long as its maximum is 0.0, the default 350.0 lies
  // outside the range.
  const tOpenBridgeRanges opened;
  for (u32 row = 1; row <= kBoardCount; ++row) {
    for (const tProvider& p : providers) {
      const tSlotClauses& slot = nCapabilityClauses::kBoardSlotClauses[p.slot];
      // New attributes for each run, so a state left by one row cannot pass for the work of the
      // next.
      tCapabilityAttributes a(slot);
      for (u32 id : p.missing) a.omit(id);
      nQVMDBG100::tStatus2 status;
      (kBoardRangeInitializerTable[row - 1].*kBoardSlots[p.slot])(&a, status);
      EXPECT_EQ(status.getCode(), 0) << row;
      // The whole slot is asked for even when some IDs are missing, so the expected list does not
      // depend on p.missing.
      EXPECT_EQ(a.requested, idsOf(slot, slot.count)) << row << " " << slot.name;
      for (u32 i = 0; i < slot.count; ++i) {
        const bool missing = std::find(p.missing.begin(), p.missing.end(), slot.ids[i]) != p.missing.end();
        if (missing) {
          EXPECT_EQ(a.at(i).getState(), nQVMEL200::kStateConstructed) << row << " " << slot.ids[i];
          continue;
        }
        EXPECT_TRUE(isInstalled(a, i)) << row << " " << slot.ids[i];
        // Every ranged default lies in its range, but 8904's where its maximum is 6666666.67.
        const bool above = slot.ids[i] == 8904 && rangeOf(a, 8904) == "[minpos, 6666666.67]";
        // Checked in both directions: a default outside its range fails, and so does an 8904 that
        // starts to lie inside the range ending at 6666666.67.
        EXPECT_EQ(defaultAdmitted(a, i), !above) << row << " " << slot.ids[i];
      }
    }
  }
}

TEST(CapabilityRows, AISamplesOfRows19To37) {
  const tOpenBridgeRanges opened;
  // 8904 above its own maximum on row 19, equal to it on row 21.
  const auto t19 = install(19, aiTiming), t21 = install(21, aiTiming), t22 = install(22, aiTiming);
  // Row 19 defaults to 6666670.0, which its own maximum 6666666.67 shuts out; row 21 has 5000000.0
  // for both and accepts its default.
  EXPECT_FALSE(admits<f64>(*t19, 8904, attribute<f64>(*t19, 8904).getCurrentValue()));
  EXPECT_TRUE(admits<f64>(*t19, 8904, 6666666.67));
  EXPECT_TRUE(admits<f64>(*t21, 8904, attribute<f64>(*t21, 8904).getCurrentValue()));
  EXPECT_FALSE(admits<f64>(*t21, 4932, 5000000.01));
  // The analog trigger types on row 19, not on row 22.
  for (i32 type : {10099, 10103}) {
    EXPECT_TRUE(admits<i32>(*t19, 5011, type) && admits<i32>(*t19, 5145, type)) << type;
    // With || inside EXPECT_FALSE, neither of the two clauses may accept the type on row 22.
    EXPECT_FALSE(admits<i32>(*t22, 5011, type) || admits<i32>(*t22, 5145, type)) << type;
  }
  for (i32 type : {10101, 10103}) {
    EXPECT_TRUE(admits<i32>(*t19, 4966, type)) << type;
    EXPECT_FALSE(admits<i32>(*t22, 4966, type)) << type;
  }
  // Shows that row 22 has not lost its trigger ranges altogether: the digital types still pass.
  EXPECT_TRUE(admits<i32>(*t22, 5011, 10150) && admits<i32>(*t22, 4966, 10152));
  // 12522 on row 33, not on row 34; 5189 from 2; 8784 all bits without range; 6216's subnormal minimum.
  EXPECT_TRUE(admits<i32>(*install(33, aiTiming), 4864, 12522));
  EXPECT_FALSE(admits<i32>(*install(34, aiTiming), 4864, 12522));
  EXPECT_TRUE(admits<u32>(*t22, 5189, 2) && admits<u32>(*t22, 5189, 16777216));
  // One step outside either end of [2, 16777216].
  EXPECT_FALSE(admits<u32>(*t22, 5189, 1) || admits<u32>(*t22, 5189, 16777217));
  EXPECT_EQ(attribute<u32>(*t22, 8784).getCurrentValue(), 4294967295u);
  EXPECT_EQ(attribute<u32>(*t22, 8784).getRange(), nullptr);
  const auto* convert = static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(attribute<f64>(*t22, 6216).getFlyweight());
  EXPECT_EQ(std::bit_cast<u64>(convert->minimum), 0x000FFFFE2E8159D0u);

  // The gain lists refuse what they do not hold.
  struct tGain {
    u32 row;
    f64 low;
    bool admitted;
  };
  // Pairs a value from the row's own set with one from outside it. -2.5 occurs only in limit set
  // 2, so row 21 with set 3 and row 22 with set 4 refuse it; row 27 has set 1, whose lower limits
  // stop at -0.05 and do not include 0.0.
  for (const tGain& g : {tGain{21, -2.0, true}, tGain{21, -2.5, false}, tGain{22, -1.0, true}, tGain{22, -2.5, false},
                         tGain{27, -0.05, true}, tGain{27, 0.0, false}})
    EXPECT_EQ(admits<f64>(*install(g.row, aiChannel), 6166, g.low), g.admitted) << g.row << " " << g.low;
  // 104 and 5989 by resolution: row 27 has 12 bits, row 28 16.
  const auto c27 = install(27, aiChannel), c28 = install(28, aiChannel);
  // With 12 bits 104 has no range at all, while the 16-bit row below holds it to 1.
  EXPECT_EQ(attribute<u32>(*c27, 104).getRange(), nullptr);
  EXPECT_TRUE(admits<f64>(*c27, 5989, 12.0) && !admits<f64>(*c27, 5989, 16.0));
  EXPECT_TRUE(admits<u32>(*c28, 104, 1) && !admits<u32>(*c28, 104, 0));
  EXPECT_TRUE(admits<f64>(*c28, 5989, 16.0) && !admits<f64>(*c28, 5989, 12.0));
  // 6177 and 6284 on rows 33 to 35.
  const auto c33 = install(33, aiChannel), c34 = install(34, aiChannel), c35 = install(35, aiChannel);
  EXPECT_TRUE(admits<i32>(*c33, 6177, 10054) && admits<i32>(*c34, 6177, 10054));
  // Row 35 is the first one without 10054; the check below shows that it keeps the two other
  // modes.
  EXPECT_FALSE(admits<i32>(*c35, 6177, 10054));
  EXPECT_TRUE(admits<i32>(*c35, 6177, 10204) && admits<i32>(*c35, 6177, 10264));
  EXPECT_EQ(attribute<u32>(*c33, 6284).getRange(), nullptr);
  for (const auto* c : {c34.get(), c35.get()}) EXPECT_TRUE(admits<u32>(*c, 6284, 0) && !admits<u32>(*c, 6284, 1));
  // 8972 from 6 to the AI FIFO.
  const auto c19 = install(19, aiChannel), c37 = install(37, aiChannel);
  // Both ends of [6, 512]: the FIFO size passes, one more does not, and 5 is just under the
  // minimum.
  EXPECT_TRUE(admits<u32>(*c19, 8972, 512) && !admits<u32>(*c19, 8972, 513) && !admits<u32>(*c19, 8972, 5));
  EXPECT_TRUE(admits<u32>(*c37, 8972, 8192) && !admits<u32>(*c37, 8972, 5));
  // 148 alike on rows 33 and 34, descriptor included.
  EXPECT_EQ(defaultOf(*c33, 148), defaultOf(*c34, 148));
  EXPECT_EQ(attribute<u32>(*c33, 148).getFlyweight(), attribute<u32>(*c34, 148).getFlyweight());
  // Comparing addresses shows that the range object is shared by the two rows and not built twice
  // with equal contents.
  EXPECT_EQ(attribute<u32>(*c33, 148).getRange(), attribute<u32>(*c34, 148).getRange());
  // 6124 on the row's own descriptor on every row.
  for (u32 row = 1; row <= kBoardCount; ++row) {
    const auto c = install(row, aiChannel);
    // Each row must use its own descriptor. They are writable, so a row tied to another's would
    // change whenever that one is opened or altered.
    EXPECT_EQ(attribute<f64>(*c, 6124).getFlyweight(), &boardBridgeRange(row - 1)) << row;
    EXPECT_TRUE(admits<f64>(*c, 6124, 1e300) && !admits<f64>(*c, 6124, 0.0)) << row;
  }
}

TEST(CapabilityRows, AIEdgeCasesOfTheClauseRule) {
  // Stand outside the loop so that the check of a case can read them after the run. u32Attribute
  // is handed out in more than one case and keeps its state in between.
  nQVMEL200::tAttribute<u32> u32Attribute(0);
  nQVMEL200::tAttribute<u64> u64Attribute(0);
  nQVMEL200::tAttribute<f64> f64Attribute(0);
  nQVMEL200::tContinuousRangeFlyweight<f64>& bridge = boardBridgeRange(21);
  // Read before opened raises the bounds, so the loop below returns row 22 to the maximum it had
  // at the start. The one case that runs row 22's AI channel sets its own maximum first.
  const f64 bridgeMaximum = bridge.maximum;
  struct tCase {
    const char* what;
    u32 row, slot;
    i32 entry;  // the status on entry
    // Prepares the attributes and the provider before the slot runs; null when the case needs
    // nothing beyond its entry status.
    std::function<void(tCapabilityAttributes&, tHookedProvider&)> arrange;
    i32 code;   // the status after
    // Fixes the order as well as the number: the IDs asked for must be the first this many of the
    // slot.
    u32 asked;  // clauses asked, in order
    std::function<void(const tCapabilityAttributes&)> check;
  };
  const tCase cases[] = {
      {"error on entry", 25, aiTiming, -50150, nullptr, -50150, 0,
       [](const tCapabilityAttributes& a) { EXPECT_EQ(a.at(0).getState(), nQVMEL200::kStateConstructed); }},
      {"provider error at timing clause 31", 22, aiTiming, 0,
       [](tCapabilityAttributes& a, tHookedProvider&) { a.failAt(5145, -50004); }, -50004, 31,
       [](const tCapabilityAttributes& a) {
         // Indices are one less than clause numbers. 5145 is clause 31, so index 29 is the last
         // clause installed and index 30 the one whose attribute came with the error.
         EXPECT_EQ(a.at(29).getState(), nQVMEL200::kStateDefault);
         EXPECT_EQ(a.at(30).getState(), nQVMEL200::kStateConstructed);
         EXPECT_EQ(attribute<i32>(a, 5145).getRange(), nullptr);
       }},
      {"provider error at channel clause 20", 36, aiChannel, 0,
       [](tCapabilityAttributes& a, tHookedProvider&) { a.failAt(6284, -50004); }, -50004, 20,
       [](const tCapabilityAttributes& a) {
         // 6284 is clause 20, so clause 19 at index 18 is done and clause 20 at index 19 is still
         // as constructed.
         EXPECT_EQ(a.at(18).getState(), nQVMEL200::kStateDefault);
         EXPECT_EQ(a.at(19).getState(), nQVMEL200::kStateConstructed);
       }},
      {"a warning is kept", 37, aiChannel, 200013, nullptr, 200013, 42,
       [](const tCapabilityAttributes& a) { EXPECT_EQ(a.at(41).getState(), nQVMEL200::kStateDefault); }},
      {"factory failure on a new descriptor", 22, aiChannel, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) {
         bridge.maximum = 4.25e6;  // contents no range has been made for
         // Works together with the new maximum: a range already made for the same contents would
         // be found again without an allocation, and the fault would hit nothing in this clause.
         p.allocationFailureAt = 6124;
       },
       nQVPAL100::kStatusMemoryFull, 40,
       [&](const tCapabilityAttributes& a) {
         const tAttribute<f64>& b = attribute<f64>(a, 6124);
         // Unlike an error from the provider, a range failure leaves its clause half done: default
         // and descriptor are set and the range is null. Index 40 is clause 41, which must not be
         // touched.
         EXPECT_EQ(b.getCurrentValue(), 350.0);
         EXPECT_EQ(b.getFlyweight(), &bridge);
         EXPECT_EQ(b.getRange(), nullptr);
         EXPECT_EQ(a.at(40).getState(), nQVMEL200::kStateConstructed);
       }},
      {"\"20MHzTimebase\" cannot be built", 30, aiTiming, 0,
       [](tCapabilityAttributes&, tHookedProvider& p) { p.allocationFailureAt = 4931; }, nQVPAL100::kStatusMemoryFull, 1,
       [](const tCapabilityAttributes& a) {
         // Here the default itself cannot be built, so even clause 1 stays as constructed,
         // although its attribute was handed out.
         EXPECT_EQ(a.at(0).getState(), nQVMEL200::kStateConstructed);
         EXPECT_EQ(a.at(1).getState(), nQVMEL200::kStateConstructed);
       }},
      {"a provider holding 10726 to 10905", 34, aiDevice, 0, nullptr, 0, 13,
       [](const tCapabilityAttributes& a) {
         for (u32 id : {10726u, 10902u, 10904u}) EXPECT_EQ(attribute<u32>(a, id).getCurrentValue(), 0u);
         for (u32 id : {10727u, 10903u, 10905u}) EXPECT_EQ(defaultOf(a, id), "[\"\"]");
       }},
      // A 4-byte clause writes a signed or an unsigned 32-bit attribute alike, nothing else.
      {"6273 held unsigned", 23, aiChannel, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) { p.substitutedID = 6273, p.substitute = &u32Attribute; }, 0, 42,
       [&](const tCapabilityAttributes&) { EXPECT_EQ(u32Attribute.getCurrentValue(), 2u); }},
      {"10592 held unsigned", 24, aiTiming, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) { p.substitutedID = 10592, p.substitute = &u32Attribute; }, 0, 81,
       [&](const tCapabilityAttributes&) { EXPECT_EQ(u32Attribute.getState(), nQVMEL200::kStateDefault); }},
      {"4917 held as 64 bits", 26, aiTiming, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) { p.substitutedID = 4917, p.substitute = &u64Attribute; },
       nQVORB100::kStatusWrongClass, 70,
       [&](const tCapabilityAttributes& a) {
         // The class is checked before anything is written, so the 64-bit attribute stays as
         // constructed. 4917 is clause 70, and index 70 is the clause after it.
         EXPECT_EQ(u64Attribute.getState(), nQVMEL200::kStateConstructed);
         EXPECT_EQ(a.at(70).getState(), nQVMEL200::kStateConstructed);
       }},
      {"8980 held as a double", 31, aiTiming, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) { p.substitutedID = 8980, p.substitute = &f64Attribute; },
       nQVORB100::kStatusWrongClass, 81,
       [&](const tCapabilityAttributes&) { EXPECT_EQ(f64Attribute.getState(), nQVMEL200::kStateConstructed); }},
      {"5989 held unsigned", 35, aiChannel, 0,
       [&](tCapabilityAttributes&, tHookedProvider& p) { p.substitutedID = 5989, p.substitute = &u32Attribute; },
       nQVORB100::kStatusWrongClass, 16,
       [&](const tCapabilityAttributes& a) { EXPECT_EQ(a.at(16).getState(), nQVMEL200::kStateConstructed); }},
  };
  // Lives to the end of the test, so the install() calls after the loop run with open bounds too.
  const tOpenBridgeRanges opened;
  for (const tCase& c : cases) {
    const tSlotClauses& slot = nCapabilityClauses::kBoardSlotClauses[c.slot];
    tCapabilityAttributes a(slot);
    tHookedProvider provider(a);
    // Has to come before the run, since it sets the hooks that the slot meets on its way.
    if (c.arrange) c.arrange(a, provider);
    nQVMDBG100::tStatus2 status;
    // Set only for cases with an entry status; the others start from a fresh one.
    if (c.entry) status.setCode(c.entry);
    (kBoardRangeInitializerTable[c.row - 1].*kBoardSlots[c.slot])(&provider, status);
    // Cleared whether or not it has struck, so that no armed fault reaches the checks or the next
    // case.
    nQVPAL100::memClearFault();
    // Done after each case. The factory check compares the descriptor's address and not its
    // contents, so putting the maximum back first does not disturb it.
    bridge.maximum = bridgeMaximum;
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    EXPECT_EQ(a.requested, idsOf(slot, c.asked)) << c.what;
    if (c.check) c.check(a);
  }

  // A second run: the same contents and no new range objects.
  const auto first = install(29, aiTiming);
  // Counted after the first install, which may still add ranges; from here on the count must not
  // grow.
  const u32 ranges = nQVMEL200::tRangeFactory::getRangeCount();
  const auto second = install(29, aiTiming);
  EXPECT_EQ(nQVMEL200::tRangeFactory::getRangeCount(), ranges);
  for (u32 i = 0; i < first->slot().count; ++i) {
    const u32 id = first->slot().ids[i];
    EXPECT_EQ(defaultOf(*second, id), defaultOf(*first, id)) << id;
    EXPECT_EQ(rangeOf(*second, id), rangeOf(*first, id)) << id;
  }
  // Equal descriptors lead to one range object, so both attributes must hold the same pointer.
  EXPECT_EQ(attribute<f64>(*second, 4932).getRange(), attribute<f64>(*first, 4932).getRange());
}

TEST(CapabilityRows, AOSlotsOfEveryRowFollowTheClauseRule) {
  struct tProvider {
    u32 slot;
    u32 missing;  // 0: none
  };
  const tProvider providers[] = {{aoDevice, 0}, {aoDevice, 6253}, {aoTiming, 0}, {aoTiming, 5719}, {aoChannel, 0}};
  for (u32 row = 1; row <= kBoardCount; ++row) {
    const tBoardRangeInitializerEntry& entry = kBoardRangeInitializerTable[row - 1];
    const bool output = kBoardDescriptorTable[row - 1]->ao != nullptr;
    // A board has all three AO slots or none of them.
    for (u32 slot : {aoDevice, aoTiming, aoChannel}) EXPECT_EQ(entry.*kBoardSlots[slot] != nullptr, output) << row;
    if (!output) continue;
    for (const tProvider& p : providers) {
      const tSlotClauses& slot = nCapabilityClauses::kBoardSlotClauses[p.slot];
      tCapabilityAttributes a(slot);
      if (p.missing) a.omit(p.missing);
      // The AO timing expert holds 8904 too, set by itself: no clause asks for it.
      nQVMEL200::tAttribute<f64> fastest(8904);
      nQVMDBG100::tStatus2 status;
      // Gives the attribute a known state: value 0.0 and no descriptor. If a clause did ask for
      // 8904 it would be handed this attribute, and writing a default or a range to it would show
      // in the checks after the run.
      fastest.setDefaultValue(0.0, status);
      tHookedProvider provider(a);
      provider.substitutedID = 8904;
      provider.substitute = &fastest;
      (entry.*kBoardSlots[p.slot])(&provider, status);
      EXPECT_EQ(status.getCode(), 0) << row;
      EXPECT_EQ(a.requested, idsOf(slot, slot.count)) << row << " " << slot.name;
      EXPECT_EQ(fastest.getCurrentValue(), 0.0);
      EXPECT_EQ(fastest.getFlyweight(), nullptr);
      for (u32 i = 0; i < slot.count; ++i) {
        // No clause has the ID 0, so with missing at 0 this never applies.
        if (slot.ids[i] == p.missing) {
          EXPECT_EQ(a.at(i).getState(), nQVMEL200::kStateConstructed) << row << " " << slot.ids[i];
          continue;
        }
        EXPECT_TRUE(isInstalled(a, i)) << row << " " << slot.ids[i];
        // Needs no exception such as 8904 has on the AI side, because that clause is not part of
        // the AO timing slot.
        EXPECT_TRUE(defaultAdmitted(a, i)) << row << " " << slot.ids[i];
      }
    }
  }
}

TEST(CapabilityRows, AOSamplesOfRows19To37) {
  // 8971: the AO FIFO, or 0 alone without one.
  struct tFIFO {
    u32 row;
    u64 admitted, refused;
  };
  // The refused number is one above the size. Row 22 has no AO FIFO, so it accepts 0 and refuses
  // 1.
  for (const tFIFO& f : {tFIFO{19, 2048, 2049}, tFIFO{20, 512, 513}, tFIFO{22, 0, 1}}) {
    const auto d = install(f.row, aoDevice);
    EXPECT_TRUE(admits<u64>(*d, 8971, f.admitted) && !admits<u64>(*d, 8971, f.refused)) << f.row;
  }
  const auto d = install(27, aoDevice);
  // 12523 belongs to the AI clause 8754; the set of 8881 does not have it.
  EXPECT_FALSE(admits<i32>(*d, 8881, 12523));
  EXPECT_TRUE(admits<i32>(*d, 8881, 12547));
  EXPECT_TRUE(admits<f64>(*d, 8882, 4294967.295) && admits<f64>(*d, 8882, 0.0));
  // Both ends of [0.0, 4294967.295], each passed by 0.001.
  EXPECT_FALSE(admits<f64>(*d, 8882, 4294967.296) || admits<f64>(*d, 8882, -0.001));

  // Slot 5 beside slot 2 on row 21: its own rate maximum, start source and sample-clock source, and
  // the same descriptors elsewhere.
  const auto ao21 = install(21, aoTiming), ai21 = install(21, aiTiming);
  // 8000000.0 lies between the two maxima, 5000000.0 for AI and 10000000.0 for AO, so it tells the
  // two slots of row 21 apart.
  EXPECT_TRUE(admits<f64>(*ao21, 4932, 8000000.0));
  EXPECT_FALSE(admits<f64>(*ai21, 4932, 8000000.0));
  EXPECT_EQ(defaultOf(*ao21, 5127), "\"PFI6\"");
  EXPECT_EQ(defaultOf(*ao21, 6226), "\"ao/SampleClockTimebase\"");
  EXPECT_NE(attribute<f64>(*ao21, 4932).getFlyweight(), attribute<f64>(*ai21, 4932).getFlyweight());
  // Equal contents use one descriptor even across slots. 4864 belongs in this list only because
  // row 21's AI set has 12522 too, as the AO set does.
  for (u32 id : {5011u, 4966u, 6344u, 4864u, 4935u})
    EXPECT_EQ(attribute<i32>(*ao21, id).getFlyweight(), attribute<i32>(*ai21, id).getFlyweight()) << id;
  for (u32 id : {5269u, 4867u, 6230u, 5014u, 4982u})
    EXPECT_EQ(attribute<f64>(*ao21, id).getFlyweight(), attribute<f64>(*ai21, id).getFlyweight()) << id;
  EXPECT_EQ(attribute<u32>(*ao21, 6379).getFlyweight(), attribute<u32>(*ai21, 6379).getFlyweight());
  // The trigger types: analog on row 19, digital only on row 22.
  const auto ao19 = install(19, aoTiming), ao22 = install(22, aoTiming);
  for (i32 type : {10099, 10103}) {
    EXPECT_TRUE(admits<i32>(*ao19, 5011, type)) << type;
    EXPECT_FALSE(admits<i32>(*ao22, 5011, type)) << type;
  }
  for (i32 type : {10101, 10103}) {
    EXPECT_TRUE(admits<i32>(*ao19, 4966, type)) << type;
    EXPECT_FALSE(admits<i32>(*ao22, 4966, type)) << type;
  }

  // Slot 6 on one row of each profile: a switch held to 0 refuses 1, a free one takes any u32.
  for (u32 row : {19u, 21u, 22u, 27u, 31u, 35u, 36u, 37u}) {
    // Installed anew for each row, since the free switches are written to below.
    const auto c = install(row, aoChannel);
    for (u32 id : {307u, 6202u, 6287u, 6192u}) {
      // Not const, because a free switch is given a new value further down.
      tAttribute<u32>& sw = c->typed<u32>(c->indexOf(id));
      nQVMDBG100::tStatus2 status;
      if (rangeOf(*c, id) == "{0}") {
        EXPECT_TRUE(admits<u32>(*c, id, 0) && !admits<u32>(*c, id, 1)) << row << " " << id;
        // A switch held to 0 is finished here; the checks that follow are for free ones.
        continue;
      }
      EXPECT_EQ(sw.getRange(), nullptr) << row << " " << id;
      // The largest u32, taken without an error because there is no range to test it against.
      sw.setUserDesiredValue(4294967295u, status);
      EXPECT_EQ(status.getCode(), 0) << row << " " << id;
      EXPECT_EQ(sw.getCurrentValue(), 4294967295u) << row << " " << id;
    }
    // In this list the rows up to 31 have 10054 and the rows from 35 on do not.
    EXPECT_EQ(admits<i32>(*c, 308, 10054), row < 35) << row;
    EXPECT_TRUE(admits<i32>(*c, 308, 10204) && admits<i32>(*c, 308, 10264)) << row;
    const f64 bits = attribute<f64>(*c, 6188).getCurrentValue();
    // The set holds only the row's own resolution: 12.0 where that is the default, 16.0 otherwise,
    // and the other of the two is refused.
    EXPECT_TRUE(admits<f64>(*c, 6188, bits) && !admits<f64>(*c, 6188, bits == 12.0 ? 16.0 : 12.0)) << row;
    EXPECT_TRUE(admits<f64>(*c, 8789, 0.0)) << row;
    // The range [0.0, 0.0] accepts a single value, so a step of 0.001 to either side must fail.
    EXPECT_FALSE(admits<f64>(*c, 8789, 0.001) || admits<f64>(*c, 8789, -0.001)) << row;
    EXPECT_TRUE(admits<f64>(*c, 4486, -1e308) && admits<f64>(*c, 4487, 1e308)) << row;
    // Read from the installed default of 8786 and not from kOutputRows; the limits checked next
    // must then agree with it.
    const bool external = defaultOf(*c, 8786) == "\"EXTREF\"";
    // 10.5 lies between the maxima 10.0 and 11.0, so it passes only with the external reference.
    // 11.5 lies beyond both.
    EXPECT_EQ(admits<f64>(*c, 6190, 10.5), external) << row;
    EXPECT_FALSE(admits<f64>(*c, 6190, 11.5)) << row;
    EXPECT_EQ(admits<f64>(*c, 6194, 10.5), external) << row;
    if (external) {
      EXPECT_EQ(attribute<tWideString>(*c, 8786).getRange(), nullptr) << row;
    } else {
      // Without the external reference the name must be refused, although the attribute can hold
      // any string.
      EXPECT_FALSE(admits<tWideString>(*c, 8786, tWideString(u"EXTREF"))) << row;
      EXPECT_TRUE(admits<tWideString>(*c, 8786, tWideString(u""))) << row;
    }
  }
}

TEST(CapabilityRows, AOEdgeCasesOfTheClauseRule) {
  struct tCase {
    const char* what;
    u32 row, slot;
    i32 entry;
    u32 failingID;   // the provider fails handing it out
    u32 allocation;  // an allocation fails while it is handed out
    i32 code;
    u32 asked;
  };
  const tCase cases[] = {
      {"error on entry", 33, aoDevice, -50150, 0, 0, -50150, 0},
      {"error on entry", 33, aoTiming, -50150, 0, 0, -50150, 0},
      {"error on entry", 33, aoChannel, -50150, 0, 0, -50150, 0},
      {"provider error at channel clause 15", 36, aoChannel, 0, 308, 0, -50004, 15},
      {"a warning is kept", 20, aoTiming, 200013, 0, 0, 200013, 50},
      {"the first list cannot be built", 28, aoTiming, 0, 0, 5719, nQVPAL100::kStatusMemoryFull, 4},
  };
  for (const tCase& c : cases) {
    const tSlotClauses& slot = nCapabilityClauses::kBoardSlotClauses[c.slot];
    tCapabilityAttributes a(slot);
    // code serves twice: it is the error that the provider raises and the status expected after
    // the run.
    if (c.failingID) a.failAt(c.failingID, c.code);
    tHookedProvider provider(a);
    provider.allocationFailureAt = c.allocation;
    nQVMDBG100::tStatus2 status;
    // A negative entry status ends the run before its first request, while the positive 200013 is
    // a warning and lets all 50 clauses run.
    if (c.entry) status.setCode(c.entry);
    (kBoardRangeInitializerTable[c.row - 1].*kBoardSlots[c.slot])(&provider, status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), c.code) << c.what << " " << slot.name;
    EXPECT_EQ(a.requested, idsOf(slot, c.asked)) << c.what << " " << slot.name;
    // Asked clauses before the failing one are applied; the failing one and all after are not
    // (the outlined clauses 45, 49 and 50 of slot 5 among them).
    const u32 applied = c.code < 0 ? (c.asked ? c.asked - 1 : 0) : slot.count;
    for (u32 i = 0; i < slot.count; ++i)
      EXPECT_EQ(a.at(i).getState(), i < applied ? nQVMEL200::kStateDefault : nQVMEL200::kStateConstructed)
          << c.what << " " << slot.name << " " << slot.ids[i];
  }

  // A second run: the same contents and no new range objects.
  for (u32 slot : {aoDevice, aoTiming, aoChannel}) {
    const auto first = install(37, slot);
    // Read between the two installs, because the first may still create ranges that no earlier
    // test needed.
    const u32 ranges = nQVMEL200::tRangeFactory::getRangeCount();
    const auto second = install(37, slot);
    EXPECT_EQ(nQVMEL200::tRangeFactory::getRangeCount(), ranges);
    for (u32 i = 0; i < first->slot().count; ++i) {
      const u32 id = first->slot().ids[i];
      // An unchanged range count alone would not show a wrong text, so defaults and ranges are
      // compared clause by clause too.
      EXPECT_EQ(defaultOf(*second, id), defaultOf(*first, id)) << id;
      EXPECT_EQ(rangeOf(*second, id), rangeOf(*first, id)) << id;
    }
  }
}
