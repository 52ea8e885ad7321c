// What one acquisition of the AI calibration runtime manager asks of its chain, in order, and how
// the stream's answers reach the caller; the chain's supervisors are recorders.
#include <gtest/gtest.h>

#include "calibrationBench.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "qvtnru/calibration/tAIRuntimeManager.h"
#include "recordingSupervisors.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTestSupport::recording;

namespace {
// A low end below zero makes the codes signed; kUnipolar, starting at 0, makes the same bits
// unsigned.
const tExactInterval kTenVolts{{-10, 0, 1}, {10, 0, 1}};
const tExactInterval kUnipolar{{0, 0, 1}, {10, 0, 1}};
constexpr u32 kDMABoard = 0x18B0;        // PCI-7432T
constexpr u32 kInterruptBoard = 0x0245;  // SlotCard-7566T

class AIAcquisitionSequence : public nTestSupport::CalibrationBench {
 protected:
  // Recorders under every class the chain names; the user-mode stream's is a stream unless not.
  void record(u32 productID, bool streamIsStream = true) {
    ASSERT_TRUE(makeDevice(productID));
    std::vector<std::string> names;
    // Entries 3 and 4 of the board's table get no recorder.
    for (u32 entry : {0u, 1u, 2u, 5u, 6u, 7u, 8u}) names.push_back(board->ai->supervisorClasses[entry]);
    names.push_back(nQVLMSRL100::tBufferInputStreamKernelModeSettings::kSupervisorClass);
    names.push_back(nQVLMSDR100::tDMATapPrimitiveSettings::kSupervisorClass);
    names.push_back(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx::kSupervisorClass);
    // Assigning over a live set would build the new recorders before destroying the old ones, so a
    // test that calls this repeatedly must reset the member first.
    recorders = std::make_unique<nTestSupport::tRecordingSupervisors>(
        names, nQVLMSRL100::tBufferInputStreamUserModeSettings::kSupervisorClass, streamIsStream);
  }
  std::unique_ptr<tAIRuntimeManager> configured(tStatus2& status, const tExactInterval* range = &kTenVolts) {
    auto ai = std::make_unique<tAIRuntimeManager>(proxy(), board, status);
    // Eight samples of two bytes each, which is why the tests pass a 16-byte buffer to readRaw and
    // expect 8 back.
    ai->configureChannel(261, 257, range, 1, 100, 8, status, 0, 0, 0);
    // Drops whatever was recorded while opening and configuring, so that the lists compared later
    // hold the acquisition alone.
    recording().controls.clear();
    return ai;
  }
  // Being a fixture member, it outlives the manager each test holds as a local, whose supervisors
  // come from these recorders.
  std::unique_ptr<nTestSupport::tRecordingSupervisors> recorders;
};

using tControls = std::vector<std::string>;
// Each entry is a supervisor class and the control code sent to it. Code 1 goes to all four
// supervisors first; then the receiving side gets code 2, stream before coordinator before tap,
// and the subsystem gets its 2 last, when everything behind it is ready to take data.
const tControls kDMAStart = {"tBaseAISubsystemSupervisor:1",
                             "tDMATapPrimitiveSupervisor:1",
                             "tDMATransferCoordinatorPrimitiveSupervisor:1",
                             "tBufferInputStreamUserModeSupervisor:1",
                             "tBufferInputStreamUserModeSupervisor:2",
                             "tBaseAISubsystemSupervisor:4100",
                             "tDMATransferCoordinatorPrimitiveSupervisor:2",
                             "tDMATapPrimitiveSupervisor:2",
                             "tBaseAISubsystemSupervisor:2"};
// Not the start list reversed: the subsystem is told first with 3 and released last with 4. The
// last four entries, all code 4, answer the four code 1 entries of the start, which the failed
// start below relies on.
const tControls kDMAStop = {"tBaseAISubsystemSupervisor:3",
                            "tDMATapPrimitiveSupervisor:3",
                            "tDMATransferCoordinatorPrimitiveSupervisor:3",
                            "tBaseAISubsystemSupervisor:4101",
                            "tBufferInputStreamUserModeSupervisor:3",
                            "tBufferInputStreamUserModeSupervisor:4",
                            "tDMATransferCoordinatorPrimitiveSupervisor:4",
                            "tDMATapPrimitiveSupervisor:4",
                            "tBaseAISubsystemSupervisor:4"};

tControls join(const tControls& a, const tControls& b) {
  tControls all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}
}  // namespace

TEST_F(AIAcquisitionSequence, DMABoardStartsAndStopsEveryPrimitiveInOrder) {
  record(kDMABoard);
  tStatus2 status;
  auto ai = configured(status);
  EXPECT_FALSE(ai->isInterruptTransfer());
  u8 buffer[16];
  EXPECT_EQ(ai->readRaw(buffer, status), 8u);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(recording().controls, join(kDMAStart, kDMAStop));
  // The stage is the number of the step being attempted, so nine completed steps leave it at 10.
  // Stopping does not set it back.
  EXPECT_EQ(ai->getStartStage(), 10u);
}

TEST_F(AIAcquisitionSequence, InterruptBoardStagesSkipTheDMAPrimitives) {
  record(kInterruptBoard);
  tStatus2 status;
  auto ai = configured(status);
  EXPECT_TRUE(ai->isInterruptTransfer());
  u8 buffer[16];
  ai->readRaw(buffer, status);
  // These are the two DMA lists without the tap and coordinator entries, the rest in the same
  // order: five controls to start and five to stop.
  EXPECT_EQ(recording().controls,
            (tControls{"tBaseAISubsystemSupervisor:1", "tBufferInputStreamUserModeSupervisor:1",
                       "tBufferInputStreamUserModeSupervisor:2", "tBaseAISubsystemSupervisor:4100",
                       "tBaseAISubsystemSupervisor:2", "tBaseAISubsystemSupervisor:3",
                       "tBaseAISubsystemSupervisor:4101", "tBufferInputStreamUserModeSupervisor:3",
                       "tBufferInputStreamUserModeSupervisor:4", "tBaseAISubsystemSupervisor:4"}));
}

// A start that fails at a step stops exactly what it started, from the stage it reached.
TEST_F(AIAcquisitionSequence, FailedStartStopsFromTheStageReached) {
  record(kDMABoard);
  tStatus2 status;
  auto ai = configured(status);
  // This is the fifth entry of kDMAStart, the first control with code 2.
  recording().failOn = "tBufferInputStreamUserModeSupervisor:2";
  u8 buffer[16];
  EXPECT_EQ(ai->readRaw(buffer, status), 0u);
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_EQ(ai->getStartStage(), 5u);
  // The failing control is recorded as well, so five entries are expected although only four
  // succeeded.
  const tControls started(kDMAStart.begin(), kDMAStart.begin() + 5);
  // Only the four code 4 entries run, undoing the four code 1 steps. The stream's code 3 is left
  // out because its code 2 failed, and the subsystem's 3 and 4101 because their starts were never
  // reached.
  const tControls stopped(kDMAStop.end() - 4, kDMAStop.end());
  EXPECT_EQ(recording().controls, join(started, stopped));
}

// Every stop row runs; one that fails raises its code at its row's line unless an error is there.
TEST_F(AIAcquisitionSequence, FailedStopRowRaisesAtItsLine) {
  record(kDMABoard);
  tStatus2 status;
  auto ai = configured(status);
  // The second stop row fails after the data is already read, so all 8 samples are still returned
  // and the remaining seven rows still run.
  recording().failOn = "tDMATapPrimitiveSupervisor:3";
  u8 buffer[16];
  EXPECT_EQ(ai->readRaw(buffer, status), 8u);
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_STREQ(status.getFile(), "source/qvmfxr/cal/managers/tAIRuntimeManager");
  EXPECT_EQ(status.getLine(), 1061);
  EXPECT_EQ(recording().controls, join(kDMAStart, kDMAStop));
}

TEST_F(AIAcquisitionSequence, StreamAnswersReachTheCaller) {
  // What the recorded stream delivers and answers, then the code and line the caller should see; a
  // line of 0 means the line is not compared.
  struct tCase {
    i32 deliver;
    i32 code;
    i32 expected;
    i32 line;
  };
  // Both timeout codes become -201188, while another error such as -5 passes through unchanged.
  // The warning 200010 is dropped only when all 8 samples arrived; with 4 of 8 it stays.
  const tCase cases[] = {
      {4, -200010, -201188, 435},  // a timeout
      {4, -200361, -201188, 435},
      {8, 200010, 0, 0},           // the timeout warning with every scan read
      {4, 200010, 200010, 0},
      {4, -5, -5, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.code);
    record(kDMABoard);
    tStatus2 status;
    auto ai = configured(status);
    recording().deliver = c.deliver;
    recording().readCode = c.code;
    u8 buffer[16];
    // The count is what was really delivered, even when the status carries an error.
    EXPECT_EQ(ai->readRaw(buffer, status), static_cast<u32>(c.deliver));
    EXPECT_EQ(status.getCode(), c.expected);
    if (c.line) {
      EXPECT_EQ(status.getLine(), c.line);
    }
    // The manager goes first, while the supervisors it uses still exist; the recorders go next so
    // that the following round can install its own set.
    ai.reset();
    recorders.reset();
  }
}

// Fewer scans than asked for still average over the configured samples (the rest of the buffer
// holds the last read's); after a failed read every average is 0.
TEST_F(AIAcquisitionSequence, AveragesOverTheConfiguredSamples) {
  record(kDMABoard);
  tStatus2 status;
  auto ai = configured(status, &kUnipolar);
  // Starts at a value no unsigned sample can average to, so a result that was never written would
  // show.
  f64 average = -1;
  recording().fill = 0x01;  // every sample 0x0101
  ai->readAverages(&average, status);
  EXPECT_DOUBLE_EQ(average, 257.0);
  recording().fill = 0xFF;  // 65535 unsigned on a unipolar range
  recording().deliver = 4;
  ai->readAverages(&average, status);
  EXPECT_EQ(status.getCode(), 0);
  // Four new samples of 65535 and four left over from the first read at 257 give (262140 + 1028) /
  // 8 = 32896. Dividing by the 4 delivered would give 65535 instead.
  EXPECT_DOUBLE_EQ(average, (4 * 65535.0 + 4 * 257.0) / 8);
  // Fails the ninth and last start step, so nothing is read and the average must become 0 rather
  // than repeat the earlier 32896.
  recording().failOn = "tBaseAISubsystemSupervisor:2";
  ai->readAverages(&average, status);
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_DOUBLE_EQ(average, 0.0);
}

TEST_F(AIAcquisitionSequence, BipolarRangeAveragesAsSigned) {
  record(kDMABoard);
  tStatus2 status;
  auto ai = configured(status);
  recording().fill = 0xFF;
  f64 average = 0;
  ai->readAverages(&average, status);
  // The bytes 0xFFFF are 65535 on the unipolar range above but -1 as a signed 16-bit sample; the
  // range alone decides.
  EXPECT_DOUBLE_EQ(average, -1.0);
}

TEST_F(AIAcquisitionSequence, StreamSupervisorThatIsNoStream) {
  // The class is registered and can be created, but the object does not offer the stream the
  // manager needs for reading.
  record(kDMABoard, false);
  tStatus2 status;
  auto ai = configured(status);
  u8 buffer[16];
  EXPECT_EQ(ai->readRaw(buffer, status), 0u);
  EXPECT_EQ(status.getCode(), -88999);
  // Nothing was started, so nothing is stopped.
  EXPECT_TRUE(recording().controls.empty());
}
