// The value kinds of control parameter blocks beyond 32-bit words, and the wide-string form.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/mrl/tFixedSizeControlParameterBlock.h"

using namespace nQVMRL100;

TEST(ControlBlockForms, EveryWidthPackedLittleEndianInOrder) {
  u8 buffer[32] = {};
  tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
  nQVMDBG100::tStatus2 status;
  // The position belongs to this wrapper, not to the block: the reader made below over the same
  // block starts at 0 again, without a rewind.
  tDelegatingControlParameterBlock writer(block);
  writer.writeU8(0xA1, status);
  writer.writeU16(0xB2C3, status);
  writer.writeI64(-2, status);
  writer.writeF64(1.5, status);
  const u8 raw[3] = {7, 8, 9};
  writer.writeBytes(raw, 3, status);
  // 1 + 2 + 8 + 8 + 3 bytes: values follow each other without alignment padding, so the 16-bit
  // value starts at offset 1.
  EXPECT_EQ(writer.getPosition(), 22u);
  // -2 is FE followed by seven FF, and 1.5 is 0x3FF8000000000000, so its only nonzero bytes, F8
  // 3F, come last.
  const u8 expected[22] = {0xA1, 0xC3, 0xB2, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0,    0,    0,    0,    0,    0,    0xF8, 0x3F, 7, 8, 9};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

  tDelegatingControlParameterBlock reader(block);
  EXPECT_EQ(reader.readU8(status), 0xA1);
  EXPECT_EQ(reader.readU16(status), 0xB2C3);
  EXPECT_EQ(reader.readI64(status), -2);
  EXPECT_EQ(reader.readF64(status), 1.5);
  u8 back[3];
  reader.readBytes(back, 3, status);
  EXPECT_EQ(std::memcmp(back, raw, 3), 0);
  EXPECT_EQ(reader.getRemaining(), 10u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(ControlBlockForms, WideStringsTravelWholeOrNotAtAll) {
  // A 3-unit text takes 4 + 2 x 3 bytes.
  u8 buffer[10] = {};
  tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
  nQVMDBG100::tStatus2 status;
  tDelegatingControlParameterBlock writer(block);
  writer.writeWideString(u"Dev", 3, status);
  EXPECT_EQ(writer.getRemaining(), 0u);
  const u8 expected[10] = {3, 0, 0, 0, 'D', 0, 'e', 0, 'v', 0};
  EXPECT_EQ(std::memcmp(buffer, expected, 10), 0);
  nQVPAL100::tWString text;
  tDelegatingControlParameterBlock reader(block);
  reader.readWideString(text, status);
  EXPECT_TRUE(text == u"Dev");
  EXPECT_EQ(status.getCode(), 0);

  // One unit more does not fit: nothing is written; a count past the end reads nothing.
  u8 small[9] = {};
  tFixedSizeControlParameterBlock shortBlock(small, sizeof small);
  tDelegatingControlParameterBlock shortWriter(shortBlock);
  // The text needs 10 bytes and the block has 9. The count alone would fit, but it is held back
  // too, so the position stays 0 and the first byte stays clear.
  shortWriter.writeWideString(u"Dev", 3, status);
  EXPECT_EQ(status.getCode(), kStatusBlockOverrun);
  EXPECT_EQ(shortWriter.getPosition(), 0u);
  EXPECT_EQ(small[0], 0);
  std::memcpy(small, expected, 9);  // the count says 3 units, the block holds 2.5
  // The refused write left its overrun in the first status, so the read gets a fresh one to show
  // that it reports the error itself.
  nQVMDBG100::tStatus2 readStatus;
  tDelegatingControlParameterBlock shortReader(shortBlock);
  // The count is readable, but its 3 units need 6 bytes and 5 are left. The position goes back to
  // 0 rather than staying behind the count, and the text keeps what the earlier read gave it.
  shortReader.readWideString(text, readStatus);
  EXPECT_EQ(readStatus.getCode(), kStatusBlockOverrun);
  EXPECT_TRUE(text == u"Dev");  // unchanged
  EXPECT_EQ(shortReader.getPosition(), 0u);
}
