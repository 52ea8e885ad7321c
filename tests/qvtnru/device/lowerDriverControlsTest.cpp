// The senders of the lower-driver control codes: each code with its blocks, and nothing read from a
// block after a failed call.
#include "qvtnru/runtime/lowerDriverControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "emulator/tEmulatedDevice.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nQVMRL100::tFixedSizeControlParameterBlock;

namespace {
// Records each control and fills its output with 0x5A bytes, or fails with `failure`.
class tRecordingProxy final : public nQVMRL100::tDriverProxy {
 public:
  tRecordingProxy() : tDriverProxy(nQVORB100::tGUID{}, "", ignored_) {}
  void control(u32 code, tFixedSizeControlParameterBlock* in, tFixedSizeControlParameterBlock* out,
               tStatus2& status) override {
    // A missing block is recorded as size 0, so {6, 4, 0} means four bytes in and no output block.
    calls.push_back({code, in ? in->getSize() : 0, out ? out->getSize() : 0});
    // Keeps only the first byte, enough to recognise a small value such as 0x33 passed by the
    // sender of code 6.
    if (in && in->getSize() >= 4) input = in->getData()[0];
    // The output is filled even when the call is about to fail. A sender that read it regardless
    // would return 0x5A5A5A5A instead of 0, and the test would notice.
    if (out) std::memset(out->getData(), 0x5A, out->getSize());
    if (failure) status.setCode(failure);
  }
  struct tCall {
    u32 code, in, out;
    bool operator==(const tCall& o) const { return code == o.code && in == o.in && out == o.out; }
  };
  std::vector<tCall> calls;
  i32 failure = 0;
  u8 input = 0;

 private:
  tStatus2 ignored_;
};

// One row of the table: send returns what the sender read, or 0 for a sender without an answer,
// and call is the one control expected of it.
struct tSender {
  const char* name;
  std::function<u32(nQVMRL100::tDriverProxy&, tStatus2&)> send;
  tRecordingProxy::tCall call;
};
}  // namespace

TEST(LowerDriverControls, EachSenderSendsItsCodeWithItsBlocksAndReadsOnlyOnSuccess) {
  // Senders that return nothing use the comma operator to yield 0. For code 4 the last of the
  // eight words is taken, so the answer comes from deep inside the 52-byte block: 4 bytes of
  // validity, 32 of words and 16 of device GUID.
  const tSender senders[] = {
      {"1", [](auto& p, auto& s) { return sendClientControl(p, 1, s), 0u; }, {1, 0, 0}},
      {"2", [](auto& p, auto& s) { return sendClientControl(p, 2, s), 0u; }, {2, 0, 0}},
      {"3", [](auto& p, auto& s) { return sendClientControl(p, 3, s), 0u; }, {3, 0, 0}},
      {"4", [](auto& p, auto& s) { return readDeviceInformation(p, s).words[7]; }, {4, 0, 52}},
      {"5", [](auto& p, auto& s) { return static_cast<u32>(holdForCalibration(p, s)); }, {5, 0, 4}},
      {"6", [](auto& p, auto& s) { return releaseCalibrationHold(p, 0x33, s), 0u; }, {6, 4, 0}},
      {"11", [](auto& p, auto& s) { return readProductID(p, s); }, {11, 0, 4}},
      {"19", [](auto& p, auto& s) { return static_cast<u32>(readSimulatedFlag(p, s)); }, {19, 0, 4}},
  };
  for (const tSender& sender : senders) {
    tRecordingProxy proxy;
    tStatus2 status;
    const u32 answer = sender.send(proxy, status);
    ASSERT_EQ(proxy.calls.size(), 1u) << sender.name;
    EXPECT_EQ(proxy.calls[0], sender.call) << sender.name;
    // Four bytes of 0x5A read as 0x5A5A5A5A in either byte order, so the expectation doesn't
    // depend on the platform.
    EXPECT_EQ(answer, sender.call.out ? 0x5A5A5A5Au : 0u) << sender.name;
    EXPECT_EQ(proxy.input, sender.call.code == 6 ? 0x33 : 0) << sender.name;

    // Second round: the control is sent but fails, so the answer must be 0 and the proxy's code
    // must come through unchanged.
    tRecordingProxy failing;
    failing.failure = -3;
    tStatus2 failed;
    EXPECT_EQ(sender.send(failing, failed), 0u) << sender.name;
    EXPECT_EQ(failed.getCode(), -3) << sender.name;

    // Third round: the status already holds an error on entry, so no control may be sent at all.
    tRecordingProxy idle;
    tStatus2 incoming;
    incoming.setCode(-9);
    sender.send(idle, incoming);
    EXPECT_TRUE(idle.calls.empty()) << sender.name;
  }
}

TEST(LowerDriverControls, DeviceInformationWithoutValidReadsNoWords) {
  class tInvalid final : public nQVMRL100::tDriverProxy {
   public:
    tInvalid() : tDriverProxy(nQVORB100::tGUID{}, "", s_) {}
    void control(u32, tFixedSizeControlParameterBlock*, tFixedSizeControlParameterBlock* out, tStatus2&) override {
      // Fills the whole block with non-zero bytes, then clears just the first four, which hold the
      // validity. A reader that ignored it would return words of 0x77777777 and a non-null device.
      std::memset(out->getData(), 0x77, out->getSize());
      std::memset(out->getData(), 0, 4);
    }
    tStatus2 s_;
  } proxy;
  tStatus2 status;
  const tDeviceInformation info = readDeviceInformation(proxy, status);
  EXPECT_EQ(info.valid, 0);
  EXPECT_EQ(info.words[0], 0u);
  EXPECT_TRUE(info.device.isNull());
}

TEST(LowerDriverControls, DeviceNumberGoesThroughTheBroker) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = 31;
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(0x2890, options, error);
  ASSERT_NE(device, nullptr) << error;
  tStatus2 status;
  EXPECT_EQ(readDeviceNumber(device->board().deviceGUID(), status), 31u);
  // A missing device node is an answer, not an error: the result is kNoDeviceNumber and the status
  // stays 0, as the last check confirms.
  device->board().setFault(nTarnEmu::tFault::kNoDeviceNode, true);
  EXPECT_EQ(readDeviceNumber(device->board().deviceGUID(), status), kNoDeviceNumber);
  device->driver().failCode(7, -4);
  // A status of its own for the failing code 7, so that the first one can still be checked for 0
  // at the end.
  tStatus2 failed;
  EXPECT_EQ(readDeviceNumber(device->board().deviceGUID(), failed), 0u);
  EXPECT_EQ(failed.getCode(), -4);
  EXPECT_EQ(status.getCode(), 0);
}
