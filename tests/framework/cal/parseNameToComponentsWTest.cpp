// Splitting a full physical-channel name into device and channel.
#include "framework/cal/parseNameToComponentsW.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/pal/memory.h"

using nQVTVXS100::tCaseInsensitiveBasicString;

namespace {
// Compares as std::u16string, so the checks are exact, letter case included.
std::u16string text(const tCaseInsensitiveBasicString& s) { return std::u16string(s.view()); }
}  // namespace

TEST(ParseNameToComponents, DevicePartBeforeTheFirstSlash) {
  struct tCase {
    std::u16string name, device, channel;
  };
  // Only the first slash splits, so "Dev1/port0/line1" keeps "port0/line1" as its channel. Without
  // a slash the whole name is the channel.
  const tCase cases[] = {
      {u"Dev1/ai3", u"Dev1", u"ai3"},    {u"ai3", u"", u"ai3"},       {u"/ai3", u"", u"ai3"},
      {u"Dev1/", u"Dev1", u""},          {u"", u"", u""},             {u"Dev1/port0/line1", u"Dev1", u"port0/line1"},
  };
  for (const tCase& c : cases) {
    // Both start as "old", so an expected empty part shows that the output was overwritten.
    tCaseInsensitiveBasicString device(u"old"), channel(u"old");
    nQVMDBG100::tStatus2 status;
    nQVMSAI100::parseNameToComponentsW(c.name, device, channel, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(text(device), c.device);
    EXPECT_EQ(text(channel), c.channel);
  }
}

TEST(ParseNameToComponents, NothingUnderAnErrorAndTheFailureToStoreAPart) {
  tCaseInsensitiveBasicString device(u"old"), channel(u"old");
  nQVMDBG100::tStatus2 failed;
  // With an error already held, the outputs keep their old text.
  failed.setCode(-7);
  nQVMSAI100::parseNameToComponentsW(u"Dev1/ai3", device, channel, failed);
  EXPECT_EQ(text(device), u"old");

  nQVMDBG100::tStatus2 status;
  // The device still holds "old" here, so the empty results below show that a failed store clears
  // both parts and leaves no half-split name.
  nQVPAL100::memFailAfter(1, true);
  nQVMSAI100::parseNameToComponentsW(u"SomeRatherLongDeviceName/SomeRatherLongChannelName", device, channel, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_TRUE(device.empty());
  EXPECT_TRUE(channel.empty());
}
