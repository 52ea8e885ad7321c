// The boards of a state directory: only the images an emulated board opens again, in name order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/host/stateBoards.h"
#include "tests/helpers/remoteHost.h"

namespace {
TEST(StateBoards, AreTheImagesOfTheirOwnNameOnly) {
  nQVTest::tTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Listed: the names an image of an emulated model takes. Passed over: a product no model has,
  // and names that read as a board but are not the name its image is opened at.
  for (const char* name : {"eeprom-2890-1.bin", "eeprom-18B0-12.bin", "eeprom-FFFF-1.bin", "eeprom-18b0-2.bin",
                           "eeprom-2890-03.bin", "eeprom-2890-+4.bin", "eeprom-2890-1.bin.tmp-0a1b2c3d", "notes.txt"})
    std::ofstream(dir.path() + "/" + name) << "x";
  const std::vector<nQVMHST100::tStateBoard> boards = nQVMHST100::boardsInStateDirectory(dir.path());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].productID, 0x18B0u);
  EXPECT_EQ(boards[0].deviceNumber, 12u);
  EXPECT_EQ(boards[1].productID, 0x2890u);
  EXPECT_EQ(boards[1].deviceNumber, 1u);
}
}  // namespace
