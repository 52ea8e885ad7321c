// The driver broker's lower drivers and the driver proxies that reach them.
#include <gtest/gtest.h>

#include <vector>

#include "framework/mrl/tDriverBroker.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/memory.h"
#include "tests/helpers/askControl.h"

using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nQVMRL120::tDriverBroker;
using nQVORB100::tGUID;
using nTestSupport::askControl;

namespace {
constexpr tGUID kDevice{0xB0B0B0B0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Answers every code it receives with the code itself.
class tEchoDriver final : public nQVMRL120::iLowerDriver {
 public:
  void control(u32 code, tFixedSizeControlParameterBlock*, tFixedSizeControlParameterBlock* out,
               tStatus2& status) override {
    // The code is recorded before the answer is written, so codes shows what reached the driver
    // even when no output block is passed.
    codes.push_back(code);
    if (out) tDelegatingControlParameterBlock(*out).writeU32(code, status);
  }
  // Null means a driver without an EEPROM, which the broker has to tell apart from a usable one.
  nQVMRL120::iDeviceEEPROM* getEEPROM() override { return nullptr; }
  std::vector<u32> codes;
};
}  // namespace

TEST(DriverBroker, RoutesTheLowerDriverCodesToTheAttachedDriverOnly) {
  tEchoDriver driver;
  tStatus2 status;
  tDriverBroker::attachLowerDriver(kDevice, driver, status);
  ASSERT_EQ(status.getCode(), 0);
  nQVMRL100::tDriverProxy proxy(kDevice, nullptr, status);
  // The answer equals the code only if the request went through proxy and broker to this driver
  // and back.
  for (u32 code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u, 19u}) EXPECT_EQ(askControl(proxy, code, status), code);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(driver.codes, (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 11, 19}));

  for (u32 code : {0u, 8u, 12u, 20u, 502u}) {
    // A fresh status for each code, so that one refusal does not keep the next request from being
    // made.
    tStatus2 other;
    askControl(proxy, code, other);
    EXPECT_EQ(other.getCode(), nQVMRL120::kStatusControlNotOffered) << code;
  }
  // Still the nine codes from above: the refused ones were turned away before they reached the
  // driver.
  EXPECT_EQ(driver.codes.size(), 9u);

  // A second driver for the same device is refused; detaching a driver that is not attached does nothing.
  tEchoDriver second;
  tStatus2 twice;
  tDriverBroker::attachLowerDriver(kDevice, second, twice);
  EXPECT_EQ(twice.getCode(), -50003);
  // Detaching names the driver as well as the device. The second one was refused, so this must
  // leave the first attached, and code 11 is still answered.
  tDriverBroker::detachLowerDriver(kDevice, second);
  EXPECT_EQ(askControl(proxy, 11, status), 11u);

  // Once detached, code 7 comes from the device tree again (no node here) and code 11 is not offered.
  tDriverBroker::detachLowerDriver(kDevice, driver);
  EXPECT_EQ(askControl(proxy, 7, status), nQVMRL120::kNoDeviceNumber);
  tStatus2 gone;
  askControl(proxy, 11, gone);
  EXPECT_EQ(gone.getCode(), nQVMRL120::kStatusControlNotOffered);
}

TEST(DriverBroker, EEPROMAccessNeedsADriverWithAnEEPROM) {
  tStatus2 none;
  bool used = false;
  // No driver is attached yet, so the callback must not run and the error says there is no device.
  tDriverBroker::accessEEPROM(kDevice, [&](nQVMRL120::iDeviceEEPROM&, tStatus2&) { used = true; }, none);
  EXPECT_EQ(none.getCode(), nQVMRL120::kStatusNoDevice);
  tEchoDriver driver;
  tStatus2 status;
  tDriverBroker::attachLowerDriver(kDevice, driver, status);
  // A driver is now attached but returns a null EEPROM; the outcome is the same code, and the
  // callback is again left out.
  tDriverBroker::accessEEPROM(kDevice, [&](nQVMRL120::iDeviceEEPROM&, tStatus2&) { used = true; }, status);
  EXPECT_EQ(status.getCode(), nQVMRL120::kStatusNoDevice);
  EXPECT_FALSE(used);
  tDriverBroker::detachLowerDriver(kDevice, driver);
}

TEST(DriverProxy, DuplicatesKeepDeviceAndHostAndAnIncomingErrorAnswersNothing) {
  tEchoDriver driver;
  tStatus2 status;
  tDriverBroker::attachLowerDriver(kDevice, driver, status);
  nQVMRL120::tDriverProxy proxy(kDevice, "127.0.0.1", status);
  // The duplicate belongs to the caller, who deletes it below; the proxy it came from stays
  // usable.
  nQVMRL120::tDriverProxy* copy = proxy.duplicate(status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getDeviceGUID(status), kDevice);
  EXPECT_STREQ(copy->getHostName(status), "127.0.0.1");
  EXPECT_EQ(askControl(*copy, 19, status), 19u);
  delete copy;

  tStatus2 failed;
  // With an error already set, each getter gives an empty answer: a null pointer, a null GUID or
  // an empty string instead of a null one.
  failed.setCode(-1);
  EXPECT_EQ(proxy.duplicate(failed), nullptr);
  EXPECT_TRUE(proxy.getDeviceGUID(failed).isNull());
  EXPECT_STREQ(proxy.getHostName(failed), "");
  askControl(proxy, 19, failed);
  // The single entry is the duplicate's code 19; the request made under the error did not reach
  // the driver.
  EXPECT_EQ(driver.codes.size(), 1u);

  nQVPAL100::memFailAfter(1);
  tStatus2 noRoom;
  // When memory runs out the result is null and the code tells why, so callers must check before
  // using the duplicate.
  EXPECT_EQ(proxy.duplicate(noRoom), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(noRoom.getCode(), nQVPAL100::kStatusMemoryFull);
  tDriverBroker::detachLowerDriver(kDevice, driver);
}
