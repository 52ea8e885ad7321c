/*
 * Moves 32-bit values through cursors over a fixed byte buffer and checks byte order, bounds and
 * the effect of an error already held. Each cursor keeps its own position, so a new one on the
 * same block starts again at byte 0.
 */
#include "framework/mrl/tFixedSizeControlParameterBlock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace nQVMRL100;

TEST(ControlParameterBlock, PackedLittleEndianInOrder) {
  u8 buffer[8] = {};
  tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
  nQVMDBG100::tStatus2 status;
  tDelegatingControlParameterBlock writer(block);
  writer.writeU32(0x11223344, status);
  writer.writeI32(-2, status);
  const u8 expected[8] = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);

  tDelegatingControlParameterBlock reader(block);
  EXPECT_EQ(reader.readU32(status), 0x11223344u);
  EXPECT_EQ(reader.readI32(status), -2);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(ControlParameterBlock, ValuePastTheEndWarnsAndTouchesNothing) {
  u8 buffer[6] = {1, 2, 3, 4, 5, 6};
  tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
  nQVMDBG100::tStatus2 status;
  tDelegatingControlParameterBlock io(block);
  io.readU32(status);
  // The first read ends at 4; another would end at 8, past the 6 bytes, so it gives 0 and the
  // position stays.
  EXPECT_EQ(io.readU32(status), 0u);
  EXPECT_EQ(status.getCode(), kStatusBlockOverrun);
  io.writeU32(0, status);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(io.getPosition(), 4u);

  nQVMDBG100::tStatus2 failed;
  failed.setCode(-50004);
  tDelegatingControlParameterBlock skipped(block);
  // With an error already in the status the write does nothing.
  skipped.writeU32(0, failed);
  EXPECT_EQ(buffer[0], 1);
}
