// Reflector paths that no catalogue board takes, on altered copies of a board: port usage support,
// the digital record, range limits, more than one converter, clamping, missing records, list growth
// failures, the port test's expansion through the hardware configuration, and a missing board.
#include "framework/pal/memory.h"
#include "tests/qvtnru/device/reflectorHarness.h"

namespace {
using namespace nReflectorTest;
constexpr i32 kNotOffered = -200197;

// A copy of PCI-7432T whose records a test may replace.
class AlteredBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    board = *boardNamed("PCI-7432T");
    ai = *board.ai;
    converter = *ai.converter;
    adc = *converter.adc;
    frontEnd = *converter.frontEnd;
    digital = *board.digital;
    channels = *board.channels;
    converter.adc = &adc;
    converter.frontEnd = &frontEnd;
    ai.converter = &converter;
    board.ai = &ai;
    board.digital = &digital;
    board.channels = &channels;
  }
  void TearDown() override { nQVPAL100::memClearFault(); }

  tAttributeReflector& reflector() {
    if (!harness) harness = std::make_unique<tReflectorForBoard>(board);
    return harness->reflector();
  }

  tBoardDescriptor board{};
  tBoardAIDescriptor ai{};
  tBoardAIConverter converter{};
  tBoardADCDescriptor adc{};
  tBoardAIFrontEndDescriptor frontEnd{};
  tBoardDigitalDescriptor digital{};
  tBoardChannelList channels{};
  std::unique_ptr<tReflectorForBoard> harness;
};

TEST_F(AlteredBoard, PortWithUsageSupportAnswersThePortAttributes) {
  tBoardPortHardware port = *digital.ports[0];
  port.usageSupported = 1;
  const tBoardPortHardware* const ports[] = {&port, nullptr};
  digital.ports = ports;
  const tBoardReservedARecord reserved{0, 0, 0, 1, 0, 1.5, 2.5};
  board.reservedA = &reserved;

  EXPECT_EQ(ask(reflector(), 10661, "port0/line3").values, std::vector<std::string>{"1"});
  EXPECT_EQ(ask(reflector(), 10664, "port0").values, std::vector<std::string>{"1"});
  EXPECT_EQ(ask(reflector(), 10662, "port0").values, std::vector<std::string>{"0"});
  EXPECT_EQ(ask(reflector(), 12256, "port0").values, std::vector<std::string>{"[10178, 10123, 12522]"});
  EXPECT_EQ(ask(reflector(), 10649).values, std::vector<std::string>{"1.5"});
  EXPECT_EQ(ask(reflector(), 10650).values, std::vector<std::string>{"2.5"});

  // Without the record's flag the external clock is not offered; without the record 10649 is not.
  const tBoardReservedARecord unflagged{0, 0, 0, 0, 0, 1.5, 2.5};
  board.reservedA = &unflagged;
  EXPECT_EQ(ask(reflector(), 12257, "port0/line1").values, std::vector<std::string>{"[10178, 10123]"});
  board.reservedA = nullptr;
  EXPECT_EQ(ask(reflector(), 10649).code, kNotOffered);
}

TEST_F(AlteredBoard, BoardPortTestWithoutAChannelOfTheUsage) {
  // Only counter channels: no channel holds usage 31, so the test itself raises -200197.
  channels.digitalChannels = channels.counterChannels;
  const tBoardReservedARecord reserved{0, 0, 0, 1, 0, 1.5, 2.5};
  board.reservedA = &reserved;
  const tAnswer a = ask(reflector(), 10649);
  EXPECT_EQ(a.code, kNotOffered);
  EXPECT_TRUE(a.values.empty());
  channels.digitalChannels = nullptr;
  EXPECT_EQ(ask(reflector(), 10650).code, kNotOffered);
}

TEST_F(AlteredBoard, PortTestFindsAPortThroughItsExpansion) {
  reflector();
  // The hardware configuration knows a port "dio" of the board's lines that the catalogue lacks,
  // and "one", a port of a single line.
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfoList list;
  nQVTNX100::tPhysicalChannelSupplier().enumerateBoard(board, harness->device(), list, status);
  nQVMHWCF100::tPhysicalChannelInfo dio(status), one(status);
  dio.setName(u"dio");
  one.setName(u"one");
  nQVMHWCF100::tNameList lines;
  for (int i = 0; i < 8; ++i) lines.push_back(nQVTVXS100::tCaseInsensitiveBasicString(wide("port0/line" + std::to_string(i))));
  dio.setExpansionList(lines);
  one.setExpansionList({nQVTVXS100::tCaseInsensitiveBasicString(u"port0/line0")});
  list.push_back(dio);
  list.push_back(one);
  nQVMHST100::enterDeviceChannels(harness->device(), u"DevX", list, status);
  ASSERT_EQ(status.getCode(), 0);

  // The first name of the expansion is a catalogue line: the -200197 of the first lookup is cleared.
  tAnswer a = ask(reflector(), 10661, "DIO");
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.values, std::vector<std::string>{"0"});
  // An expansion of one name keeps the channel name, which the catalogue lacks.
  a = ask(reflector(), 10661, "one");
  EXPECT_EQ(a.code, kNotOffered);
  EXPECT_TRUE(a.values.empty());
  // The count asks the configuration: "dio" has eight lines but no usage type of 31.
  a = ask(reflector(), 10660, "dio");
  EXPECT_EQ(a.code, kNotOffered);
  EXPECT_TRUE(a.values.empty());
}

TEST_F(AlteredBoard, RangeLimitListsSortTheirEntries) {
  const tAIRangeLimitEntry five{1, {5, 0, 1}}, zero{3, {}}, amps{1, {20, -3, 2}}, minusTwo{1, {-2000, -3, 1}};
  const tAIRangeLimitEntry* const entries[] = {&five, &zero, &amps, &minusTwo, nullptr};
  const tExactValue otherGuard{7, 0, 1};
  tAIRangeLimitRecord record{nullptr, 0, &otherGuard, 0, entries};
  const tAIRangeLimitRecord* const recordPointer = &record;
  frontEnd.rangeLimits = &recordPointer;
  EXPECT_EQ(ask(reflector(), 10697).values, std::vector<std::string>{"[-2, 0, 5]"});
  EXPECT_EQ(ask(reflector(), 10699).values, std::vector<std::string>{"[0, 0.02]"});

  // A guard equal to the reference value withdraws its list.
  const tExactValue referenceGuard{};
  record.guard2 = &referenceGuard;
  EXPECT_EQ(ask(reflector(), 10697).code, kNotOffered);
  EXPECT_EQ(ask(reflector(), 10699).values, std::vector<std::string>{"[0, 0.02]"});
  // The inner pointer null: not handled.
  const tAIRangeLimitRecord* const none = nullptr;
  frontEnd.rangeLimits = &none;
  EXPECT_EQ(ask(reflector(), 10699).code, kNotOffered);
}

TEST_F(AlteredBoard, SecondConverterRaisesTheSlowestSampleRate) {
  ai.converterCount = 2;
  adc.multiConverterPeriod = 100;
  EXPECT_EQ(ask(reflector(), 10639).values, std::vector<std::string>{"1"});
  EXPECT_EQ(ask(reflector(), 10638).values, std::vector<std::string>{"200000"});
  adc.multiConverterPeriod = 0xFFFFFFFF;
  EXPECT_TRUE(sameText(ask(reflector(), 10638).values.at(0), "0.0059604644775390625"));
}

TEST_F(AlteredBoard, BoardRangesAreClampedToTheirUnitsLimits) {
  frontEnd.upperInputLimit = 4.0;
  frontEnd.lowerInputLimit = -3.0;
  const tExactInterval wideAmps{{-20, -3, 2}, {20, -3, 2}}, narrowAmps{{-5, -3, 2}, {5, -3, 2}}, volts{{-1, 0, 1}, {1, 0, 1}};
  const tExactInterval* const ranges[] = {&volts, &narrowAmps, &wideAmps, nullptr};
  const tAIFrontEndIntervalSet set{ranges, nullptr, nullptr};
  frontEnd.intervals = &set;
  const tAIClass2Limits currentLimits{0.0, 0.01, -0.004, 0};
  frontEnd.class2Limits = &currentLimits;
  EXPECT_EQ(ask(reflector(), 10640).values, std::vector<std::string>{"[-1, 1]"});
  EXPECT_EQ(ask(reflector(), 10641).values, std::vector<std::string>{"[-0.004, 0.005, -0.004, 0.01]"});
  frontEnd.class2Limits = nullptr;
  EXPECT_EQ(ask(reflector(), 10641).values, std::vector<std::string>{"[-0.005, 0.005, -0.02, 0.02]"});

  const tExactInterval four{{-10, 0, 1}, {10, 0, 1}};
  const tExactInterval* const voltRanges[] = {&four, nullptr};
  const tAIFrontEndIntervalSet voltSet{voltRanges, nullptr, nullptr};
  frontEnd.intervals = &voltSet;
  EXPECT_EQ(ask(reflector(), 10640).values, std::vector<std::string>{"[-3, 4]"});
}

TEST_F(AlteredBoard, MissingRangeDescription) {
  frontEnd.intervals = nullptr;
  // Board ranges: -50002, and the empty list is still answered; channel ranges: the empty list.
  tAnswer a = ask(reflector(), 10640);
  EXPECT_EQ(a.code, -50002);
  EXPECT_EQ(a.values, std::vector<std::string>{"[]"});
  a = ask(reflector(), 9022, "ai0");
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.values, std::vector<std::string>{"[]"});
}

TEST_F(AlteredBoard, MissingRecordsAnswerTheFirstValueOnly) {
  converter.convertPeriodOneChannel = 0;
  converter.adc = nullptr;
  frontEnd.multiplexer = nullptr;
  EXPECT_EQ(ask(reflector(), 9021).values, std::vector<std::string>{"0"});
  EXPECT_EQ(ask(reflector(), 9025).values, std::vector<std::string>{"0"});
  EXPECT_EQ(ask(reflector(), 9047).values, std::vector<std::string>{"0"});
  // Handled without an answer: no -200197 either.
  const tAnswer a = ask(reflector(), 10636);
  EXPECT_EQ(a.code, 0);
  EXPECT_TRUE(a.values.empty());
}

TEST_F(AlteredBoard, OwnAttributesWithoutTheirRecords) {
  board.timebase = nullptr;
  board.interface = nullptr;
  for (u32 id : {9020u, 10739u, 10740u, 10741u, 10742u, 10743u}) {
    SCOPED_TRACE(id);
    const tAnswer a = ask(reflector(), id);
    EXPECT_EQ(a.code, kNotOffered);
    EXPECT_TRUE(a.values.empty());
  }
  // Without a timebase the AO update clock and the counter rates are not offered.
  EXPECT_EQ(ask(reflector(), 9028).values, std::vector<std::string>{"[10390]"});
  EXPECT_EQ(ask(reflector(), 10646).values, std::vector<std::string>{"0"});
  EXPECT_EQ(ask(reflector(), 10647).code, kNotOffered);
  EXPECT_EQ(ask(reflector(), 9035).code, kNotOffered);
  EXPECT_EQ(ask(reflector(), 10636).code, 0);
}

TEST_F(AlteredBoard, AnotherTimingChipAnswersNoChipAttributes) {
  board.timingChipTag = makeBoardTag("  xx");
  EXPECT_EQ(ask(reflector(), 10629).values, std::vector<std::string>{"0"});
  for (u32 id : {10630u, 10631u, 9035u, 9506u, 12138u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ask(reflector(), id).code, kNotOffered);
  }
  // 9042 does not depend on the chip.
  EXPECT_EQ(ask(reflector(), 9042).values, std::vector<std::string>{"900"});
}

TEST_F(AlteredBoard, ListThatCannotGrowRaisesOnceAndIsStillAnswered) {
  reflector();
  nQVPAL100::memFailAfter(1);
  tAnswer a = ask(reflector(), 9035);
  EXPECT_EQ(a.code, nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(a.values, std::vector<std::string>{"[]"});
  // The second value cannot be added: the first is answered.
  nQVPAL100::memFailAfter(2);
  a = ask(reflector(), 9035);
  EXPECT_EQ(a.code, nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(a.values, std::vector<std::string>{"[20000000]"});
}

TEST(Reflector, WithoutABoardDeclinesEverything) {
  tAttributeReflector reflector;
  for (u32 id : {9020u, 9018u, 12138u}) {
    const tAnswer a = ask(reflector, id);
    EXPECT_EQ(a.code, kNotOffered);
    EXPECT_TRUE(a.values.empty());
  }
}

TEST(Reflector, IncomingErrorAsksNothing) {
  tReflectorForBoard r(*boardNamed("PCI-7432T"));
  nQVDCL100::tRecordingAttributeSink sink;
  nQVMDBG100::tStatus2 status;
  status.setCode(-1);
  r.reflector().getAttribute(9018, nQVPAL100::tWString(), sink, status);
  EXPECT_EQ(status.getCode(), -1);
  EXPECT_EQ(sink.getCount(), 0u);
}

TEST(Reflector, RaisesWithTheLibrarysComponent) {
  tReflectorForBoard r(*boardNamed("PCI-7432T"));
  nQVDCL100::tRecordingAttributeSink sink;
  nQVMDBG100::tStatus2 status;
  r.reflector().getAttribute(9024, nQVPAL100::tWString(), sink, status);
  EXPECT_EQ(status.getCode(), kNotOffered);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_STREQ(status.getFile(), "qvtnru/device/tAttributeReflector.cpp");
}
}  // namespace
