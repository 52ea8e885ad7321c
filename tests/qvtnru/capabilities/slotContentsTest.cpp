// What the slots of rows 1 to 12 install, through fresh attributes: a table of the varying clauses
// per slot and the edge cases of the shared ones.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "tests/qvtnru/capabilities/capabilityTestSupport.h"

using namespace nQVTNR100;
using namespace nCapabilityTest;
using nQVMDBG100::tStatus2;

namespace {
// min() of a floating type is the smallest positive normal number, about 2.225e-308, not the most
// negative one. It stands for the inclusive lower end printed as "minpos" in the expected ranges,
// so 0.0 falls just outside such a range.
constexpr f64 kMinPos = std::numeric_limits<f64>::min();
// Rows 6, 8 and 12 are left out, and the three AO tests walk this list instead of 1 to 12. A row
// added here must also fit the row conditions inside those tests.
constexpr u32 kRowsWithAO[] = {1, 2, 3, 4, 5, 7, 9, 10, 11};

// Attribute ID, default and range as the data files write them.
struct tExpected {
  u32 id;
  // Text as defaultOf prints it, so a string default carries its own quotes, as in "\"PFI0\"".
  const char* value;
  const char* range;
};

// Compares text, not values: the order inside a braced list and the way a number is printed both
// count, so "{10252, 10159}" would not match the same codes swapped. The row only labels the
// failure message, and a mismatch does not stop the remaining entries from being checked.
void expectClauses(const tCapabilityAttributes& a, std::initializer_list<tExpected> expected, u32 row) {
  for (const tExpected& e : expected) {
    EXPECT_EQ(defaultOf(a, e.id), e.value) << a.slot().name << " row " << row << " attribute " << e.id;
    EXPECT_EQ(rangeOf(a, e.id), e.range) << a.slot().name << " row " << row << " attribute " << e.id;
  }
}
}  // namespace

TEST(CapabilitySlots, AIDevice) {
  for (u32 row = 1; row <= 12; ++row) {
    const auto a = install(row, aiDevice);
    expectInstalled(*a);
    const bool pod = row <= 4;
    expectClauses(*a, {{8970, pod ? "4096" : "512", pod ? "[0, 4096]" : "[0, 512]"},
                       {4625, "10159", "{10252, 10159}"},
                       {8754, "12524", "{12523, 12524, 12525, 12547}"},
                       {8880, "0.001", "[0.0, 4294967.295]"},
                       {6252, "0", "none"},
                       {8903, "0", "{0}"},
                       {8985, "0", "none"},
                       {10727, "[\"\"]", "none"}},
                  row);
  }
  // The AI device expert holds seven of the thirteen: the others are asked for and skipped.
  tCapabilityAttributes expert(nCapabilityClauses::kBoardSlotClauses[aiDevice]);
  // These six IDs are taken out before the initializer runs, which leaves seven of the thirteen to
  // be set.
  for (u32 id : {10726u, 10727u, 10902u, 10903u, 10904u, 10905u}) expert.omit(id);
  tStatus2 status;
  // The table counts from zero, so index 8 is row 9. That lies past the first four rows, hence the
  // 512 expected for 8970 below instead of 4096.
  kBoardRangeInitializerTable[8].aiDeviceRanges(&expert, status);
  EXPECT_EQ(status.getCode(), 0);
  // Compares whole vectors, so the initializer must ask for each of the thirteen IDs once and in
  // list order, including the six that were omitted.
  EXPECT_EQ(expert.requested, std::vector<u32>(nCapabilityClauses::kAiDeviceIDs, nCapabilityClauses::kAiDeviceIDs + 13));
  EXPECT_EQ(attribute<u64>(expert, 8970).getCurrentValue(), 512u);
  EXPECT_EQ(expert.at(1).getState(), nQVMEL200::kStateConstructed);
}

TEST(CapabilitySlots, AITimingProfiles) {
  // What varies between rows in the timing slot. Rows share a profile through byRow, so changing
  // one profile changes the expectation for each row that points to it.
  struct tProfile {
    const char* rateRange;  // 4932, and 8904's
    const char* fastest;    // 8904
    bool analogTriggers;
    bool acquisition12522;
    // Tied to the divisor: their product is 20000000 in each profile, as in 200000 * 100, 250000 *
    // 80 and 100000 * 200. Change the two together.
    f64 convertRate;  // 6216
    u32 divisor;      // 4917
  };
  const tProfile a{"[minpos, 6666666.67]", "6666670.0", false, false, 200000.0, 100};
  const tProfile b{"[minpos, 6666666.67]", "6666670.0", false, true, 200000.0, 100};
  const tProfile c{"[minpos, 6666666.67]", "6666670.0", true, true, 250000.0, 80};
  const tProfile d{"[minpos, 5000000.0]", "5000000.0", true, true, 100000.0, 200};
  // Indexed by row - 1 and needs one entry for each of the twelve rows: 1 to 4 use a, 5 uses c, 6
  // to 10 use b, 11 and 12 use d.
  const tProfile* const byRow[] = {&a, &a, &a, &a, &c, &b, &b, &b, &b, &b, &d, &d};
  for (u32 row = 1; row <= 12; ++row) {
    const tProfile& p = *byRow[row - 1];
    const auto t = install(row, aiTiming);
    expectInstalled(*t);
    expectClauses(*t, {{4932, "1000.0", p.rateRange}, {8904, p.fastest, p.rateRange}}, row);
    EXPECT_EQ(attribute<f64>(*t, 6216).getDefaultValue(), p.convertRate) << row;
    EXPECT_EQ(attribute<u32>(*t, 4917).getDefaultValue(), p.divisor) << row;
    // The default of 5269 must equal rate times divisor exactly. The u32 is converted to f64 for
    // the product, and these whole numbers are represented without rounding, so no tolerance is
    // needed.
    EXPECT_EQ(attribute<f64>(*t, 6216).getDefaultValue() * attribute<u32>(*t, 4917).getDefaultValue(),
              attribute<f64>(*t, 5269).getDefaultValue());
    // 5011 and 5145 admit the same codes. 10099 and 10103 depend on the profile, while 10150 and
    // 10230 are there on each row.
    for (u32 type : {5011u, 5145u}) {
      EXPECT_EQ(admits<i32>(*t, type, 10099), p.analogTriggers) << row;
      EXPECT_EQ(admits<i32>(*t, type, 10103), p.analogTriggers) << row;
      EXPECT_FALSE(admits<i32>(*t, type, 10101)) << row;
      EXPECT_TRUE(admits<i32>(*t, type, 10150) && admits<i32>(*t, type, 10230)) << row;
    }
    // 4966 takes 10101 where the two attributes above take 10099; 10103 is common to them. The
    // negative checks keep the two lists from being swapped.
    EXPECT_EQ(admits<i32>(*t, 4966, 10101), p.analogTriggers) << row;
    EXPECT_EQ(admits<i32>(*t, 4966, 10103), p.analogTriggers) << row;
    EXPECT_FALSE(admits<i32>(*t, 4966, 10099)) << row;
    EXPECT_EQ(admits<i32>(*t, 4864, 12522), p.acquisition12522) << row;
    // The check above tests membership, this one the stored order: 12522 comes last when present.
    EXPECT_EQ(rangeOf(*t, 4864), p.acquisition12522 ? "{10178, 10123, 12522}" : "{10178, 10123}") << row;
  }
}

TEST(CapabilitySlots, AITimingExactValues) {
  const auto t = install(1, aiTiming);
  // 8904's default lies above its own maximum and is installed unchanged; on row 11 it is the maximum.
  const tAttribute<f64>& fastest = attribute<f64>(*t, 8904);
  EXPECT_EQ(fastest.getCurrentValue(), 6666670.0);
  EXPECT_FALSE(fastest.getRange()->contains(6666670.0));
  EXPECT_TRUE(fastest.getRange()->contains(6666666.67));
  EXPECT_EQ(attribute<f64>(*install(11, aiTiming), 8904).getCurrentValue(), 5000000.0);
  // 6216 and 8905 start at the subnormal 2.22507e-308, 4932, 8904 and 4867 at the smallest normal.
  for (u32 id : {6216u, 8905u}) {
    // The cast is unchecked and relies on both attributes having a continuous f64 range. It gives
    // access to the stored minimum itself, which the printed range would not show bit for bit.
    const auto& range = *static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(attribute<f64>(*t, id).getFlyweight());
    // Compared as bits because the value is subnormal: its exponent field is zero, whereas the
    // smallest normal number is 0x0010000000000000. A bound that was rounded to the normal minimum
    // would fail here.
    EXPECT_EQ(std::bit_cast<u64>(range.minimum), 0x000FFFFE2E8159D0u) << id;
    EXPECT_TRUE(admits<f64>(*t, id, range.minimum));
    EXPECT_FALSE(admits<f64>(*t, id, 0.0));
  }
  // The counterpart of the loop above: the subnormal lies just below kMinPos and must be refused,
  // so the two kinds of lower bound are not interchangeable.
  for (u32 id : {4932u, 8904u, 4867u}) {
    EXPECT_TRUE(admits<f64>(*t, id, kMinPos)) << id;
    EXPECT_FALSE(admits<f64>(*t, id, std::bit_cast<f64>(0x000FFFFE2E8159D0ull))) << id;
  }
  EXPECT_TRUE(admits<f64>(*t, 5269, 0.0));
  EXPECT_FALSE(admits<f64>(*t, 4867, 0.0));
  // Stored order: defaults need not come first.
  expectClauses(*t, {{8784, "4294967295", "none"},
                     {8980, "0", "none"},
                     {6344, "10304", "{10286, 10364, 10304}"},
                     {4921, "10282", "{10284, 10282}"},
                     {6380, "10280", "{10280, 10171}"},
                     {6251, "10265", "{10265, 10210}"},
                     {5127, "\"PFI0\"", "none"},
                     {5172, "\"PFI1\"", "none"},
                     {6226, "\"ai/SampleClockTimebase\"", "none"},
                     {6230, "2.0", "[-max, +max]"}},
                1);
  // A list default is a list holding one empty string, not an empty list.
  for (u32 id : {5719u, 1412u, 1424u, 5731u, 5767u, 6381u}) {
    const tWideStringList& list = attribute<tWideStringList>(*t, id).getCurrentValue();
    // ASSERT rather than EXPECT, because it leaves the test on a mismatch and so keeps list[0]
    // from being read on an empty list.
    ASSERT_EQ(list.size(), 1u) << id;
    EXPECT_TRUE(list[0].empty()) << id;
  }
}

TEST(CapabilitySlots, AIChannelGroups) {
  // The varying clauses of the AI channel slot. The gain clauses go with the bits (16.0 has "1"
  // and "{1}", 12.0 has "0" and "none"), but the dither default does not: pci16 and set3 both have
  // 16.0 bits, with "0" and "1".
  struct tGroup {
    const char* gain;        // 104
    const char* gainRange;
    const char* bits;        // 5989
    const char* low;         // 6166
    const char* high;        // 6165
    const char* transfer;    // 6284
    const char* buffer;      // 8972
    const char* dither;      // 9048
  };
  const tGroup pod{"1", "{1}", "16.0", kLimits1Low, kLimits1High, "{0}", "[6, 4096]", "0"};
  const tGroup klt{"0", "none", "12.0", kLimits2Low, kLimits2High, "none", "[6, 512]", "1"};
  const tGroup pci16{"1", "{1}", "16.0", kLimits1Low, kLimits1High, "none", "[6, 512]", "0"};
  const tGroup pci12{"0", "none", "12.0", kLimits1Low, kLimits1High, "none", "[6, 512]", "1"};
  const tGroup set3{"1", "{1}", "16.0", kLimits3Low, kLimits3High, "none", "[6, 512]", "1"};
  const tGroup* const byRow[] = {&pod, &pod, &pod, &pod, &klt, &pci16, &pci16, &pci12, &pci12, &pci12, &set3, &set3};
  // Nothing reads this object, so it acts through its construction and lifetime. It has to precede
  // the loop, whose checks on 6124 expect a range without an upper bound.
  const tOpenBridgeRanges opened;
  for (u32 row = 1; row <= 12; ++row) {
    const tGroup& g = *byRow[row - 1];
    const auto c = install(row, aiChannel);
    expectInstalled(*c);
    // The range holds just the default: bits of "16.0" give "{16.0}".
    const std::string bitsRange = std::string("{") + g.bits + "}";
    expectClauses(*c, {{104, g.gain, g.gainRange},
                       {5989, g.bits, bitsRange.c_str()},
                       {6166, "-10.0", g.low},
                       {6165, "10.0", g.high},
                       {6284, "0", g.transfer},
                       {8972, "256", g.buffer},
                       {9048, g.dither, "none"},
                       {6124, "350.0", "[1e-07, +inf]"},
                       {6273, "2", "none"},
                       {10748, "0", "none"},
                       {8600, "\"\"", "{\"\"}"},
                       {6431, "\"\"", "none"},
                       {6177, "10264", "{10054, 10204, 10264}"},
                       {6283, "10241", "{10241, 10236, 10237, 10238}"}},
                  row);
    // 5 is the first integer below the lower end of 6, which is the same in each group.
    EXPECT_FALSE(admits<u32>(*c, 8972, 5)) << row;
    // 6124 on the row's own writable descriptor, with no upper bound once start-up has opened it.
    EXPECT_EQ(attribute<f64>(*c, 6124).getFlyweight(), &boardBridgeRange(row - 1)) << row;
    EXPECT_TRUE(admits<f64>(*c, 6124, 1e300));
    EXPECT_FALSE(admits<f64>(*c, 6124, 0.0));
    EXPECT_FALSE(admits<f64>(*c, 6124, -1.0));
  }
  // The limit lists coerce into the list: down on 6166, up on 6165 (by their code words).
  tCapabilityAttributes c(nCapabilityClauses::kBoardSlotClauses[aiChannel]);
  tStatus2 status;
  // Index 10 is row 11, so the limit lists are those of set3.
  kBoardRangeInitializerTable[10].aiChannelRanges(&c, status);
  // typed takes a position, so indexOf first turns the ID into one. The references are non-const
  // because the desired values are set through them.
  tAttribute<f64>& low = c.typed<f64>(c.indexOf(6166));
  tAttribute<f64>& high = c.typed<f64>(c.indexOf(6165));
  low.setUserDesiredValue(-0.05, status);
  high.setUserDesiredValue(0.05, status);
  EXPECT_EQ(status.getCode(), 0);
  // Both limits move away from zero, from -0.05 to -0.1 and from 0.05 to 0.1, so the resulting
  // span still covers the requested one. The coercion is no error: the status stays 0.
  EXPECT_EQ(low.getCurrentValue(), -0.1);
  EXPECT_EQ(high.getCurrentValue(), 0.1);
}

TEST(CapabilitySlots, AODevice) {
  for (u32 row : kRowsWithAO) {
    const auto d = install(row, aoDevice);
    expectInstalled(*d);
    // The default is also the upper end of the range. Outside rows 5 and 11 that gives "[0, 0]",
    // which admits nothing but zero.
    const char* fifo = row == 5 ? "512" : row == 11 ? "2048" : "0";
    const std::string fifoRange = std::string("[0, ") + fifo + "]";
    expectClauses(*d, {{8971, fifo, fifoRange.c_str()},
                       {6253, "0", "none"},
                       {8881, "12547", "{12524, 12525, 12547}"},
                       {8882, "0.001", "[0.0, 4294967.295]"},
                       {5203, "10097", "{10097, 10158, 10381}"}},
                  row);
  }
}

TEST(CapabilitySlots, AOTiming) {
  for (u32 row : kRowsWithAO) {
    const auto t = install(row, aoTiming);
    expectInstalled(*t);
    // On rows 5 and 11 two codes join each trigger list: 10099 and 10103 for 5011, 10101 and 10103
    // for 4966. The remaining rows keep the last two codes.
    const bool analog = row == 5 || row == 11;
    expectClauses(*t, {{5011, "10230", analog ? "{10099, 10103, 10150, 10230}" : "{10150, 10230}"},
                       {4966, "10230", analog ? "{10101, 10103, 10152, 10230}" : "{10152, 10230}"},
                       {4864, "10123", row <= 4 ? "{10178, 10123}" : "{10178, 10123, 12522}"},
                       {4932, "1000.0", "[minpos, 10000000.0]"},
                       {6379, "20000", "[2, 16777216]"},
                       {5127, "\"PFI6\"", "none"},
                       {5016, "\"PFI0\"", "none"},
                       {6226, "\"ao/SampleClockTimebase\"", "none"},
                       {4935, "10390", "{10388, 10390}"},
                       {8981, "0", "none"},
                       {12540, "0", "none"}},
                  row);
    // Both ends of the range are inclusive; the next line tries a value just outside each end.
    EXPECT_TRUE(admits<f64>(*t, 4932, kMinPos) && admits<f64>(*t, 4932, 10000000.0));
    EXPECT_FALSE(admits<f64>(*t, 4932, 0.0) || admits<f64>(*t, 4932, 10000000.5));
    EXPECT_TRUE(admits<f64>(*t, 5269, 0.0));
    EXPECT_FALSE(admits<f64>(*t, 4867, 0.0));
  }
}

TEST(CapabilitySlots, AOChannel) {
  for (u32 row : kRowsWithAO) {
    const auto c = install(row, aoChannel);
    expectInstalled(*c);
    // The flags overlap: row 5 is both klt and bits12, so it takes the wider 11.0 limits together
    // with 12.0 bits.
    const bool pod = row <= 4, klt = row == 5, bits12 = row == 5 || row == 9 || row == 10;
    // "{0}" pins an attribute to zero, "none" lists no range. The four attributes that use it are
    // pinned on different sets of rows: 307 on all but row 5, 6287 on rows 1 to 4, 6192 on those
    // and on rows 7 and 11.
    auto held = [](bool zero) { return zero ? "{0}" : "none"; };
    expectClauses(*c, {{307, "0", held(!klt)},
                       {6202, "0", held(row != 5 && row != 11)},
                       {6287, "0", held(pod)},
                       {6192, "0", held(pod || row == 7 || row == 11)},
                       {308, "10264", pod ? "{10204, 10264}" : "{10054, 10204, 10264}"},
                       {6190, "10.0", klt ? "[-11.0, 11.0]" : "[-10.0, 10.0]"},
                       {6189, "-10.0", klt ? "[-11.0, 11.0]" : "[-10.0, 10.0]"},
                       {6194, klt ? "5.5" : "10.0", klt ? "[0.0, 11.0]" : "[0.0, 10.0]"},
                       {306, "10200", klt ? "{10200, 10167}" : "{10200}"},
                       {8786, klt ? "\"EXTREF\"" : "\"\"", klt ? "none" : "{\"\"}"},
                       {6188, bits12 ? "12.0" : "16.0", bits12 ? "{12.0}" : "{16.0}"},
                       {6204, "10242", "{10242, 10235, 10239, 10240}"},
                       {8789, "0.0", "[0.0, 0.0]"},
                       {8788, "\"\"", "{\"\"}"},
                       {6438, "\"\"", "none"}},
                  row);
  }
  // Two channels of one board get equal defaults and the same range objects.
  const auto first = install(9, aoChannel);
  const auto second = install(9, aoChannel);
  // A pointer comparison: the range object is shared by the two installs, so its content must not
  // be treated as belonging to one channel.
  EXPECT_EQ(attribute<f64>(*first, 6190).getRange(), attribute<f64>(*second, 6190).getRange());
}

TEST(CapabilitySlots, TerminalKinds) {
  const char* const kNineUsages = "{10134, 10278, 10300, 10311, 10301, 10302, 10303, 10322, 10323}";
  struct tKind {
    const char* usages;     // 1685
    const char* config;     // 4247
    const char* configs;
    bool sensor;
  };
  // In table order, one entry per kind. The last two differ in the sensor flag alone, which
  // selects the 6385 code and the class name in 6436.
  const tKind kinds[kTerminalKindCount] = {{kNineUsages, "10078", "{10078}", false},
                                           {kNineUsages, "10106", "{10106, 10078}", false},
                                           {"{10322, 10311}", "10106", "{10106}", false},
                                           {kNineUsages, "10083", "{10083, 10078}", false},
                                           {kNineUsages, "10106", "{10106, 10083, 10078}", false},
                                           {"{10322, 10311}", "10083", "{10083}", true},
                                           {"{10322, 10311}", "10083", "{10083}", false}};
  // Framework values of the catalogue's codes.
  const i32 kConfiguration[] = {10106, 12529, 10083, 10078};
  // Indexed by the catalogue's usage code. The zeros at positions 1 and 9 are fillers: no expected
  // usage list contains 0, so a table row using either code would fail the admits check below.
  const i32 kUsage[] = {10134, 0, 10278, 10300, 10311, 10301, 10302, 10303, 10322, 0, 10323};
  for (u32 k = 0; k < kTerminalKindCount; ++k) {
    const tTerminalRangeInitializerEntry& row = kTerminalRangeInitializerTable[k];
    tCapabilityAttributes a(nCapabilityClauses::kTerminalKindClauses);
    tStatus2 status;
    row.initialize(&a, status);
    EXPECT_EQ(status.getCode(), 0);
    expectInstalled(a);
    // The inner quotes belong to the text, since string values are printed quoted.
    const char* cls = "\"nQVTNX100::nICTempSensor::tSensorChannelARI\"";
    const std::string clsRange = std::string("{") + cls + "}";
    expectClauses(a, {{1685, "10322", kinds[k].usages},
                      {4247, kinds[k].config, kinds[k].configs},
                      {6385, kinds[k].sensor ? "10445" : "10442", kinds[k].sensor ? "{10445}" : "{10442}"},
                      {6436, kinds[k].sensor ? cls : "\"\"", kinds[k].sensor ? clsRange.c_str() : "{\"\"}"},
                      {100, "10050", "{10050}"},
                      {7506, "11456", "{11456}"},
                      {6432, "\"\"", "{\"\"}"},
                      {6168, "1.0", "[-max, +max]"}},
                 k + 1);
    // The values follow from the key: the usages in the list's order, the terminal configurations
    // ordered 10106, 10083, 10078 with the first as default, 6436 the key's class name.
    for (u32 i = 0; row.usages[i] != kUsageEnd; ++i) EXPECT_TRUE(admits<i32>(a, 1685, kUsage[row.usages[i]])) << k + 1;
    i32 first = 0;
    // The order of these three values is the rule under test: the first one the row lists becomes
    // the expected default. A row with 10083 and 10078 gives 10083, whichever its table lists
    // first.
    for (i32 value : {10106, 10083, 10078}) {
      bool listed = false;
      for (u32 i = 0; row.terminalConfigurations[i] != kTerminalConfigurationEnd; ++i)
        listed = listed || kConfiguration[row.terminalConfigurations[i]] == value;
      // Works in both directions: a configuration the row does not list must be refused.
      EXPECT_EQ(admits<i32>(a, 4247, value), listed) << k + 1;
      // Zero means that nothing has been found yet, which works because none of the three codes is
      // zero.
      if (listed && !first) first = value;
    }
    EXPECT_EQ(attribute<i32>(a, 4247).getDefaultValue(), first) << k + 1;
    EXPECT_EQ(defaultOf(a, 6436), std::string("\"") + row.rangeInitializerClass + "\"") << k + 1;
  }
  // The class-name range compares without regard to case.
  tCapabilityAttributes sensor(nCapabilityClauses::kTerminalKindClauses);
  tStatus2 status;
  // Index 5 is the kind marked as sensor above, whose 6436 range holds the class name.
  kTerminalRangeInitializerTable[5].initialize(&sensor, status);
  EXPECT_TRUE(admits<tWideString>(sensor, 6436, tWideString(u"NQVTNX100::NICTEMPSENSOR::TSENSORCHANNELARI")));
  EXPECT_FALSE(admits<tWideString>(sensor, 6436, tWideString(u"")));
  // The terminal kinds and aiChannelRanges never set the same attribute.
  for (u32 id : nCapabilityClauses::kTerminalKindsIDs)
    for (u32 other : nCapabilityClauses::kAiChannelIDs) EXPECT_NE(id, other);
}
