// The AO calibration runtime manager on emulated boards: codes through its pipelines to the DACs,
// the ground reference, its runtime's life and the DACs it holds.
#include "qvtnru/calibration/tAORuntimeManager.h"

#include "calibrationBench.h"
#include "recordingSupervisors.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTestSupport::recording;

namespace {
class AORuntimeManager : public nTestSupport::CalibrationBench {};
constexpr u32 kWithGroundReference = 0x18B0;  // PCI-7432T
constexpr u32 kWithoutGroundReference = 0x28C0;  // PCI-7524
}  // namespace

TEST_F(AORuntimeManager, CodesReachTheDACsAndTheirLoopbacks) {
  ASSERT_TRUE(makeDevice(kWithGroundReference));
  tStatus2 status;
  tAORuntimeManager ao("", guid(), board, status);
  EXPECT_EQ(ao.getState(), tAORuntimeManager::kReady);
  // The first argument is the channel, the third picks the coding (1 bipolar, 0 unipolar) and the
  // last asks for the ground reference.
  ao.configureChannel(0, 0, 1, 0, 0, 0, status);
  ao.configureChannel(1, 0, 0, 0, 0, 0, status);  // AO word 0: unipolar
  ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
  EXPECT_EQ(ao.getState(), tAORuntimeManager::kStarted);
  ao.writeCode(0, 0x4000, status);
  ao.writeCode(1, 0xC000, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(emulated().dacCode(0), 0x4000);
  // Channel 0 is bipolar, so 0x4000 is 16384 / 32768 x 10 V = 5.0 V. Channel 1 is unipolar, where
  // 0xC000 is 49152 / 65536 x 10 V = 7.5 V.
  EXPECT_DOUBLE_EQ(circuit().inputVolts(nTarnEmu::kInputAOLoopback0), 5.0);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(nTarnEmu::kInputAOLoopback1), 7.5);

  // A started channel reconfigured is stopped, changed and started again.
  ao.configureChannel(1, 0, 1, 0, 0, 0, status);
  EXPECT_EQ(ao.getChannelState(1), tAORuntimeManager::kStarted);
  EXPECT_FALSE(circuit().isDACUnipolar(1));
  // The same code as before now counts as signed: 0xC000 is -16384, and -16384 / 32768 x 10 V
  // gives -5.0 V instead of 7.5 V, which shows that the new coding took effect.
  ao.writeCode(1, 0xC000, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_DOUBLE_EQ(emulated().aoVoltage(1), -5.0);

  // After stopAll the manager has no runtime and does not make a new one: configureChannel,
  // writeCode and stopAll itself each raise -50150, told apart by the line they report.
  ao.stopAll(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(ao.getState(), tAORuntimeManager::kNoRuntime);
  ao.configureChannel(0, 0, 1, 0, 0, 0, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_STREQ(status.getFile(), "source/qvmfxr/cal/managers/tAORuntimeManager");
  EXPECT_EQ(status.getLine(), 115);
  for (i32 line : {210, 255}) {
    tStatus2 s;
    if (line == 210) ao.writeCode(0, 1, s);
    if (line == 255) ao.stopAll(s);
    EXPECT_EQ(s.getCode(), -50150);
    EXPECT_EQ(s.getLine(), line);
  }
}

TEST_F(AORuntimeManager, WriteToAChannelNeverConfiguredDoesNothing) {
  ASSERT_TRUE(makeDevice(kWithGroundReference));
  tStatus2 status;
  tAORuntimeManager ao("", guid(), board, status);
  ao.writeCode(0, 0x1234, status);
  // Channel 7 lies beyond the board's two DACs, yet writeCode passes over it just as it does over
  // the unconfigured channel 0; configureChannel is the call that refuses a missing DAC.
  ao.writeCode(7, 0x1234, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(emulated().dacLog().empty());
  ao.configureChannel(2, 0, 1, 0, 0, 0, status);
  EXPECT_EQ(status.getCode(), -50003);  // no third DAC
}

TEST_F(AORuntimeManager, GroundReferenceSwitchesOnlyOnChange) {
  ASSERT_TRUE(makeDevice(kWithGroundReference));
  nTestSupport::tRecordingSupervisors recorders({board->ao->supervisorClasses[kAOGroundRefSupervisor]});
  tStatus2 status;
  {
    // The inner scope destroys the manager before the controls are compared and before the next
    // board is made.
    tAORuntimeManager ao("", guid(), board, status);
    ao.configureChannel(0, 0, 1, 0, 0, 1, status);
    ao.configureChannel(0, 0, 1, 0, 0, 1, status);
    EXPECT_TRUE(ao.isGroundReferenceOn());
    ao.configureChannel(0, 0, 1, 0, 0, 0, status);
    ao.stopAll(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // Three configurations and one stopAll give four controls. Had the second configuration, which
  // repeats the first, switched again, the list would hold a further entry.
  EXPECT_EQ(recording().controls,
            (std::vector<std::string>{"tBaseAOGroundRefSupervisor:1", "tBaseAOGroundRefSupervisor:257",
                                      "tBaseAOGroundRefSupervisor:258", "tBaseAOGroundRefSupervisor:4"}));

  // A board without one: no primitive, and the switch has no effect.
  ASSERT_TRUE(makeDevice(kWithoutGroundReference));
  nTestSupport::tRecordingSupervisors none({board->ao->supervisorClasses[kAOGroundRefSupervisor]});
  tAORuntimeManager ao("", guid(), board, status);
  ao.configureChannel(0, 0, 1, 0, 0, 1, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(ao.isGroundReferenceOn());
  EXPECT_TRUE(recording().controls.empty());
}

// The real ground-reference switch on the board follows the configuration.
TEST_F(AORuntimeManager, GroundReferenceReachesTheBoard) {
  ASSERT_TRUE(makeDevice(kWithGroundReference));
  tStatus2 status;
  tAORuntimeManager ao("", guid(), board, status);
  ao.configureChannel(0, 0, 0, 0, 0, 1, status);
  EXPECT_TRUE(circuit().isGroundReferenceOn());
  ao.writeCode(0, 0x8000, status);  // mid-scale, unipolar
  // In unipolar coding 0x8000 would be 32768 / 65536 x 10 V = 5.0 V, so 0.0 shows that the input
  // sees the ground reference and not the DAC's output.
  EXPECT_DOUBLE_EQ(circuit().inputVolts(nTarnEmu::kInputAOLoopback0), 0.0);
  ao.stopAll(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(circuit().isGroundReferenceOn());
  EXPECT_FALSE(circuit().isDACUnipolar(0));  // given back in bipolar coding
}

TEST_F(AORuntimeManager, DACsHeldByAnotherRuntimeAreRefused) {
  struct tCase {
    u32 productID;
    i32 line;
  };
  for (const tCase& c : {tCase{kWithGroundReference, 554}, tCase{kWithoutGroundReference, 500}}) {
    SCOPED_TRACE(c.productID);
    ASSERT_TRUE(makeDevice(c.productID));
    // Each manager reports into its own status, so the refusal of the second leaves the first's at
    // 0. The first to configure takes the DAC; the other gets -200324, from a line that depends on
    // the board.
    tStatus2 first, second;
    tAORuntimeManager a("", guid(), board, first);
    tAORuntimeManager b("", guid(), board, second);
    a.configureChannel(0, 0, 1, 0, 0, 0, first);
    b.configureChannel(0, 0, 1, 0, 0, 0, second);
    EXPECT_EQ(first.getCode(), 0);
    EXPECT_EQ(second.getCode(), -200324);
    EXPECT_EQ(second.getLine(), c.line);
  }
}
