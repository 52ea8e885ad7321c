// The AO channel's verification of memory mapping, its DAC and memory-mapped records, its output
// expressions (down to the code that the emulated DAC turns into volts) and its scaler stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "emulator/tAnalogModel.h"
#include "tests/qvtnru/ao/aoChannelFixture.h"

namespace {
using namespace nAOChannelTest;
using nTestSupport::primitiveLog;
using nTestSupport::recordingPrimitive;
using tLog = std::vector<std::string>;

// Values for attribute 308, the transfer mechanism. Together with memory mapping the first two are
// refused, and only the third passes verification.
constexpr i32 kUserKernelStreams = 10204;
constexpr i32 kDMA = 10054;
constexpr i32 kNoBufferedTransfer = 10264;

// Puts a value on an attribute as if the user had set it, without a range to check it against.
// ASSERT_EQ in a helper returns from the helper alone, so after a failure here the calling test
// still runs on.
template <class A, class V>
void setUserValue(A& attribute, const V& value) {
  tStatus2 status;
  attribute.setRange(nullptr);
  attribute.setUserDesiredValue(value, status);
  attribute.setState(nQVMEL200::kStateUserSet);
  ASSERT_EQ(status.getCode(), 0);
}

// Appends the scripted coefficients and may mark the list as failed.
class tScriptedRetriever final : public nQVTNX100::iAOCalibrationDataRetriever {
 public:
  void attach(nPRD::tPrdRef<nPRD::IprdObject>, const nQVTNR100::tBoardDescriptor*, tStatus2&) override {}
  f64 getOffset(tStatus2&) override { return nominalOffset; }
  f64 getGain(tStatus2&) override { return nominalGain; }
  // Pushes the scripted numbers before marking the list, so a list can be failed and still hold
  // entries. The two u32 arguments play no part.
  void appendCoefficients(nQVPAL100::tVector<f64>& list, u32, u32, tStatus2&) override {
    for (f64 c : coefficients) list.push_back(c);
    if (markFailed) list.setFailed();
  }
  // The default is the identity polynomial: 0.0 + 1.0 * x gives x back.
  std::vector<f64> coefficients{0.0, 1.0};
  bool markFailed = false;
};

// A channel on the board with output limits [minimum, maximum] set by the user, verified.
struct tVerifiedChannel {
  tVerifiedChannel(const char* model, f64 minimum, f64 maximum, nQVTNX100::iAOCalibrationDataRetriever* r = nullptr,
                   u32 dacIndex = 0, u32 deviceFlag = 0)
      : board(model), channel(&board.board, dacIndex, r, deviceFlag) {
    // 4487 takes the lower limit and 4486 the upper one. Both have to be set before verify, which
    // works from them.
    channel.setUser(4487, minimum);
    channel.setUser(4486, maximum);
    tStatus2 status;
    channel.e().verify(status);
    // EXPECT rather than ASSERT, because the fatal gtest macros return from the function and
    // cannot be used in a constructor.
    EXPECT_EQ(status.getCode(), 0);
  }
  tAOChannelExpert& e() { return channel.e(); }
  // Must stay declared before channel: members are built in declaration order and destroyed in
  // reverse, and channel is given a pointer into this board.
  tFixtureBoard board;
  tChannel channel;
};

// Joins two bytes with the low byte first: 0x34 at offset and 0x12 after it give 0x1234. Nothing
// checks the bounds, so offset + 1 must lie inside the sample.
u16 wordAt(const u8* sample, u32 offset) { return static_cast<u16>(sample[offset] | (sample[offset + 1] << 8)); }
}  // namespace

TEST(AOChannelSettings, MemoryMappingWithABufferedTransferIsRefusedUntilOneOfThemChanges) {
  struct tCase {
    i32 transfer;
    i32 error;
  };
  for (const tCase& c : {tCase{kNoBufferedTransfer, 0}, tCase{kUserKernelStreams, -200169}, tCase{kDMA, -200169}}) {
    SCOPED_TRACE(c.transfer);
    tFixtureBoard board("PCI-7566T");
    tChannel channel(&board.board);
    tAOChannelExpert& e = channel.e();
    setUserValue(e.memoryMappingAttribute(), 1u);
    setUserValue(e.transferMechanismAttribute(), c.transfer);
    // The second round shows that the outcome lasts. After a refusal both flags stay 0 and verify
    // raises the same error again; after a success they stay 1 and it keeps passing.
    for (int round = 0; round < 2; ++round) {
      // A new status for each round, since verify behaves differently when it is handed one that
      // already carries an error.
      tStatus2 status;
      e.verify(status);
      EXPECT_EQ(status.getCode(), c.error);
      // Ties the error to the place that raises it, so moving that code means changing this number
      // too.
      EXPECT_EQ(status.getLine(), c.error ? 365 : 0);
      // The refusal names both sides of the conflict, each attribute followed by its value: 6287
      // with 1, then 308 with the transfer of this case.
      const tLog items = c.error ? tLog{"43=attr 6287", "25=u32 1", "43=attr 308",
                                        "25=enum 308:" + std::to_string(c.transfer)}
                                 : tLog{};
      EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), items);
      EXPECT_EQ(e.memoryMappingAttribute().getFlag(), c.error ? 0u : 1u);
      EXPECT_EQ(e.transferMechanismAttribute().getFlag(), c.error ? 0u : 1u);
    }
    // Changing one side is enough. Memory mapping is still 1 here, and verify now accepts the
    // pair.
    setUserValue(e.transferMechanismAttribute(), kNoBufferedTransfer);
    tStatus2 status;
    e.verify(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(e.transferMechanismAttribute().getFlag(), 1u);
  }
}

TEST(AOChannelSettings, VerificationRunsOnlyAfterAChangeAndAnIncomingErrorSetsOnlyTheSourceFlags) {
  tFixtureBoard board("PCI-7566T");
  tChannel channel(&board.board);
  tAOChannelExpert& e = channel.e();
  tStatus2 status;
  e.verify(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(channel.current(6188), 16.0);
  EXPECT_EQ(e.referenceValueAttribute().getFlag(), 1u);

  // Nothing changed: an invalid current value is not looked at again.
  e.referenceValueAttribute().setValue(7.0, status);
  e.referenceValueAttribute().setState(nQVMEL200::kStateUserSet);
  e.verify(status);
  EXPECT_EQ(status.getCode(), 0);

  // A real change this time, but verify is handed a status that has already failed. It still
  // derives the external reference from the selection, while the selection's flag stays 0 and the
  // code stays -1.
  setUserValue(e.referenceSelectionAttribute(), 10167);
  tStatus2 failed;
  failed.setCode(-1);
  e.verify(failed);
  EXPECT_EQ(failed.getCode(), -1);
  EXPECT_EQ(e.getExternalReference(), 1u);
  EXPECT_EQ(e.referenceSelectionAttribute().getFlag(), 0u);
}

TEST(AOChannelSettings, TheDACRecordCarriesChannelPolarityCodesAndMode) {
  struct tCase {
    const char* model;
    f64 minimum;
    u32 dacIndex;
    u32 flag307;
    u32 mode;
    i32 bipolar;
  };
  // Polarity depends on the model as well as on the limits: a minimum of 0.0 gives a unipolar
  // record on the PCI-7432T, yet the PCI-7566T stays bipolar with the same limits.
  const tCase cases[] = {{"PCI-7432T", -5.0, 0, 0, 0, 1},
                         {"PCI-7432T", 0.0, 1, 1, 3, 0},
                         {"PCI-7566T", 0.0, 1, 0, 1, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.minimum));
    // The log is shared between cases, so entries left by the previous one would break the exact
    // comparison below.
    primitiveLog().entries.clear();
    tVerifiedChannel v(c.model, c.minimum, 5.0, nullptr, c.dacIndex);
    tAOChannelExpert& e = v.e();
    // Set before publishing, because the record picks the value up as value4. The cast holds only
    // while attribute 307 stores a u32.
    setUserValue(*static_cast<nQVMEL200::tAttribute<u32>*>(e.getAttribute(307, v.channel.task.status)), c.flag307);
    tStatus2 status;
    e.publishChannelSettings(c.mode, status);
    // The second publication has to reach the existing primitive as a change. A second "add" in
    // the log would mean that the record had been registered twice.
    e.publishChannelSettings(c.mode, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(primitiveLog().entries, (tLog{"add", "change 0"}));
    EXPECT_FALSE(e.memoryMappedSettings().isRegistered());
    auto* supervisor = recordingPrimitive(*v.channel.task.runtime, e.dacSettings().getPrimitiveID());
    ASSERT_NE(supervisor, nullptr);
    const auto* record = supervisor->received<nQVTNR100::tAODACSettings>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dacNumber, c.dacIndex);
    EXPECT_EQ(record->value2, static_cast<i32>(c.mode));
    EXPECT_EQ(record->value3, c.bipolar);
    EXPECT_EQ(record->value4, static_cast<i32>(c.flag307));
    EXPECT_EQ(record->value5, 0);
    EXPECT_EQ(record->value6, 7);
    EXPECT_EQ(record->value7, 0xFFFFFFFFu);
    EXPECT_EQ(record->getRuntimePrimitiveID(status), e.dacSettings().getPrimitiveID());
    EXPECT_STREQ(record->identifier.getKindName().c_str(), "AODAC");
    EXPECT_EQ(record->identifier.getInstance(), c.dacIndex);
  }
}

TEST(AOChannelSettings, MemoryMappedModePublishesBothRecordsAndDACModeWithdrawsTheWriters) {
  struct tCase {
    u32 deviceFlag;
    u32 mode;
    u32 second;
  };
  // The writer's value2 is 1 only for mode 0 without the device flag. Either another mode or a set
  // flag turns it to 0, and the last two cases vary one of them at a time.
  for (const tCase& c : {tCase{0, 0, 1}, tCase{0, 2, 0}, tCase{1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.deviceFlag) + " " + std::to_string(c.mode));
    primitiveLog().entries.clear();
    tVerifiedChannel v("PCI-7566T", -10.0, 10.0, nullptr, 1, c.deviceFlag);
    tAOChannelExpert& e = v.e();
    setUserValue(e.memoryMappingAttribute(), 1u);
    tStatus2 status;
    // The mapping was switched on after the fixture's own verify, so it needs another verify
    // before it is published.
    e.verify(status);
    e.publishChannelSettings(c.mode, status);
    ASSERT_EQ(status.getCode(), 0);
    // Kept in a local so that the lookup after the withdrawal still asks for the ID under which
    // the writer was registered.
    const u32 writerID = e.memoryMappedSettings().getPrimitiveID();
    EXPECT_TRUE(e.dacSettings().isRegistered());
    EXPECT_TRUE(e.memoryMappedSettings().isRegistered());
    auto* writer = recordingPrimitive(*v.channel.task.runtime, writerID);
    ASSERT_NE(writer, nullptr);
    const auto* record = writer->received<nQVTNR100::tAOMemoryMappedSettings>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dacNumber, 1u);
    EXPECT_EQ(record->value2, c.second);
    EXPECT_EQ(record->value3, c.deviceFlag);
    EXPECT_EQ(writer->getContext()->getEnvironment().getEnvironment(), 1u);
    nQVMSEL200::tTerminal& terminal = e.terminal();
    EXPECT_EQ(terminal.getPrimitiveID(), writerID);
    EXPECT_EQ(terminal.getRawDataWidth(), 2u);
    EXPECT_EQ(terminal.getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(terminal.isMaskingEnabled(), 1u);
    EXPECT_EQ(terminal.getStreamFlavor(), e.getOutputStreamFlavor());

    // The writer's own record and position 0, whatever the device expert passes.
    e.configureOutputExpressions(77, 4, status);
    EXPECT_EQ(e.dataSpecification().getPrimitiveID(), writerID);
    EXPECT_EQ(e.dataSpecification().getOffset(), 0u);

    // Published again: the writer's record is withdrawn and added again.
    e.publishChannelSettings(c.mode, status);
    EXPECT_TRUE(e.memoryMappedSettings().isRegistered());

    // Turning the mapping off takes effect on the writer at the next publication, which removes
    // its primitive. From then on the expressions use the record and position passed in, 77 and 4,
    // in place of the writer's ID and 0.
    setUserValue(e.memoryMappingAttribute(), 0u);
    e.verify(status);
    e.publishChannelSettings(c.mode, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_FALSE(e.memoryMappedSettings().isRegistered());
    EXPECT_EQ(recordingPrimitive(*v.channel.task.runtime, writerID), nullptr);
    e.configureOutputExpressions(77, 4, status);
    EXPECT_EQ(e.dataSpecification().getPrimitiveID(), 77u);
    EXPECT_EQ(e.dataSpecification().getOffset(), 4u);

    // The DAC record outlives the switch away from memory mapping and goes only with this explicit
    // withdrawal.
    e.withdrawChannelSettings(status);
    EXPECT_FALSE(e.dacSettings().isRegistered());
    EXPECT_EQ(recordingPrimitive(*v.channel.task.runtime, e.dacSettings().getPrimitiveID()), nullptr);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST(AOChannelSettings, OutputExpressionsFollowTheVerifiedRangeAndTheCalibration) {
  struct tCase {
    const char* model;
    f64 minimum;
    f64 maximum;
    f64 coercedHigh;
    u32 format;
  };
  // The upper limit is coerced to the highest code's voltage when it lies above that. With 20 V
  // over 65536 codes the top is 32767 / 3276.8 = 9.99969482421875; with 10 V unipolar it is 65535
  // / 6553.6. The last case keeps 5.0 as it is.
  const tCase cases[] = {{"PCI-7566T", -10.0, 10.0, 9.99969482421875, 4},
                         {"PCI-7432T", 0.0, 10.0, (1.0 - std::ldexp(1.0, -16)) * 10.0, 3},
                         {"PCI-7432T", -5.0, 5.0, 5.0, 4}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.minimum));
    tVerifiedChannel v(c.model, c.minimum, c.maximum);
    tAOChannelExpert& e = v.e();
    tStatus2 status;
    e.configureOutputExpressions(5, 2, status);
    ASSERT_EQ(status.getCode(), 0);
    // Codes per volt over the whole DAC range, not over the user's limits: a width of 20 V gives
    // 65536 / 20 = 3276.8.
    const f64 gain = 65536.0 / e.getDACOutputRange().getWidth(status);
    const nQVMEL200::tF64List expected{0.0, gain};
    EXPECT_EQ(e.deviceScalingAttribute().getCurrentValue(), expected);
    EXPECT_EQ(e.deviceScalingAttribute().getState(), nQVMEL200::kStateUserDesired);
    EXPECT_EQ(e.limitVerifyingExpression().getLow(), c.minimum);
    EXPECT_EQ(e.limitVerifyingExpression().getHigh(), c.maximum);
    EXPECT_EQ(e.limitVerifyingExpression().getCoercedLow(), c.minimum);
    EXPECT_EQ(e.limitVerifyingExpression().getCoercedHigh(), c.coercedHigh);
    EXPECT_EQ(e.dataSpecification().getDataType(), c.format);
    EXPECT_EQ(e.dataSpecification().getPrimitiveID(), 5u);
    EXPECT_EQ(e.dataSpecification().getOffset(), 2u);
    EXPECT_EQ(e.dacScaleExpression().getFactor(), gain);
    EXPECT_EQ(e.dacScaleExpression().getOffset(), 0.0);
    EXPECT_EQ(e.calibrationScaleExpression().getFactor(), 1.0);
    EXPECT_EQ(e.polynomialScaleExpression().getCoefficients(), (nQVPAL100::tVector<f64>{0.0, 1.0}));
    // Configuring also hands the computed gain to the retriever, which can then base its
    // coefficients on it.
    EXPECT_EQ(v.channel.retriever.nominalGain, gain);

    // Configured again with the same values: 6449 is left alone.
    e.deviceScalingAttribute().setFlag(1);
    e.configureOutputExpressions(5, 2, status);
    EXPECT_EQ(e.deviceScalingAttribute().getFlag(), 1u);
    EXPECT_EQ(e.deviceScalingAttribute().getCurrentValue(), expected);
  }
  // Repeats the check with a literal number, since the loop takes its expected gain from the
  // expert's own range and would follow an error in it.
  tVerifiedChannel v("PCI-7566T", -10.0, 10.0);
  tStatus2 status;
  v.e().configureOutputExpressions(5, 0, status);
  EXPECT_EQ(v.e().deviceScalingAttribute().getCurrentValue(), (nQVMEL200::tF64List{0.0, 3276.8}));
}

TEST(AOChannelSettings, CoefficientsTheExpressionsCannotUseAreRefusedAndChangeNothing) {
  struct tCase {
    std::vector<f64> coefficients;
    bool markFailed;
    i32 error;
  };
  // A polynomial needs at least two coefficients, and a second one of zero is refused as well. The
  // third list is both too short and marked as failed, and there the failed allocation's code
  // takes precedence.
  const tCase cases[] = {{{}, false, -50150}, {{0.5}, false, -50150}, {{0.5}, true, -50352}, {{0.5, 0.0}, false, -50150}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.coefficients.size());
    // Declared before the channel, which keeps using it through a pointer and so has to be
    // destroyed first.
    tScriptedRetriever retriever;
    retriever.nominalGain = 0.0;
    tVerifiedChannel v("PCI-7566T", -10.0, 10.0, &retriever);
    tAOChannelExpert& e = v.e();
    tStatus2 status;
    // A good configuration with the default coefficients comes first, so that the checks at the
    // end have known values which the refused one must leave in place.
    e.configureOutputExpressions(5, 0, status);
    ASSERT_EQ(status.getCode(), 0);
    retriever.coefficients = c.coefficients;
    retriever.markFailed = c.markFailed;
    e.configureOutputExpressions(5, 0, status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), (tLog{"0=str Dev1/ao0"}));
    EXPECT_EQ(e.calibrationScaleExpression().getFactor(), 1.0);
    EXPECT_EQ(e.polynomialScaleExpression().getCoefficients(), (nQVPAL100::tVector<f64>{0.0, 1.0}));
    EXPECT_EQ(e.deviceScalingAttribute().getCurrentValue(), (nQVMEL200::tF64List{0.0, 3276.8}));
  }
}

TEST(AOChannelSettings, AnUnknownCodeLimitModeLeavesTheExpressionsAsTheyWere) {
  tFixtureBoard board("PCI-7566T");
  // Set before the channel is created on this board; 2 is a mode that the configuration does not
  // accept.
  board.ao.codeLimitMode = 2;
  tChannel channel(&board.board);
  channel.setUser(4487, -10.0);
  channel.setUser(4486, 10.0);
  tStatus2 status;
  channel.e().verify(status);
  channel.e().configureOutputExpressions(9, 6, status);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_EQ(status.getLine(), 473);
  // The record and position are already stored when the mode is refused. The data type and the
  // links between the expressions come later, so they still have their initial values.
  EXPECT_EQ(channel.e().dataSpecification().getPrimitiveID(), 9u);
  EXPECT_EQ(channel.e().dataSpecification().getOffset(), 6u);
  EXPECT_EQ(channel.e().dataSpecification().getDataType(), 0u);
  EXPECT_EQ(channel.e().limitVerifyingExpression().getOutput(), nullptr);
}

TEST(AOChannelSettings, ScalerStagesConvertCodesAndVoltsOverTheDACRange) {
  tFixtureBoard board("PCI-7566T");
  tChannel channel(&board.board);
  tStatus2 status;
  // 32768 codes * 20 V / 65536 = 10 V, and the next line takes the same step back.
  EXPECT_EQ(channel.e().scaleValue(32768.0, 0, 1, nullptr, status), 10.0);
  EXPECT_EQ(channel.e().unscaleValue(10.0, 0, 1, nullptr, status), 32768.0);
  // No coercion and no range error.
  EXPECT_EQ(channel.e().unscaleValue(40.0, 0, 1, nullptr, status), 131072.0);
  EXPECT_EQ(status.getCode(), 0);
}

// Each scale gives what a verify and the DAC range give at that moment, however many scales came
// before: a new output range, a conflict that verify raises on every call, and its end.
TEST(AOChannelSettings, EveryScaleFollowsTheChannelsLatestSettings) {
  tFixtureBoard board("PCI-7432T");
  tChannel channel(&board.board);
  tAOChannelExpert& e = channel.e();
  tStatus2 status;
  const f64 first = e.scaleValue(32768.0, 0, 1, nullptr, status);
  EXPECT_EQ(e.scaleValue(32768.0, 0, 1, nullptr, status), first);
  // A second channel on the same board that has never scaled anything, so its result cannot come
  // from an earlier scale and can serve as the reference.
  tChannel fresh(&board.board);
  for (tChannel* c : {&channel, &fresh}) {
    c->setUser(4487, -5.0);
    c->setUser(4486, 5.0);
  }
  const f64 expected = fresh.e().scaleValue(32768.0, 0, 1, nullptr, status);
  // Guards the test itself: if both ranges gave the same voltage, a stale result from the first
  // channel would pass unnoticed.
  ASSERT_NE(expected, first) << "the new limits select another range";
  EXPECT_EQ(e.scaleValue(32768.0, 0, 1, nullptr, status), expected);
  EXPECT_EQ(e.unscaleValue(expected, 0, 1, nullptr, status), 32768.0);
  ASSERT_EQ(status.getCode(), 0);

  setUserValue(e.memoryMappingAttribute(), 1u);
  setUserValue(e.transferMechanismAttribute(), kDMA);
  // The refusal must come back on the second scale too, so a failed verify may not be remembered
  // as done.
  for (int round = 0; round < 2; ++round) {
    tStatus2 refused;
    e.scaleValue(32768.0, 0, 1, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -200169);
    EXPECT_EQ(refused.getLine(), 365);
  }
  // With the conflict gone the -5 to 5 limits still apply, so the scale returns to the value from
  // before it.
  setUserValue(e.transferMechanismAttribute(), kNoBufferedTransfer);
  EXPECT_EQ(e.scaleValue(32768.0, 0, 1, nullptr, status), expected);
  EXPECT_EQ(status.getCode(), 0);
}

// A user value through the chain gives the code that the emulated DAC turns into that voltage.
TEST(AOChannelSettings, TheChainGivesTheCodeTheDACTurnsIntoTheValue) {
  tVerifiedChannel v("PCI-7566T", -10.0, 10.0);
  tStatus2 status;
  // Position 2 places this channel's word in the second half of the four-byte sample, which is
  // where the checks below read it.
  v.e().configureOutputExpressions(5, 2, status);
  ASSERT_EQ(status.getCode(), 0);
  u32 count = 0;
  nQVMSEL200::iOutputExpression* head = v.e().getOutputExpression(count);
  ASSERT_EQ(count, 1u);
  // One code step, about 0.000305 V, is the tolerance, because a voltage between two codes has to
  // land on one of them.
  const f64 lsb = 20.0 / 65536.0;
  // For example, 5.0 * 3276.8 = 16384 is stored as 0x4000 and -5.0 as 0xC000. 9.9997 lies inside
  // the user's limits but just above the top code's voltage, so it also covers the coercion to
  // 32767.
  for (f64 volts : {-10.0, -5.0, 0.0, 5.0, 9.9997}) {
    SCOPED_TRACE(volts);
    u8 sample[4] = {0xAA, 0xAA, 0, 0};
    head->write(volts, sample, sizeof sample, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(sample[0], 0xAA);  // another channel's word
    const f64 out = nTarnEmu::dacVoltage(wordAt(sample, 2), 16, nTarnEmu::tDACCoding::kTwosComplement, 10.0, {});
    EXPECT_NEAR(out, volts, lsb);
  }
  // Starts from zeros so that a refused write shows: 12.0 is above the maximum of 10.0, and the
  // word must remain untouched.
  u8 sample[4] = {};
  head->write(12.0, sample, sizeof sample, status);
  EXPECT_EQ(status.getCode(), nQVMSEL200::kStatusOutputValueOutOfRange);
  EXPECT_EQ(wordAt(sample, 2), 0u);
}

// Every allocation of a configuration that fails is -50352, and a clean configuration afterwards
// gives the full expressions.
TEST(AOChannelSettings, EachFailedAllocationOfAConfigurationIsReported) {
  std::vector<i32> lines;
  // Each pass makes the n-th allocation of a configuration fail, on a new channel so that nothing
  // allocated in an earlier pass is reused. The loop ends at the first n that the configuration
  // does not reach.
  for (u64 n = 1; n < 40; ++n) {
    tVerifiedChannel v("PCI-7566T", -10.0, 10.0);
    tAOChannelExpert& e = v.e();
    tStatus2 status;
    // Read after the channel has been built and verified, so only the allocations of the
    // configuration count.
    const u64 before = nQVPAL100::memAllocationCount();
    nQVPAL100::memFailAfter(n);
    e.configureOutputExpressions(5, 0, status);
    // If a configuration makes five allocations, n = 6 sees a difference of 5 and the fault was
    // never hit; that run must then have succeeded.
    const bool reached = nQVPAL100::memAllocationCount() - before >= n;
    // Disarmed before anything else allocates, since an unused fault would otherwise strike the
    // test's own strings and vectors.
    nQVPAL100::memClearFault();
    if (!reached) {
      EXPECT_EQ(status.getCode(), 0);
      break;
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(status.getCode(), -50352);
    lines.push_back(status.getLine());
    // The first status still carries -50352, so the retry on the same channel needs its own to
    // show that the failure left nothing behind that blocks it.
    tStatus2 again;
    e.configureOutputExpressions(5, 0, again);
    EXPECT_EQ(again.getCode(), 0);
    EXPECT_EQ(e.deviceScalingAttribute().getCurrentValue(), (nQVMEL200::tF64List{0.0, 3276.8}));
    EXPECT_EQ(e.limitVerifyingExpression().getOutput(), &e.calibrationScaleExpression());
  }
  // At least one of the failures has to be reported from this particular place; the others may
  // come from anywhere.
  EXPECT_NE(std::find(lines.begin(), lines.end(), 526), lines.end());
}

// A later channel starts with the first channel's current 6287; its verify takes its own back.
TEST(AOChannelSettings, VerifyGivesALaterChannelItsOwnMemoryMappingBack) {
  tFixtureBoard board("PCI-7566T");
  tChannel first(&board.board);
  setUserValue(first.e().memoryMappingAttribute(), 1u);
  tStatus2 status;
  // The new expert shares the first channel's manager, retriever and utilities. Being declared
  // later, it is destroyed before them.
  auto second = std::make_unique<tAOChannelExpert>(&first.task.manager, &board.board, kDevice, nullptr, &first.e(),
                                                   tName(u"Dev1/ao1"), 1, &first.retriever, &first.utilities, 0,
                                                   status);
  ASSERT_EQ(status.getCode(), 0);
  // The 1 was copied from the first channel and not set on this one, which is why verify brings
  // the value back to 0.
  EXPECT_EQ(second->memoryMappingAttribute().getCurrentValue(), 1u);
  second->verify(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(second->memoryMappingAttribute().getCurrentValue(), 0u);
}
