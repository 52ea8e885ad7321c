// The remoting supervisor's settings record: its serialised form, clone, and the manager class
// that failed to allocate.
#include <gtest/gtest.h>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "tests/qvtnru/calibration/remotingFakes.h"

using nQVMDBG100::tStatus2;
using nQVTNR100::tRemotingCalibrationManagerSettings;

namespace {
// The multi-byte values are built from differing bytes, so a swapped byte order or a misplaced
// field shows up in the serialised form.
tRemotingCalibrationManagerSettings sample() {
  tRemotingCalibrationManagerSettings s;
  tStatus2 status;
  s.productId = 0x18B0;
  s.device = nQVORB100::tGUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  s.managerClass = "ab";
  s.setRuntimePrimitiveID(0x0A0B0C0D, status);
  return s;
}

// The bytes are copied out because the writer that holds them ends with this function. A write
// that fails before its first field gives an empty vector.
std::vector<u8> bytesOf(const tRemotingCalibrationManagerSettings& s, tStatus2& status) {
  nQVORB100::tBufferObjectWriter w;
  s.writeExternal(w, status);
  return {w.data(), w.data() + w.size()};
}
}  // namespace

// Integers are little-endian, including the first three GUID parts, and the last eight GUID bytes
// follow as they stand. The class name is a 32-bit length and its characters with no terminator.
// That makes 4 + 16 + 4 + 2 + 4 = 30 bytes.
TEST(RemotingSettings, SerialisesItsFieldsInOrderThenTheBasePartAndReadsThemBack) {
  tStatus2 status;
  const std::vector<u8> bytes = bytesOf(sample(), status);
  EXPECT_EQ(bytes, (std::vector<u8>{0xB0, 0x18, 0, 0,                          // product ID
                                    0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77,  // GUID
                                    1, 2, 3, 4, 5, 6, 7, 8,                    //
                                    2, 0, 0, 0, 'a', 'b',                      // manager class
                                    0x0D, 0x0C, 0x0B, 0x0A}));                 // runtime primitive ID
  tRemotingCalibrationManagerSettings back;
  nQVORB100::tBufferObjectReader r(bytes.data(), bytes.size());
  back.readExternal(r, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(back.productId, 0x18B0u);
  EXPECT_EQ(back.device, sample().device);
  EXPECT_TRUE(back.managerClass == "ab");
  EXPECT_EQ(back.getRuntimePrimitiveID(status), 0x0A0B0C0Du);

  // A class name longer than the rest of the input is not read.
  tRemotingCalibrationManagerSettings truncated;
  // Cutting 6 of the 30 bytes leaves 24: product ID, GUID and the name's length of 2, with no
  // characters behind it. The length must be checked against what remains before it is used.
  nQVORB100::tBufferObjectReader shortReader(bytes.data(), bytes.size() - 6);
  truncated.readExternal(shortReader, status);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_TRUE(truncated.managerClass.empty());
}

TEST(RemotingSettings, ClonesThroughItsRegistration) {
  auto registration = nRemotingTest::registerAs("nQVTNR100::tRemotingCalibrationManagerSettings",
                                                &tRemotingCalibrationManagerSettings::___classID,
                                                &nQVTNR100::createInstance<tRemotingCalibrationManagerSettings>);
  tStatus2 status;
  nQVORB100::iCloneable* clone = sample().clone(status);
  auto* copy = nQVORB100::castTo<tRemotingCalibrationManagerSettings>(clone);
  ASSERT_NE(copy, nullptr);
  // Comparing serialised forms covers each written field at once, including the primitive ID kept
  // by the base part.
  EXPECT_EQ(bytesOf(*copy, status), bytesOf(sample(), status));
  EXPECT_EQ(status.getCode(), 0);
  nQVTNR100::deleteObjectByClass(copy, status);
}

TEST(RemotingSettings, AManagerClassThatFailedToAllocateStopsWriteReadAndClone) {
  tRemotingCalibrationManagerSettings s = sample();
  s.managerClass.setFailed();
  tStatus2 write, read, clone;
  EXPECT_TRUE(bytesOf(s, write).empty());
  EXPECT_EQ(write.getCode(), -50352);
  // These bytes would read as product ID 9. The ID staying 0x18B0 shows that the failed string is
  // noticed before the first field is taken from the input, so the record is not left half
  // changed.
  const u8 bytes[4] = {9, 0, 0, 0};
  nQVORB100::tBufferObjectReader r(bytes, sizeof bytes);
  s.readExternal(r, read);
  EXPECT_EQ(read.getCode(), -50352);
  EXPECT_EQ(s.productId, 0x18B0u);
  EXPECT_EQ(s.clone(clone), nullptr);
  EXPECT_EQ(clone.getCode(), -50352);
  EXPECT_STREQ(clone.getComponent(), "qvtnru");
}
