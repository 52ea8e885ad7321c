// The accessory-scanning protocols: the answers a test sets, the notices they keep, and the
// interface queries of the expert layer.
#include <gtest/gtest.h>

#include "framework/orb/tInterfaceClass.h"
#include "framework/scanning/tSynchronousScanningProtocol.h"
#include "framework/scanning/tTrackHoldProtocol.h"

using nQVMDBG100::tStatus2;

// Sets values on the concrete protocol objects and reads them back through their interfaces, and
// for scanning notices also the other way round. Both tests first look at the untouched object,
// then at the values set, and last at calls made with a fatal status, which must give neutral
// answers.
TEST(ScanningProtocols, TheSynchronousScanningProtocolAnswersAndKeepsItsNotices) {
  tStatus2 status;
  nQVSCI100::tSynchronousScanningProtocol protocol(status);
  nQVSCI100::iSynchronousScanningProtocol& p = protocol;
  EXPECT_FALSE(p.isAccessoryScanning(status));
  EXPECT_TRUE(p.getKey(status).empty());
  protocol.setAccessoryScanning(true);
  ASSERT_TRUE(protocol.setKeys(u"b", u"a"));
  protocol.setMinimumInterval(2e-6);
  p.setChannelName(nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai3"), status);
  p.setInterval(5e-6, status);
  p.setChannelOffset(6, status);
  p.setDataFormat(2, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(p.isAccessoryScanning(status));
  EXPECT_TRUE(p.getKey(status) == u"b");
  EXPECT_TRUE(p.getPredecessorKey(status) == u"a");
  EXPECT_EQ(p.getMinimumInterval(status), 2e-6);
  // Channel names compare without regard to case, so "Dev1/ai3" equals "dev1/AI3".
  EXPECT_TRUE(protocol.getChannelName() == u"dev1/AI3");
  EXPECT_EQ(protocol.getInterval(), 5e-6);
  EXPECT_EQ(protocol.getChannelOffset(), 6u);
  EXPECT_EQ(protocol.getDataFormat(), 2u);

  tStatus2 failed;
  failed.setCode(-7);
  // A notice with a fatal status is dropped: the interval stays at 5e-6 instead of becoming 1.0.
  // The getters answer false, empty or 0.0, although real values are set.
  p.setInterval(1.0, failed);
  EXPECT_FALSE(p.isAccessoryScanning(failed));
  EXPECT_TRUE(p.getKey(failed).empty());
  EXPECT_EQ(p.getMinimumInterval(failed), 0.0);
  EXPECT_EQ(protocol.getInterval(), 5e-6);
  EXPECT_TRUE(nQVORB100::isClassOf(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(),
                                   nQVSCI100::iSynchronousScanningProtocol::___classID));
}

TEST(ScanningProtocols, TheTrackHoldProtocolAnswers) {
  nQVSCI100::tTrackHoldProtocol protocol;
  nQVSCI100::iTrackHoldProtocol& p = protocol;
  tStatus2 status;
  EXPECT_FALSE(p.isActive(status));
  protocol.setTimes(3e-6, 1e-6);
  // The second argument is the sample time, which getSampleTime returns below; the hold time and
  // delay are set separately.
  protocol.setActive(true, 4e-6);
  EXPECT_EQ(p.getTrackHoldTime(status), 3e-6);
  EXPECT_EQ(p.getTrackHoldDelay(status), 1e-6);
  EXPECT_TRUE(p.isActive(status));
  EXPECT_EQ(p.getSampleTime(status), 4e-6);
  tStatus2 failed;
  failed.setCode(-7);
  // The protocol is still active here, so false comes from the fatal status and not from the
  // stored value.
  EXPECT_FALSE(p.isActive(failed));
  EXPECT_EQ(p.getTrackHoldTime(failed), 0.0);
  EXPECT_TRUE(nQVORB100::isClassOf(nQVSCI100::iTrackHoldProtocol::staticGetClass(), nQVSCI100::iTrackHoldProtocol::___classID));
}
