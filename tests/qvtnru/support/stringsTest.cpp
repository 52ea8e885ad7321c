// Status records and their adaptor, code-page conversion, byte widening, host names and number text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/os/codePage.h"
#include "framework/pal/memory.h"
#include "qvtnru/support/numberText.h"
#include "qvtnru/support/stringConversion.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;

namespace {
// For code 0 the set call stores nothing, so the record keeps its empty texts. The rules test
// relies on this when it expects an empty file name.
tStatusRecord recordHolding(i32 code) {
  tStatusRecord r = makeStatusRecord();
  setStatusRecord(r, code, "first", "first.cpp", 1);
  return r;
}

class Strings : public testing::Test {
 protected:
  // Both switches outlast a test, so they are reset here even if an assertion ended it early.
  void TearDown() override {
    nQVOS::failCodePageConversion(false);
    nQVPAL100::memClearFault();
  }
};
}  // namespace

TEST_F(Strings, SetStatusRecordRules) {
  struct tCase {
    i32 held, code;
    bool stored;
    i32 after;
  };
  // The rows cover one rule: a code is stored if it is an error over 0 or a warning, or a warning
  // over 0. Zero is not stored, an error held is not replaced, and a second warning does not
  // replace the first.
  const tCase cases[] = {
      {0, 0, false, 0},
      {0, 200013, true, 200013},
      {0, -50352, true, -50352},
      {50202, -50352, true, -50352},
      {50202, 200013, false, 50202},
      {-50004, -50352, false, -50004},
      {-50004, 200013, false, -50004},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held << " then " << c.code);
    tStatusRecord r = recordHolding(c.held);
    EXPECT_EQ(setStatusRecord(r, c.code, "qvtnru", "second.cpp", 2), c.stored);
    EXPECT_EQ(r.code, c.after);
    // The file name shows which call wrote the record: the second one if it stored, otherwise the
    // first, or none if the held code was 0.
    EXPECT_STREQ(r.file, c.stored ? "second.cpp" : (c.held ? "first.cpp" : ""));
  }
}

TEST_F(Strings, SetStatusRecordTexts) {
  tStatusRecord r = makeStatusRecord();
  // Set beforehand to show that a successful store resets this field to 0.
  r.extra = 7;
  const std::string head(49, 'h'), middle(52, 'm'), tail(49, 't');
  const std::string file = head + middle + tail;  // 150 characters
  ASSERT_TRUE(setStatusRecord(r, -50352, "componentTooLong", file.c_str(), 88));
  // The name of 150 characters is shortened in the middle: the first 49, two dots and the last 49
  // make 100, with the terminator at index 100. The 52 characters in between are dropped.
  EXPECT_EQ(std::string(r.file), head + ".." + tail);
  EXPECT_EQ(r.file[100], '\0');
  // The component is cut at its end instead, after 9 characters.
  EXPECT_STREQ(r.component, "component");
  EXPECT_EQ(r.line, 88u);
  EXPECT_EQ(r.extra, 0u);

  const std::string hundred(100, 'x');  // fits as it stands
  tStatusRecord exact = makeStatusRecord();
  setStatusRecord(exact, -1, "c", hundred.c_str(), 1);
  EXPECT_EQ(std::string(exact.file), hundred);

  tStatusRecord small = makeStatusRecord();
  // The record states its own size. At 136 only the code is written, and the component, file and
  // line keep their initial values, yet the call still reports that it stored.
  small.size = 136;
  ASSERT_TRUE(setStatusRecord(small, -50352, "qvtnru", "x.cpp", 5));
  EXPECT_EQ(small.code, -50352);
  EXPECT_STREQ(small.component, "");
  EXPECT_STREQ(small.file, "");
  EXPECT_EQ(small.line, 0u);
}

TEST_F(Strings, ConversionsAndTheAdaptor) {
  nQVPAL100::tWString wide;
  tStatus2 status;
  // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
  // "e" is one.
  toWideString("Stra\xC3\x9F" "e", wide, status);
  EXPECT_TRUE(wide == u"Straße");
  EXPECT_EQ(status.getCode(), 0);

  tStatusRecord r = makeStatusRecord();
  nQVPAL100::tString narrow("unchanged");
  nString::wideToMultiByte(wide, narrow, r);
  EXPECT_EQ(narrow, "Stra\xC3\x9F" "e");
  // An empty input clears the output, so the text from the previous conversion does not linger.
  nString::wideToMultiByte(nQVPAL100::tWString(), narrow, r);
  EXPECT_TRUE(narrow.empty());
  EXPECT_EQ(r.code, 0);

  // A warning already held passes through; the empty text needs no platform call.
  tStatus2 warned;
  warned.setCode(200013);
  toWideString("ai0", wide, warned);
  EXPECT_EQ(warned.getCode(), 200013);
  // From here on every platform conversion fails, so the empty text can succeed only by not asking
  // for one.
  nQVOS::failCodePageConversion(true);
  toWideString("", wide, warned);
  EXPECT_TRUE(wide.empty());
  EXPECT_EQ(warned.getCode(), 200013);

  // A failure reaches the status with the location where the string layer found it.
  toWideString("ai0", wide, warned);
  // The error replaces the warning 200013 that the status held.
  EXPECT_EQ(warned.getCode(), kStatusNarrowToWideFailed);
  EXPECT_STREQ(warned.getComponent(), "qvtnru");
  EXPECT_STREQ(warned.getFile(), "includes/qvmorwen/vxa/nString");
  EXPECT_EQ(warned.getLine(), 0);  // the string layer's source is named without a line

  tStatusRecord failed = makeStatusRecord();
  nString::wideToMultiByte(nQVPAL100::tWString(u"ai0"), narrow, failed);
  EXPECT_EQ(failed.code, kStatusWideToNarrowFailed);

  // A record that holds an error makes every routine do nothing.
  nQVOS::failCodePageConversion(false);
  // Conversions work again, so only the error held in the record can stop these calls. The null
  // host below, which a record without an error reports as local, gives false for the same reason.
  nString::multiByteToWide("x", wide, failed);
  EXPECT_TRUE(wide.empty());
  EXPECT_FALSE(isLocalMachineName(nullptr, failed));
}

TEST_F(Strings, ConversionAllocationFailure) {
  nQVPAL100::tWString wide;
  tStatusRecord r = makeStatusRecord();
  // The record must name the string layer as the place of failure, as it does for a failed
  // conversion.
  nQVPAL100::memFailAfter(1);  // the conversion buffer
  nString::multiByteToWide("ai0", wide, r);
  EXPECT_EQ(r.code, nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(r.file, "includes/qvmorwen/vxa/nString");
  EXPECT_EQ(r.line, 0u);

  tStatus2 status;
  const nQVPAL100::tString longText("longer than any inline buffer");
  // Set only after longText is built, so the allocation that fails is the one for the output and
  // not the one for the input.
  nQVPAL100::memFailAfter(1);
  toByteVector(longText, wide, status);
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_TRUE(wide.empty());
}

// Each byte becomes one 16-bit unit without any code page. The byte counts as signed, so 0x7F
// gives 0x007F but 0x80 gives 0xFF80.
TEST_F(Strings, BytesAreSignExtended) {
  nQVPAL100::tWString out;
  tStatus2 status;
  toByteVector(nQVPAL100::tString(std::string_view("A\xE9\x7F\x80", 4)), out, status);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0x0041);
  EXPECT_EQ(out[1], 0xFFE9);
  EXPECT_EQ(out[2], 0x007F);
  EXPECT_EQ(out[3], 0xFF80);
}

TEST_F(Strings, LocalMachineNames) {
  struct tCase {
    const char* host;
    bool local;
  };
  const tCase cases[] = {{nullptr, true},    {"", true},          {"localhost", true}, {"127.0.0.1", true},
                         {"LOCALHOST", false}, {"127.0.0.2", false}, {"rig7", false},     {"localhost ", false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.host ? c.host : "(null)");
    tStatusRecord r = makeStatusRecord();
    EXPECT_EQ(isLocalMachineName(c.host, r), c.local);
  }
}

TEST_F(Strings, CodePages) {
  // Indexed by the language number. The last two entries, 7 and 8, both give 65535.
  const u32 expected[] = {0, 1252, 1252, 1252, 932, 949, 936, 65535, 65535};
  for (u32 language = 0; language < 9; ++language) EXPECT_EQ(codePageOfLanguage(language), expected[language]);
}

TEST_F(Strings, NumberText) {
  char buf[12];
  // Filled with a non-zero character so that the terminator found below must have been written by
  // the function. The longest result needs 10 digits and a NUL, 11 of the 12 bytes.
  std::memset(buf, 'z', sizeof buf);
  char* end = formatU32Decimal(buf, 4294967295u);
  EXPECT_STREQ(buf, "4294967295");
  EXPECT_EQ(end, buf + 10);
  // The function returns the address of the terminator, here buf + 1, so one less is the start of
  // the text.
  EXPECT_STREQ(formatU32Decimal(buf, 0) - 1, "0");

  struct tCase {
    const char* text;
    u32 u;
    i32 i;
  };
  // A prefix "0x" or "base#" selects the base, and reading stops at the first character that is
  // not a digit in it: "36#zz" is 35 * 36 + 35 = 1295, and "2#1012" reads 101, which is 5. Only
  // the signed parser accepts a minus sign, even with a space after it; neither accepts a plus.
  const tCase cases[] = {
      {"  42", 42, 42},
      {"\t\n\v\f\r7", 7, 7},
      {"0x1F", 31, 31},
      {"0X1F", 0, 0},  // upper-case X is no prefix
      {"16#ff", 255, 255},
      {"16#FFz", 255, 255},
      {"2#1012", 5, 5},  // the digit 2 ends the number
      {"36#zz", 1295, 1295},
      {"0#5", 0, 0},
      {"4294967296", 0, 0},  // wraps
      {"4294967295", 4294967295u, -1},
      {"12ab", 12, 12},
      {"", 0, 0},
      {"x1", 0, 0},
      {"-17", 0, -17},
      {"- 17", 0, -17},
      {"  -0x10", 0, -16},
      {"+17", 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseU32(c.text), c.u);
    EXPECT_EQ(parseI32(c.text), c.i);
    // Widening one character at a time is enough because every text in the table is ASCII.
    const std::u16string wide(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(parseI32(std::u16string_view(wide)), c.i);
  }
  // Wide text is read to the end of its view; a character past ASCII ends the number.
  EXPECT_EQ(parseI32(std::u16string_view(u"1234", 2)), 12);
  EXPECT_EQ(parseI32(std::u16string_view(u"-3\u00B27")), -3);
  // U+0100 must end the number as a whole unit. The "f" before it counts and the one after does
  // not, which leaves 15.
  EXPECT_EQ(parseI32(std::u16string_view(u"16#f\u0100f")), 15);
}
