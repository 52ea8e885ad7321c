// Physical-channel configurations and their iterator toward the accessory side.
#include "framework/mel/tPhysicalChannelConfigurationItr.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/pal/memory.h"

using nQVMDBG100::tStatus2;
using nQVMEL200::tPhysicalChannelConfiguration;
using nQVMEL200::tPhysicalChannelConfigurationItr;

TEST(PhysicalChannelConfiguration, NamesEndpointAndComponent) {
  tPhysicalChannelConfiguration c;
  // A new configuration has no names and is no endpoint; setEndpoint below is what makes it one.
  EXPECT_TRUE(c.getPhysicalChannelNameVtrRef().empty());
  EXPECT_FALSE(c.isEndpoint());
  tStatus2 status;
  c.addPhysicalChannelName(u"ai3", status);
  c.addPhysicalChannelName(u"ai4", status);
  c.setEndpoint(u"Dev1", status);
  c.setComponentGUID(nQVORB100::tGUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_EQ(c.getPhysicalChannelNameVtrRef().size(), 2u);
  // The name was added as "ai3": names and device identifiers compare without regard to case.
  EXPECT_TRUE(c.getPhysicalChannelNameVtrRef()[0] == u"AI3");
  EXPECT_TRUE(c.isEndpoint());
  EXPECT_TRUE(c.getEndpointDeviceIdentifierRef() == u"dev1");
  EXPECT_EQ(c.getComponentGUIDRef().data1, 0x12345678u);

  // Nothing under an error; a name that cannot be stored is -50352.
  tStatus2 failed;
  failed.setCode(-7);
  c.addPhysicalChannelName(u"ai5", failed);
  EXPECT_EQ(c.getPhysicalChannelNameVtrRef().size(), 2u);
  tStatus2 full;
  nQVPAL100::memFailAfter(1, true);
  // The text is long so that storing it needs memory and meets the armed fault.
  c.addPhysicalChannelName(u"a name too long for the string's own buffer", full);
  nQVPAL100::memClearFault();
  EXPECT_EQ(full.getCode(), -50352);
  // A name that failed is not left in the list as an empty or marked entry; the two good ones
  // remain.
  EXPECT_EQ(c.getPhysicalChannelNameVtrRef().size(), 2u);
}

TEST(PhysicalChannelConfiguration, TheIteratorWalksTowardTheAccessory) {
  tPhysicalChannelConfiguration accessory, board;
  // The parent link leads from the board to the accessory, the way the iterator walks.
  board.setParent(&accessory);
  const tPhysicalChannelConfigurationItr at(&board);
  EXPECT_EQ(&at.getPhysicalChannelConfigurationRef(), &board);
  tStatus2 status;
  // Every step makes a new iterator that the caller owns, hence the unique_ptr; at itself does not
  // move.
  std::unique_ptr<tPhysicalChannelConfigurationItr> parent(at.getParentPhysicalChannelConfigurationItr(status));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(&parent->getPhysicalChannelConfigurationRef(), &accessory);
  // Past the last configuration the result is an iterator at its end, not null; null is kept for
  // errors. Stepping on from the end gives an end again.
  std::unique_ptr<tPhysicalChannelConfigurationItr> end(parent->getParentPhysicalChannelConfigurationItr(status));
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->isEnd());
  std::unique_ptr<tPhysicalChannelConfigurationItr> beyond(end->getParentPhysicalChannelConfigurationItr(status));
  EXPECT_TRUE(beyond->isEnd());
  EXPECT_EQ(status.getCode(), 0);

  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(at.getParentPhysicalChannelConfigurationItr(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);
  // Memory is available again, but status still holds -50352, and under an error no iterator is
  // made.
  EXPECT_EQ(at.getParentPhysicalChannelConfigurationItr(status), nullptr);
}
