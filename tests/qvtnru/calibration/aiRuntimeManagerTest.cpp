// The AI calibration runtime manager on emulated boards, through the framework's AI chain: what it
// reads, the records it fills, its runtime's life and the device it holds.
#include "qvtnru/calibration/tAIRuntimeManager.h"

#include "calibrationBench.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTarnEmu::tCalibrationScanEntry;

namespace {
// The sign of the low end decides how codes are read: this range gives signed 16-bit values, the
// unipolar one 0 to 65535.
const tExactInterval kTenVolts{{-10, 0, 1}, {10, 0, 1}};
const tExactInterval kUnipolarTen{{0, 0, 1}, {10, 0, 1}};

class AIRuntimeManager : public nTestSupport::CalibrationBench {};
}  // namespace

// Both transfer paths deliver what the analog model gives, within the noise.
TEST_F(AIRuntimeManager, ReadsTheAnalogModelOnBothTransferPaths) {
  struct tCase {
    u32 productID;
    bool interrupt;
  };
  // The first two boards transfer by DMA and the last two by interrupt; the flag is checked
  // against the manager's own choice.
  const tCase cases[] = {{0x18B0, false}, {0x1350, false}, {0x0245, true}, {0x075E, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.productID);
    ASSERT_TRUE(makeDevice(c.productID));
    circuit().applyFactoryErrors();
    circuit().setNoise(11);
    tStatus2 status;
    tAIRuntimeManager ai(proxy(), board, status);
    EXPECT_EQ(ai.isInterruptTransfer(), c.interrupt);
    // The same entry selects the inputs for the manager and for idealCode below, so both describe
    // one measurement.
    for (const tCalibrationScanEntry& entry :
         {tCalibrationScanEntry{nTarnEmu::kInputAOGround, nTarnEmu::kInputAOGround, 10.0, false},
          tCalibrationScanEntry{nTarnEmu::kInputReference, nTarnEmu::kInputAIGround, 10.0, false}}) {
      ai.configureChannel(entry.positive, entry.negative, &kTenVolts, 1, 100, 1000, status, 0, 0, 0);
      f64 average = 0;
      ai.readAverages(&average, status);
      // Stops at the first error, since a failed read leaves an average of 0 that would only add a
      // misleading mismatch.
      ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
      // A single sample is a whole code; a tolerance of 0.1 is reachable only because 1000 noisy
      // samples are averaged.
      EXPECT_NEAR(average, circuit().idealCode(entry), 0.1);
    }
  }
}

TEST_F(AIRuntimeManager, UnipolarRangeReadsUnsignedCodes) {
  ASSERT_TRUE(makeDevice(0x18B0));
  emulated().setInputVoltage(0, 7.5);
  tStatus2 status;
  tAIRuntimeManager ai(proxy(), board, status);
  ai.configureChannel(0, nTarnEmu::kInputAIGround, &kUnipolarTen, 1, 100, 10, status, 0, 0, 0);
  EXPECT_FALSE(ai.isBipolar());
  f64 average = 0;
  ai.readAverages(&average, status);
  EXPECT_EQ(status.getCode(), 0);
  // 7.5 V of a 10 V span is 0.75 × 65536 = 49152, which would not fit a signed 16-bit sample.
  EXPECT_DOUBLE_EQ(average, 49152.0);
}

// A scan: one entry per channel with the same inputs, the samples interleaved in the buffer.
TEST_F(AIRuntimeManager, ScanEntriesAndBuffer) {
  ASSERT_TRUE(makeDevice(0x18B0));
  emulated().setInputVoltage(3, 2.5);
  tStatus2 status;
  tAIRuntimeManager ai(proxy(), board, status);
  ai.setSampleSize(2, status);
  // Input 3 is used for both entries; 4 and 9 are only the channel numbers, kept in the order
  // given. The null range is stored as [0, 0], and the trailing 7 and 6 end up in value7 and
  // value9.
  ai.configureScan(3, nTarnEmu::kInputAIGround, nullptr, 1, 100, 5, nQVPAL100::tVector<u32>{4, 9}, status, 7, 6);
  const auto& list = ai.getScanningFrontEnd().scanList;
  ASSERT_EQ(list.size(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    const auto& e = *list[i];
    EXPECT_EQ(e.channelNumber, i == 0 ? 4u : 9u);
    EXPECT_EQ(e.value1, 1u);
    EXPECT_EQ(e.value3, 1u);
    EXPECT_EQ(e.value6, 3);  // first input
    EXPECT_EQ(e.value5, static_cast<i32>(nTarnEmu::kInputAIGround));
    EXPECT_EQ(e.value7, 7);
    EXPECT_EQ(e.value9, 6u);
    EXPECT_EQ(e.value12, 4);
    EXPECT_EQ(e.value17, 33);
    EXPECT_EQ(e.range.low.mantissa, 0);  // no range: [0, 0]
    EXPECT_EQ(e.range.high.mantissa, 0);
  }
  EXPECT_EQ(ai.getTimingController().value27, 100u);
  EXPECT_EQ(ai.getTimingController().value41, 5u);
  EXPECT_EQ(ai.getChannelCount(), 2u);
  // Channels × bytes per sample × samples per channel: 20 bytes.
  EXPECT_EQ(ai.getCapacity(), 2u * 2 * 5);
  f64 averages[2] = {};
  ai.readAverages(averages, status);
  ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
  // [0, 0] is no bipolar range: the model's full scale, unipolar.
  EXPECT_DOUBLE_EQ(averages[0], 16384.0);
  EXPECT_DOUBLE_EQ(averages[1], 16384.0);
}

TEST_F(AIRuntimeManager, SecondManagerOfTheDeviceIsRefused) {
  ASSERT_TRUE(makeDevice(0x18B0));
  // Separate statuses show that the refusal reaches the second manager only and leaves the first
  // without an error.
  tStatus2 first, second;
  tAIRuntimeManager a(proxy(), board, first);
  tAIRuntimeManager b(proxy(), board, second);
  EXPECT_EQ(first.getCode(), 0);
  EXPECT_EQ(second.getCode(), -200324);
  EXPECT_STREQ(second.getFile(), "source/qvmfxr/cal/managers/tAIRuntimeManager");
  EXPECT_EQ(second.getLine(), 288);
  // Closed, the first gives the device back.
  tStatus2 status;
  // The first manager is still in scope here, so it is close, not the destructor, that frees the
  // device.
  a.close(status);
  tAIRuntimeManager c(proxy(), board, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AIRuntimeManager, CloseKeepsTheIDsForTheNextOpen) {
  ASSERT_TRUE(makeDevice(0x18B0));
  tStatus2 status;
  tAIRuntimeManager ai(proxy(), board, status);
  const u32 fifo = ai.getPrimitiveID(tAIRuntimeManager::kDeviceFIFO);
  EXPECT_NE(fifo, 0xFFFFFFFFu);
  ai.close(status);
  EXPECT_FALSE(ai.isOpen());
  // Unlike configureChannel, this call does not open a closed manager again; it reports an error.
  ai.sendADCControl(status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(status.getLine(), 566);

  // Removes the expected error, so that the checks for 0 below speak of the reopened manager.
  status.clear();
  emulated().setInputVoltage(0, 1.0);
  ai.configureChannel(0, nTarnEmu::kInputAIGround, &kTenVolts, 1, 100, 4, status, 0, 0, 0);  // opens again
  EXPECT_TRUE(ai.isOpen());
  EXPECT_EQ(ai.getPrimitiveID(tAIRuntimeManager::kDeviceFIFO), fifo);
  f64 average = 0;
  ai.readAverages(&average, status);
  EXPECT_EQ(status.getCode(), 0);
  // 1 V on a 20 V span is 65536 / 20 = 3276.8, rounded to the code 3277; no noise is set, so all
  // four samples agree.
  EXPECT_DOUBLE_EQ(average, 3277.0);
  ai.sendADCControl(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(emulated().strobeLog().back(), 8u);  // the converter's reset
}

TEST_F(AIRuntimeManager, DMARecordsFollowTheBoard) {
  ASSERT_TRUE(makeDevice(0x70FA));  // BenchPod-7525: the pod interface
  tStatus2 status;
  tAIRuntimeManager ai(proxy(), board, status);
  ai.configureChannel(0, nTarnEmu::kInputAIGround, &kTenVolts, 1, 200, 1000, status, 0, 0, 0);
  ASSERT_EQ(status.getCode(), 0);
  const auto& block = ai.getDMAConfiguration();
  u32 v = 0;
  EXPECT_TRUE(block.get32BitAttribute(6, v));
  EXPECT_EQ(v, board->ai->fifo->stream->dmaAttribute6);
  EXPECT_TRUE(block.get32BitAttribute(0x30000, v));
  EXPECT_EQ(v, 200000u);  // 20 MHz / 200 x 2 bytes
  EXPECT_TRUE(block.get32BitAttribute(2, v));
  EXPECT_EQ(v, board->ai->fifo->transferUnitBytes);
  const auto& c = ai.getTransferCoordinator();
  // Counted in samples, not bytes: 1000, although the samples take 2000 bytes.
  EXPECT_EQ(c.totalToTransfer, 1000u);
  EXPECT_EQ(c.bufferCoordinator, 5u);
  EXPECT_TRUE(c.isAccepted(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx::kTotalToTransfer));
  // Acceptance is tracked for each attribute, so one the manager leaves unset can be told from one
  // it has set.
  EXPECT_FALSE(c.isAccepted(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx::kObservePause));
  // The network settings name a dispatcher of the GUID's form even for a local device.
  EXPECT_EQ(ai.getNetworkDispatcher().dispatcherName.size(), 36u);
  EXPECT_EQ(ai.getNetworkDispatcher().rawDataWidth, 2u);
  // Only the 30-character prefix with the manager's class name is compared, not what follows it.
  EXPECT_EQ(ai.getUserModeStream().dispatcherName.view().substr(0, 30), "nQVTNR100::tAIRuntimeManager::");
}
