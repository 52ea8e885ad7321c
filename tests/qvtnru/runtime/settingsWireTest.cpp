// The settings records' wire format value by value, and the record-specific list rules.
#include <functional>

#include "qvtnru/runtime/settingsFields.h"
#include "tests/qvtnru/runtime/settingsRecordTable.h"

namespace settingsTest {
namespace {
using K = nQVORB100::eValueKind;

// One entry of a golden sequence: a value of a kind, or a nested object.
struct tExpected {
  // Kind and value count only while nested is null.
  K kind;
  u64 value;
  const char* nested;
  bool operator==(const tExpected& o) const {
    // Two nested objects match by class name alone. A nested object never equals a plain value.
    if (nested || o.nested) return nested && o.nested && std::strcmp(nested, o.nested) == 0;
    return kind == o.kind && value == o.value;
  }
};
// GoogleTest uses this to print a sequence when a comparison fails.
std::ostream& operator<<(std::ostream& os, const tExpected& e) {
  if (e.nested) return os << e.nested;
  // Indexed by the numeric value of the kind, so the order must stay that of eValueKind.
  static const char* const names[] = {"I8", "U8", "I16", "U16", "I32", "U32", "64", "F64"};
  return os << names[static_cast<int>(e.kind)] << "(" << static_cast<i64>(e.value) << ")";
}
tExpected U32(u32 v) { return {K::kU32, v, nullptr}; }
// Negative values are held sign-extended to 64 bits, as the recorder stores them: I32(-10) becomes
// 0xFFFFFFFFFFFFFFF6.
tExpected I32(i32 v) { return {K::kI32, static_cast<u64>(static_cast<i64>(v)), nullptr}; }
tExpected U16(u16 v) { return {K::kU16, v, nullptr}; }
tExpected I16(i16 v) { return {K::kI16, static_cast<u64>(static_cast<i64>(v)), nullptr}; }
tExpected W64(u64 v) { return {K::k64, v, nullptr}; }
// Stands for a whole identifier at one position. The U32 and 0 are fillers that the comparison
// ignores.
const tExpected ID{K::kU32, 0, "nQVMRL100::tGeneralIdentifier"};
const tExpected BASE{K::kU32, 0, "nQVMRL100::tPrimitiveSettings"};
using tSequence = std::vector<tExpected>;

tSequence operator+(tSequence a, const tSequence& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
tSequence repeat(const tExpected& e, int n) { return tSequence(static_cast<std::size_t>(n), e); }

template <class R>
tSequence recorded(const R& record) {
  nQVORB100::tRecordingObjectWriter rec;
  tStatus2 st;
  record.writeExternal(rec, st);
  EXPECT_EQ(st.getCode(), 0);
  tSequence out;
  // collapsed() gives one item for a nested object, whereas values() lists what is inside it.
  // Positions in the golden sequences therefore count an identifier as one.
  for (const auto& v : rec.collapsed()) out.push_back({v.kind, v.value, v.nested});
  return out;
}
template <class R>
std::function<tSequence()> recordOf(std::function<void(R&)> prepare = [](R&) {}) {
  // Returns a builder and not a sequence, so the record is created and written when the test runs,
  // not when the parameter list is set up. Each call starts from a new default record.
  return [prepare] {
    R r;
    prepare(r);
    return recorded(r);
  };
}

// An entry's 19 fields become 26 values, because some fields take more than one. The range takes
// six: mantissa, exponent and unit for -10, then the same for 10. The last value is the count of
// the empty channelValues list.
const tSequence kDefaultEntry = {U32(0),  U32(0), U32(0), I32(-10), I16(0), I16(1), I32(10), I16(0), I16(1),
                                 I32(0),  I32(257), I32(0), U32(0), U32(0), U32(0), U32(0), I32(4), U32(0),
                                 U32(0),  I32(0),  I32(0), I16(0), I16(1), I32(33), I32(0), U32(0)};

struct tGolden {
  const char* name;
  std::function<tSequence()> record;
  tSequence expected;
};
// Prints the case name; without it GoogleTest would dump the raw bytes of the struct.
void PrintTo(const tGolden& c, std::ostream* os) { *os << c.name; }
class Golden : public ::testing::TestWithParam<tGolden> {};

TEST_P(Golden, WritesItsValuesInOrder) { EXPECT_EQ(GetParam().record(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Records, Golden,
    ::testing::Values(
        tGolden{"AIADC", recordOf<tAIADCSettings>(), {ID, U32(0), U32(0xFFFFFFFF), BASE}},
        tGolden{"AIScanningFrontEnd", recordOf<tAIScanningFrontEndSettings>(),
                {U32(0), U32(0), ID, U32(0), U32(0xFFFFFFFF), BASE}},
        tGolden{"AIScanningFrontEndWithDefaultEntry",
                recordOf<tAIScanningFrontEndSettings>([](auto& r) {
                  tStatus2 st;
                  // The list count becomes 1 and the entry's values follow it directly; the
                  // remaining values are those of the empty record.
                  r.addEntry(tEntry{}, st);
                }),
                tSequence{U32(1)} + kDefaultEntry + tSequence{U32(0), ID, U32(0), U32(0xFFFFFFFF), BASE}},
        tGolden{"AITimingController",
                recordOf<tAITimingControllerSettings>([](auto& r) {
                  // These are the first and last of the record's own fields. Giving them distinct
                  // values shows their places and that each crosses as one 64-bit value.
                  r.processID = 0x1122334455667788ull;
                  r.value52 = 0x99AABBCCDDEEFF00ull;
                }),
                tSequence{W64(0x1122334455667788ull), U32(0), I32(0), U32(0), U32(0), I32(0), I32(0), I32(-1),
                          I32(0), U32(0), U32(0), U32(0), U32(1), I32(0), I32(-1), I32(-1), I32(-1), I32(0),
                          I32(-1), I32(-1), I32(-1), I32(0), I32(-1), I32(0), I32(-1), U32(0), U32(0), I32(0),
                          U32(1), U32(0), I32(0), I32(-1), I32(-1), I32(-1), I32(1), I32(0), I32(-1), I32(-1),
                          I32(-1), U32(0)} +
                    repeat(U32(0), 5) +
                    tSequence{U32(0xFFFFFFFF), U32(0), U32(0), ID, U32(0), U32(0xFFFFFFFF),
                              W64(0x99AABBCCDDEEFF00ull), BASE}},
        tGolden{"AISubsystem", recordOf<tAISubsystemSettings>(), {ID, U32(1), BASE}},
        tGolden{"AIDeviceFIFO", recordOf<tAIDeviceFIFOSettings>(),
                {I32(0), I32(0), U32(1), U32(0), U32(0), U32(0), U32(0xFFFFFFFF), ID, BASE}},
        tGolden{"AIDMATap", recordOf<tAIDMATapSettings>(),
                {ID, U32(0xFFFFFFFF), U32(0xFFFFFFFF), U32(0xFFFFFFFF), U32(0), U32(0), ID, U32(0), U32(0), BASE}},
        tGolden{"AIImmediateTap", recordOf<tAIImmediateTapSettings>(),
                tSequence{W64(0), U32(1), U32(0), U32(100), U32(0), U32(0), U32(1), U32(0xFFFFFFFF), U32(4)} +
                    repeat(U32(0), 5) + tSequence{U32(0xFFFFFFFF), U32(0)} + repeat(U32(0), 4) +
                    tSequence{U32(1), U32(0), U32(0), U32(0), ID, BASE}},
        tGolden{"AIImmediateTapInterval",
                recordOf<tAIImmediateTapSettings>([](auto& r) {
                  // high holds 2 whole seconds and low the fraction, 2^62 / 2^64 = 0.25. The
                  // interval goes out as four U32 values from the top down: 0, 2, 0x40000000, 0.
                  r.sampleInterval = tTime64x64{0x4000000000000000ull, 2};  // 2.25 s
                }),
                tSequence{W64(0), U32(1), U32(0), U32(100), U32(0), U32(0), U32(1), U32(0xFFFFFFFF), U32(4)} +
                    repeat(U32(0), 5) + tSequence{U32(0xFFFFFFFF), U32(0)} +
                    tSequence{U32(0), U32(2), U32(0x40000000), U32(0)} +
                    tSequence{U32(1), U32(0), U32(0), U32(0), ID, BASE}},
        tGolden{"AIInterruptTap", recordOf<tAIInterruptTapSettings>(), {U32(0xFFFFFFFF), U32(0xFFFFFFFF), ID, BASE}},
        tGolden{"AIWFNSC", recordOf<tAIWFNSCSettings>(), {I32(0), I32(1), U32(100), U32(1), U32(0), ID, BASE}},
        tGolden{"AOMemoryMapped", recordOf<tAOMemoryMappedSettings>(), {U32(0), U32(0), U32(0), ID, BASE}},
        tGolden{"AODAC", recordOf<tAODACSettings>(),
                {U32(0), I32(0), I32(1), I32(0), I32(0), I32(7), U32(0xFFFFFFFF), ID, BASE}},
        tGolden{"AODACWriter", recordOf<tAODACWriterSettings>(),
                {U32(0), U32(0), U32(0), U32(0xFFFFFFFF), U32(0), ID, BASE}},
        tGolden{"AOFIFO", recordOf<tAOFIFOSettings>(),
                {U32(0), I32(0), I32(0), U32(1), U32(0), U32(0), U32(1), W64(0), U32(0), U32(0xFFFFFFFF), U32(0),
                 U32(0), ID, BASE}},
        tGolden{"AOFIFOTwoChannels",
                recordOf<tAOFIFOSettings>([](auto& r) {
                  tStatus2 st;
                  // The list goes out as its count and then its values in the order they were
                  // added: 2, 1, 0. They are not sorted.
                  r.appendValue(1, st);
                  r.appendValue(0, st);
                }),
                {U32(0), I32(0), I32(0), U32(1), U32(0), U32(0), U32(1), W64(0), U32(0), U32(0xFFFFFFFF), U32(0),
                 U32(2), U32(1), U32(0), ID, BASE}},
        tGolden{"AOGroundRef", recordOf<tAOGroundRefSettings>(), {ID, I32(0), BASE}},
        tGolden{"AOTiming", recordOf<tAOTimingSettings>(),
                {U32(1), I32(0), I32(0), I32(0), I32(0), U32(50000), I32(0), U32(400), U32(400), U32(5), I32(0),
                 I32(0), I32(0), I32(1), I32(1), I32(0), U32(2), I32(1), I32(0), I32(0), I32(0), I32(0), U32(0),
                 U32(100), U32(0), U32(1), U32(0), U32(0), ID, BASE}},
        tGolden{"AnalogTrigger", recordOf<tAnalogTriggerSettings>(),
                {I32(0), I32(0), U16(0), U16(0), I32(0), U32(0), U32(0xFFFFFFFF), ID, BASE}},
        tGolden{"AnalogTriggerFullCodes",
                recordOf<tAnalogTriggerSettings>([](auto& r) {
                  // 65535 needs all 16 bits of an unsigned code, and the -5 below must go out as a
                  // signed value.
                  r.firstCode = 65535;
                  r.channelSelector = 6;
                  r.acFlag = -5;
                }),
                {I32(0), I32(0), U16(65535), U16(0), I32(-5), U32(6), U32(0xFFFFFFFF), ID, BASE}},
        tGolden{"TarnSeriesEEPROM", recordOf<tTarnSeriesEEPROMSettings>([](auto& r) { r.mode = 14694; }),
                {I32(14694), ID, BASE}},
        tGolden{"DacBag", recordOf<tDacBagSettings>(), {I32(0), ID, BASE}}),
    [](const auto& info) { return std::string(info.param.name); });

// The base part and the identifier carry their own values at their places.
TEST(Golden, IdentifierAndBaseCarryTheirValues) {
  // The golden sequences name nested objects without looking inside them, so this test checks the
  // values they carry.
  tAOGroundRefSettings r;
  tStatus2 st;
  r.identifier = nQVMRL100::tGeneralIdentifier(nQVORB100::tGUID{7, 0, 0, {}}, "AOGroundRef", 1, st);
  r.groundReference = -3;
  r.setRuntimePrimitiveID(42, st);
  nQVORB100::tRecordingObjectWriter rec;
  r.writeExternal(rec, st);
  const auto& v = rec.values();
  ASSERT_EQ(rec.nested().size(), 2u);
  EXPECT_EQ(v[rec.nested()[0].first].value, 7u);  // the GUID's first word opens the record
  // end is one past the identifier's last value, which is where groundReference must follow.
  EXPECT_EQ(v[rec.nested()[0].end].value, static_cast<u64>(-3));
  EXPECT_EQ(v.back().value, 42u);
  // The base part is a single value, the primitive ID, and nothing comes after it.
  EXPECT_EQ(rec.nested()[1].first, v.size() - 1);
}

// A count that the rest of the input cannot hold is refused before anything is allocated.
template <class R>
std::function<void(nQVORB100::iObjectReader&, tStatus2&)> readInto() {
  // Each call reads into a new default record, so the two reads of one case do not affect each
  // other.
  return [](nQVORB100::iObjectReader& reader, tStatus2& st) {
    R r;
    r.readExternal(reader, st);
  };
}

// Bytes of a record's default form with the count at `at` (a golden position) made 0xFFFFFFFF.
template <class R>
std::vector<u8> withLongCount(std::function<void(R&)> prepare, std::size_t at) {
  R r;
  prepare(r);
  nQVORB100::tRecordingObjectWriter rec;
  tStatus2 st;
  r.writeExternal(rec, st);
  std::vector<u8> bytes = bytesOf(r);
  // offset counts bytes, position counts golden positions, and span is the next nested object
  // still to be passed.
  std::size_t offset = 0, position = 0, span = 0;
  for (std::size_t i = 0; i < rec.values().size() && position < at; ++position) {
    // At the start of a nested object the step covers the whole object, otherwise one value. For
    // tAIADCSettings with at = 1, the loop adds the sizes of all the identifier's values and stops
    // at the count behind it. This needs the nested spans in the order in which they start.
    const std::size_t end = span < rec.nested().size() && rec.nested()[span].first == i ? rec.nested()[span++].end : i + 1;
    for (; i < end; ++i) offset += nQVORB100::wireSize(rec.values()[i].kind);
  }
  // All four bytes are equal, so the byte order does not matter, and the count becomes 4294967295.
  for (int k = 0; k < 4; ++k) bytes[offset + static_cast<std::size_t>(k)] = 0xFF;
  return bytes;
}

struct tLongCountCase {
  const char* name;
  std::function<std::vector<u8>()> input;
  std::function<void(nQVORB100::iObjectReader&, tStatus2&)> read;
  // The source file that the status must name, which shows that the record's own check refused the
  // count.
  const char* file;
};
void PrintTo(const tLongCountCase& c, std::ostream* os) { *os << c.name; }
class LongCount : public ::testing::TestWithParam<tLongCountCase> {};

TEST_P(LongCount, IsRefusedAsEndOfInputBeforeAnyAllocation) {
  const std::vector<u8> bytes = GetParam().input();
  {
    nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
    tStatus2 st;
    GetParam().read(reader, st);
    // The first pass runs with allocation working and checks where the refusal came from as well
    // as its code.
    EXPECT_EQ(st.getCode(), nQVORB100::kStatusEndOfInput);
    EXPECT_STREQ(st.getComponent(), "qvtnru");
    EXPECT_STREQ(st.getFile(), GetParam().file);
  }
  {
    // A reservation for the count would fail and report -50352 instead.
    nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
    tStatus2 st;
    // Set just before the read, so the input bytes are built without the fault. An end-of-input
    // code then means that the count was refused before memory was asked for.
    nQVPAL100::memFailAfter(1, true);
    GetParam().read(reader, st);
    nQVPAL100::memClearFault();
    EXPECT_EQ(st.getCode(), nQVORB100::kStatusEndOfInput);
  }
}

template <class R>
tLongCountCase longCount(const char* name, std::size_t at, const char* file,
                         std::function<void(R&)> prepare = [](R&) {}) {
  // The input is built when the test calls it, with the position and the preparation captured by
  // value.
  return {name, [prepare, at] { return withLongCount<R>(prepare, at); }, readInto<R>(), file};
}

INSTANTIATE_TEST_SUITE_P(
    Records, LongCount,
    ::testing::Values(longCount<tAIADCSettings>("AIADC", 1, "qvtnru/runtime/tAIADCSettings.cpp"),
                      longCount<tAIScanningFrontEndSettings>("ScanEntryList", 1 + kDefaultEntry.size() - 1,
                                                             "qvtnru/runtime/tAIScanningFrontEndSettings.cpp",
                                                             [](auto& r) {
                                                               tStatus2 st;
                                                               // The entry is needed because the count under test
                                                               // is that of its own channelValues. The list count
                                                               // is at position 0 and the entry's 26 values at 1 to
                                                               // 26, so the last of them is at 26.
                                                               r.addEntry(tEntry{}, st);
                                                             }),
                      longCount<tAIScanningFrontEndSettings>("AIScanningFrontEnd", 3,
                                                             "qvtnru/runtime/tAIScanningFrontEndSettings.cpp"),
                      longCount<tAITimingControllerSettings>("AITimingController", 49,
                                                             "qvtnru/runtime/tAITimingControllerSettings.cpp"),
                      longCount<tAODACWriterSettings>("AODACWriter", 4, "qvtnru/runtime/tAODACWriterSettings.cpp"),
                      longCount<tAOFIFOSettings>("AOFIFO", 11, "qvtnru/runtime/tAOFIFOSettings.cpp")),
    [](const auto& info) { return std::string(info.param.name); });

// Failure flags of the lists: which ones stop a write (or a read) before anything crosses.
struct tFlagCase {
  const char* name;
  // Gives two statuses, the write's first and the read's second.
  std::function<std::pair<tStatus2, tStatus2>()> writeAndRead;  // with the flag set
  bool writeRefused;
  bool readRefused;
};
void PrintTo(const tFlagCase& c, std::ostream* os) { *os << c.name; }
class FailureFlag : public ::testing::TestWithParam<tFlagCase> {};

template <class R>
std::function<std::pair<tStatus2, tStatus2>()> withFlag(std::function<void(R&)> setFlag) {
  return [setFlag] {
    R r;
    // The record is filled so that there are real values a refused write could wrongly let
    // through.
    fill(r, 1);
    // Taken before the flag is set, because a flagged list can make the write refuse and there
    // would be no bytes to read.
    const std::vector<u8> bytes = bytesOf(r);
    setFlag(r);
    nQVORB100::tRecordingObjectWriter rec;
    std::pair<tStatus2, tStatus2> result;
    r.writeExternal(rec, result.first);
    // Ties the two results together: a refused write has recorded nothing at all, and an accepted
    // one has recorded something.
    EXPECT_EQ(rec.values().empty(), result.first.isFatal());
    nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
    r.readExternal(reader, result.second);
    // The same rule for the read: a refusal must come before the first byte is consumed.
    EXPECT_EQ(reader.position() == 0, result.second.isFatal());
    return result;
  };
}

// Among the lists tried here, a failed scanList refuses both directions, while the DAC writer's
// values and the FIFO's dacNumbers refuse the write alone. The other lists refuse neither, and
// their cases keep it that way.
TEST_P(FailureFlag, RefusesOnlyWhereTheRecordChecksIt) {
  const auto [written, read] = GetParam().writeAndRead();
  EXPECT_EQ(written.getCode(), GetParam().writeRefused ? nQVPAL100::kStatusMemoryFull : 0);
  EXPECT_EQ(read.getCode(), GetParam().readRefused ? nQVPAL100::kStatusMemoryFull : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FailureFlag,
    ::testing::Values(
        tFlagCase{"AODACWriter", withFlag<tAODACWriterSettings>([](auto& r) { r.values.setFailed(); }), true, false},
        tFlagCase{"AOFIFO", withFlag<tAOFIFOSettings>([](auto& r) { r.dacNumbers.setFailed(); }), true, false},
        tFlagCase{"ScanList", withFlag<tAIScanningFrontEndSettings>([](auto& r) { r.scanList.setFailed(); }), true,
                  true},
        tFlagCase{"AIScanningFrontEndValues",
                  withFlag<tAIScanningFrontEndSettings>([](auto& r) { r.values.setFailed(); }), false, false},
        tFlagCase{"ScanEntryValues",
                  withFlag<tAIScanningFrontEndSettings>([](auto& r) { r.scanList[0]->channelValues.setFailed(); }),
                  false, false},
        tFlagCase{"AIADC", withFlag<tAIADCSettings>([](auto& r) { r.values.setFailed(); }), false, false},
        tFlagCase{"AITimingController", withFlag<tAITimingControllerSettings>([](auto& r) { r.values.setFailed(); }),
                  false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The list parameter picks the list that appendValue extends, so one body serves records whose
// lists have different names.
template <class R>
void expectAppendReportsAListThatCannotGrow(nQVPAL100::tVector<u32>& (*list)(R&), const char* file, i32 line) {
  R r;
  tStatus2 st;
  r.appendValue(5, st);
  EXPECT_EQ(st.getCode(), 0);
  // A new record is needed because its empty list must allocate for the first value; a list that
  // already holds one might have room to spare.
  R fresh;
  nQVPAL100::memFailAfter(1);
  fresh.appendValue(5, st);
  nQVPAL100::memClearFault();
  EXPECT_EQ(st.getCode(), nQVPAL100::kStatusMemoryFull);
  // File and line are part of the status the record must report, so they are compared with fixed
  // values from the caller.
  EXPECT_STREQ(st.getFile(), file);
  EXPECT_EQ(st.getLine(), line);
  // The value that could not be stored is dropped, and the list keeps its failure flag after the
  // fault is lifted.
  EXPECT_TRUE(list(fresh).empty());
  EXPECT_TRUE(list(fresh).failed());
  EXPECT_EQ(list(r).size(), 1u);
}

TEST(ListOperations, AppendValueReportsAListThatCannotGrow) {
  expectAppendReportsAListThatCannotGrow<tAODACWriterSettings>(
      [](tAODACWriterSettings& r) -> auto& { return r.values; }, "source/qvmfxr/ao/tAODACWriterSettings", 126);
  expectAppendReportsAListThatCannotGrow<tAOFIFOSettings>([](tAOFIFOSettings& r) -> auto& { return r.dacNumbers; },
                                                          "source/qvmfxr/ao/tAOFIFOSettings", 262);
}

TEST(ListOperations, AddEntryOwnsACopyOrAddsNothing) {
  tEntry entry;
  // Seed 1 gives the entry three channel values, the size checked after the add.
  tFiller(1)(entry.channelValues);
  entry.channelNumber = 9;
  tAIScanningFrontEndSettings r;
  tStatus2 st;
  r.addEntry(entry, st);
  // Changing the source after the add shows that the record holds its own entry with its own list:
  // the copy keeps channel 9 and its three values.
  entry.channelNumber = 10;
  entry.channelValues.clear();
  ASSERT_EQ(r.scanList.size(), 1u);
  EXPECT_EQ(r.scanList[0]->channelNumber, 9u);
  EXPECT_EQ(r.scanList[0]->channelValues.size(), 3u);
  r.clearEntries(st);
  EXPECT_TRUE(r.scanList.empty());
  EXPECT_EQ(st.getCode(), 0);

  // The list was cleared above. Without values in it, copying the entry would not need the third
  // allocation that n = 3 makes fail.
  tFiller(1)(entry.channelValues);
  // The list's growth, the entry and the entry's own list: each failure adds nothing.
  for (u64 n = 1; n <= 3; ++n) {
    tAIScanningFrontEndSettings fresh;
    tStatus2 fs;
    nQVPAL100::memFailAfter(n);
    fresh.addEntry(entry, fs);
    nQVPAL100::memClearFault();
    EXPECT_EQ(fs.getCode(), nQVPAL100::kStatusMemoryFull) << n;
    EXPECT_STREQ(fs.getFile(), "source/qvmfxr/ai/tAIScanningFrontEndSettings");
    EXPECT_EQ(fs.getLine(), 191);
    // Whichever step fails, no half-built entry may stay in the list, and the list must be marked
    // as failed.
    EXPECT_TRUE(fresh.scanList.empty()) << n;
    EXPECT_TRUE(fresh.scanList.failed()) << n;
    tStatus2 cs;
    fresh.clearEntries(cs);
    // The fault is lifted and the status is new, so this error comes from the list's remembered
    // failure and not from an allocation.
    EXPECT_EQ(cs.getCode(), nQVPAL100::kStatusMemoryFull);
    EXPECT_EQ(cs.getLine(), 198);
  }
}

TEST(ListOperations, DACWriterAssignmentCountsTheSourceValues) {
  tAODACWriterSettings a;
  tStatus2 st;
  for (u32 v : {4u, 5u, 6u}) a.appendValue(v, st);
  tAODACWriterSettings b;
  b = a;
  EXPECT_EQ(b.valueCount, 3u);
  // Appending three values leaves valueCount at 0. Assignment sets it in the target from the
  // number of values in the source, so here the two records agree in values but not in valueCount.
  EXPECT_EQ(a.valueCount, 0u);
  EXPECT_EQ(b.values, a.values);
}
}  // namespace
}  // namespace settingsTest
