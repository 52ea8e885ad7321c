// The byte-buffer object writer and reader, the recording writer, and the serialised forms of the
// general identifier and the settings base.
#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <vector>

#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tRecordingObjectWriter.h"

using nQVMDBG100::tStatus2;
using nQVORB100::eValueKind;

namespace {
// Copies the bytes out, so the result no longer depends on the writer's memory and a mismatch
// prints as a whole vector.
std::vector<u8> bytesOf(const nQVORB100::tBufferObjectWriter& w) { return {w.data(), w.data() + w.size()}; }

// Calls with the same kind give equal identifiers, which the truncation test relies on when it
// builds a second one to compare with. The build status is local and dropped.
nQVMRL100::tGeneralIdentifier sampleIdentifier(const char* kind = "AIImmediateDMATap") {
  tStatus2 st;
  nQVORB100::tGUID g{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  return nQVMRL100::tGeneralIdentifier(g, kind, 3, st);
}

// Supplies the one override needed to create the settings base on its own. Its clone gives null,
// so an instance cannot go through code that needs a copy.
class tBase final : public nQVMRL100::tPrimitiveSettings {
 public:
  nQVORB100::iCloneable* clone(tStatus2&) const override { return nullptr; }
};
}  // namespace

TEST(BufferObjectStream, WritesLittleEndianInTheWidthOfEachKindAndReadsItBack) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  w.writeI8(-2, st);
  w.writeU8(0xAB, st);
  w.writeI16(-2, st);
  w.writeU16(0xBEEF, st);
  w.writeI32(-2, st);
  w.writeU32(0xDEADBEEF, st);
  w.write64(0x0102030405060708ull, st);
  w.writeF64(1.5, st);
  ASSERT_EQ(st.getCode(), 0);
  // The stream holds bare values with no kind tags: 1+1+2+2+4+4+8+8 = 30 bytes. -2 becomes FE,
  // then FE FF, then FE FF FF FF; 1.5 is 0x3FF8000000000000, so its six zero bytes come first and
  // F8 3F last.
  const std::vector<u8> expected = {0xFE, 0xAB, 0xFE, 0xFF, 0xEF, 0xBE, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xAD,
                                    0xDE, 8,    7,    6,    5,    4,    3,    2,    1,    0,    0,    0,    0,
                                    0,    0,    0xF8, 0x3F};
  EXPECT_EQ(bytesOf(w), expected);

  // With no tags in the bytes, the reads must follow the order and widths of the writes.
  nQVORB100::tBufferObjectReader r(w.data(), w.size());
  EXPECT_EQ(r.readI8(st), -2);
  EXPECT_EQ(r.readU8(st), 0xAB);
  EXPECT_EQ(r.readI16(st), -2);
  EXPECT_EQ(r.readU16(st), 0xBEEF);
  // Same width, other kind: the bits come back as they went.
  EXPECT_EQ(r.readU32(st), 0xFFFFFFFEu);
  EXPECT_EQ(r.readI32(st), static_cast<i32>(0xDEADBEEF));
  EXPECT_EQ(r.read64(st), 0x0102030405060708ull);
  EXPECT_EQ(r.readF64(st), 1.5);
  EXPECT_EQ(st.getCode(), 0);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(BufferObjectStream, ReaderStopsAtTheEndOfItsBufferWithAnError) {
  auto buffer = std::make_unique<u8[]>(3);  // exact size: a read past it would be caught
  buffer[0] = 1;
  nQVORB100::tBufferObjectReader r(buffer.get(), 3);
  // The count is in elements of the given kind: three U8 fit in three bytes, while one U32 needs
  // four.
  EXPECT_TRUE(r.canHold(3, eValueKind::kU8));
  EXPECT_FALSE(r.canHold(1, eValueKind::kU32));
  tStatus2 st;
  EXPECT_EQ(r.readU32(st), 0u);
  EXPECT_EQ(st.getCode(), nQVORB100::kStatusEndOfInput);
  EXPECT_EQ(r.remaining(), 3u);  // nothing consumed
  EXPECT_EQ(r.readU8(st), 0u);   // and nothing more read under the error
  EXPECT_EQ(r.remaining(), 3u);
  // The earlier status still carries its error and would block further reads, so a new one is
  // needed to go on from the same position.
  tStatus2 fresh;
  // The array is zeroed on creation, so the first two bytes are 01 00 and give 1. One byte is
  // left, too few for the next U16.
  EXPECT_EQ(r.readU16(fresh), 1u);
  EXPECT_EQ(r.readU16(fresh), 0u);
  EXPECT_EQ(fresh.getCode(), nQVORB100::kStatusEndOfInput);
}

TEST(BufferObjectStream, ErrorOnEntryWritesAndReadsNothing) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  st.setCode(-50004);
  w.writeU32(7, st);
  w.write64(7, st);
  EXPECT_EQ(w.size(), 0u);
  const u8 bytes[4] = {7, 0, 0, 0};
  nQVORB100::tBufferObjectReader r(bytes, 4);
  EXPECT_EQ(r.readU32(st), 0u);
  EXPECT_EQ(r.remaining(), 4u);
  // The first error stays in the status, so a chain of calls can be checked once at its end.
  EXPECT_EQ(st.getCode(), -50004);
}

TEST(BufferObjectStream, WriterThatCannotGrowReportsMemoryFull) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  // The first allocation after this call fails. The fault is cleared before the checks, which may
  // allocate themselves.
  nQVPAL100::memFailAfter(1);
  w.writeU32(7, st);
  nQVPAL100::memClearFault();
  EXPECT_EQ(st.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(w.size(), 0u);
}

// Values go into one flat list in the order written; a nested object is a range of indexes into
// that list.
TEST(RecordingObjectWriter, RecordsKindsValuesAndNestedObjects) {
  nQVORB100::tRecordingObjectWriter w;
  tStatus2 st;
  w.writeI32(-1, st);
  w.beginNested("outer");
  w.writeU16(5, st);
  w.beginNested("inner");
  w.writeU8(6, st);
  w.endNested();
  w.endNested();
  w.beginNested("empty");
  w.endNested();
  w.write64(9, st);
  ASSERT_EQ(w.values().size(), 4u);
  EXPECT_EQ(w.values()[0].kind, eValueKind::kI32);
  EXPECT_EQ(w.values()[0].value, ~0ull);  // sign-extended
  ASSERT_EQ(w.nested().size(), 2u);       // outermost objects only
  // The range is half open: value 0 is the -1, values 1 and 2 are the 5 and the 6 written inside
  // "outer", so it ends at 3. The "inner" object is folded into it.
  EXPECT_EQ(w.nested()[0].first, 1u);
  EXPECT_EQ(w.nested()[0].end, 3u);
  // Each outermost object becomes one entry, even one without values: -1, "outer", "empty" and 9
  // make four entries.
  const auto c = w.collapsed();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].nested, nullptr);
  EXPECT_STREQ(c[1].nested, "outer");
  EXPECT_STREQ(c[2].nested, "empty");
  EXPECT_EQ(c[3].kind, eValueKind::k64);
  EXPECT_EQ(c[3].value, 9u);
}

TEST(GeneralIdentifier, SerialisesGuidNameAndInstanceAsOneNestedObject) {
  const auto id = sampleIdentifier("AIADC");
  nQVORB100::tRecordingObjectWriter rec;
  tStatus2 st;
  id.writeExternal(rec, st);
  std::vector<std::pair<eValueKind, u64>> got;
  for (const auto& v : rec.values()) got.emplace_back(v.kind, v.value);
  using K = eValueKind;
  // The GUID comes first as 4+2+2+8 bytes, then the name's length 5 and its characters without a
  // terminator, then the instance 3.
  const std::vector<std::pair<eValueKind, u64>> expected = {
      {K::kU32, 0x11223344}, {K::kU16, 0x5566}, {K::kU16, 0x7788}, {K::kU8, 1},   {K::kU8, 2},   {K::kU8, 3},
      {K::kU8, 4},           {K::kU8, 5},       {K::kU8, 6},       {K::kU8, 7},   {K::kU8, 8},   {K::kU32, 5},
      {K::kU8, 'A'},         {K::kU8, 'I'},     {K::kU8, 'A'},     {K::kU8, 'D'}, {K::kU8, 'C'}, {K::kU32, 3}};
  EXPECT_EQ(got, expected);
  ASSERT_EQ(rec.nested().size(), 1u);
  EXPECT_STREQ(rec.nested()[0].className, "nQVMRL100::tGeneralIdentifier");
  // The range ends at the last value, so nothing is written outside the nested object.
  EXPECT_EQ(rec.nested()[0].end, expected.size());
}

TEST(GeneralIdentifier, RoundTripsAndATruncatedInputLeavesItUnchanged) {
  const auto id = sampleIdentifier();
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  id.writeExternal(w, st);
  nQVORB100::tBufferObjectReader r(w.data(), w.size());
  nQVMRL100::tGeneralIdentifier back;
  back.readExternal(r, st);
  EXPECT_EQ(st.getCode(), 0);
  EXPECT_TRUE(back == id);
  EXPECT_EQ(r.remaining(), 0u);

  // Tries each proper prefix, from no bytes up to all but the last, so the input runs out in every
  // field in turn.
  for (std::size_t n = 0; n < w.size(); ++n) {
    // One byte more than the reader is told of, so the array is not empty when n is 0.
    auto prefix = std::make_unique<u8[]>(n + 1);
    std::copy(w.data(), w.data() + n, prefix.get());
    nQVORB100::tBufferObjectReader pr(prefix.get(), n);
    auto target = sampleIdentifier("other");
    tStatus2 ps;
    target.readExternal(pr, ps);
    EXPECT_EQ(ps.getCode(), nQVORB100::kStatusEndOfInput) << n;
    // Reading is all or nothing: even when only the final byte of the instance is missing, the
    // GUID and name already read must not reach the target.
    EXPECT_TRUE(target == sampleIdentifier("other")) << n;
  }
}

TEST(GeneralIdentifier, NameLongerThanTheInputAllocatesNothing) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  sampleIdentifier().writeExternal(w, st);
  std::vector<u8> bytes(w.data(), w.data() + w.size());
  ASSERT_GE(bytes.size(), 20u);
  const u32 hugeLength = 0xFFFFFFFF;  // the name's length
  // The length sits after the 16 bytes of the GUID (4+2+2+8), which is why at least 20 bytes are
  // required above.
  std::memcpy(bytes.data() + 16, &hugeLength, sizeof hugeLength);
  nQVORB100::tBufferObjectReader r(bytes.data(), bytes.size());
  nQVMRL100::tGeneralIdentifier back;
  nQVPAL100::memFailAfter(1, true);  // a reservation would fail with -50352
  back.readExternal(r, st);
  nQVPAL100::memClearFault();
  // The length has to be compared with the bytes left before memory is reserved for it; otherwise
  // memory full would be reported here instead.
  EXPECT_EQ(st.getCode(), nQVORB100::kStatusEndOfInput);
}

TEST(GeneralIdentifier, CopyThatCannotAllocateIsMarkedShort) {
  const auto id = sampleIdentifier();  // a name too long to be kept inline
  nQVMRL100::tGeneralIdentifier copy;
  nQVPAL100::memFailAfter(1);
  // Assignment has no status argument, so a failed allocation is remembered in the target and
  // asked for with failed().
  copy = id;
  nQVPAL100::memClearFault();
  EXPECT_TRUE(copy.failed());
  EXPECT_FALSE(id.failed());
}

// The ID reads as kNoPrimitiveID until one is set, and it is the only value the base writes.
TEST(PrimitiveSettings, BasePartIsTheRuntimePrimitiveIDAsOneNestedU32) {
  tBase base;
  tStatus2 st;
  EXPECT_EQ(base.getRuntimePrimitiveID(st), nQVMRL100::kNoPrimitiveID);
  base.setRuntimePrimitiveID(0x1234, st);
  nQVORB100::tRecordingObjectWriter rec;
  base.writeExternal(rec, st);
  ASSERT_EQ(rec.values().size(), 1u);
  EXPECT_EQ(rec.values()[0].kind, eValueKind::kU32);
  EXPECT_EQ(rec.values()[0].value, 0x1234u);
  ASSERT_EQ(rec.nested().size(), 1u);
  EXPECT_STREQ(rec.nested()[0].className, "nQVMRL100::tPrimitiveSettings");

  tStatus2 failed;
  failed.setCode(-50004);
  base.setRuntimePrimitiveID(7, failed);
  // A setter called with an error in its status leaves the field alone, so the 7 is not stored.
  EXPECT_EQ(base.getRuntimePrimitiveID(st), 0x1234u);
}
