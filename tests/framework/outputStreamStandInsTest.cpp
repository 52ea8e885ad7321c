// The output side of the streaming stand-ins: the buffer-output stream records, the output flavors
// and the recording output DMA expert.
#include <gtest/gtest.h>

#include <vector>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tDMAExpertFactory.h"
#include "framework/streams/tOutputDMADataTransferExpert.h"
#include "framework/streams/tOutputScaleExpressions.h"
#include "framework/streams/tStreamFlavorFactory.h"

using nQVMDBG100::tStatus2;

// A link is the ID of another primitive. Sizes, conditions and the record's own ID do not count as
// links, so only the two ID setters further down raise the flag.
TEST(OutputStreamRecords, CrossAsTheyWereSetAndTellWhenTheirLinksChanged) {
  tStatus2 status;
  nQVLMSRL100::tBufferOutputStreamUserModeSettings user;
  user.setRuntimePrimitiveID(4, status);
  user.setMainBufferSizeInSampleAggregates(1000, status);
  user.setIsRegenerationFromMainBufferAllowed(0, status);
  user.setDeviceFIFOTransferRequestConditionInBytes(512, status);
  user.setBehavior(4, status);
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);  // no link changed
  user.setKernelPrimitiveID(5, status);
  user.setSampleAggregatesProducedPrimitiveID(6, status);
  EXPECT_EQ(user.requiresModifiedLinks(), 1u);
  // Accepting clears both the link flag and the general mark of unaccepted changes.
  user.acceptChanges(status);
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);
  EXPECT_FALSE(user.hasUnacceptedChanges());
  // The setter compares with the value held, so repeating an ID after acceptance is no change.
  user.setKernelPrimitiveID(5, status);  // the same link again
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);

  nQVORB100::tBufferObjectWriter writer;
  user.writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  nQVLMSRL100::tBufferOutputStreamUserModeSettings read;
  read.readExternal(reader, status);
  // The clone comes back as an interface pointer and is cast to the concrete record to reach its
  // fields. The test owns it and deletes it below.
  auto* copy = nQVORB100::castTo<nQVLMSRL100::tBufferOutputStreamUserModeSettings>(user.clone(status));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(reader.remaining(), 0u);
  // The clone and the record read back from bytes must carry the same fields, so one loop checks
  // both.
  for (const auto* r : {copy, &read}) {
    EXPECT_EQ(r->kernelPrimitiveID, 5u);
    EXPECT_EQ(r->mainBufferSize, 1000u);
    EXPECT_EQ(r->regenerationAllowed, 0u);
    EXPECT_EQ(r->producedPrimitiveID, 6u);
    EXPECT_EQ(r->fifoRequestConditionBytes, 512u);
    EXPECT_EQ(r->behavior, 4u);
    // The ID belongs to the settings base, so this shows that the base part is copied and streamed
    // too.
    EXPECT_EQ(r->getRuntimePrimitiveID(status), 4u);
  }
  delete copy;

  nQVLMSRL100::tBufferOutputStreamKernelModeSettings kernel;
  kernel.setAccessorDeployment(2, status);
  EXPECT_TRUE(kernel.hasUnacceptedChanges());
  kernel.acceptChanges(status);
  EXPECT_FALSE(kernel.hasUnacceptedChanges());
  EXPECT_STREQ(kernel.getSupervisorClassName(), "nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor");
  EXPECT_STREQ(user.getSupervisorClassName(), "nQVLMSRL100::tBufferOutputStreamUserModeSupervisor");

  tStatus2 failed;
  failed.setCode(-1);
  user.setMainBufferSizeInSampleAggregates(7, failed);
  // The refused call leaves the 1000 set at the start.
  EXPECT_EQ(user.mainBufferSize, 1000u);
}

TEST(OutputStreamFlavors, AreOfTheirKindAndNullWithoutMemory) {
  tStatus2 status;
  nQVMSEL200::iStreamFlavor* direct = nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status);
  nQVMSEL200::iStreamFlavor* buffered = nQVMSEL200::tStreamFlavorFactory::createBufferOutputStreamFlavor(status);
  ASSERT_TRUE(direct && buffered);
  EXPECT_EQ(direct->getKind(), nQVMSEL200::iStreamFlavor::kOutput);
  EXPECT_EQ(buffered->getKind(), nQVMSEL200::iStreamFlavor::kBufferOutput);
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(direct, status);
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(buffered, status);
  // The first allocation fails, so creation returns null and the reason is found in the status,
  // which was free of errors until then.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
}

namespace {
// Keeps copies of the operations, so they can be compared after the call that added them.
struct tControls final : nQVMEL200::tControlOperationCollector {
  void add(const nQVMRL100::tControlOperation& op, tStatus2&) override { items.push_back(op); }
  std::vector<nQVMRL100::tControlOperation> items;
};
// Keeps pointers only, not the terminals themselves, so they are read before the expert is
// released.
struct tTerminals final : nQVMSEL200::tTerminalCollector {
  void add(const nQVMSEL200::tTerminal* const& t, tStatus2&) override { items.push_back(t); }
  std::vector<const nQVMSEL200::tTerminal*> items;
};
}  // namespace

// Follows one expert through its life: refused and accepted initialisation, configuration, apply,
// release and deletion.
TEST(OutputDMAExpert, RecordsItsConfigurationAndGivesItsPrimitivesOnceApplied) {
  tStatus2 status;
  // The runtime is created outside the inner scope because the manager refers to it and must be
  // gone before the runtime is destroyed.
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
  {
    nQVMRU220::tPrimitiveSettingsManager manager(*runtime);
    nQVLMSDX100::iOutputDMADataTransferExpert* expert = nQVLMSDX100::tDMAExpertFactory::createOutputExpert(status, 0);
    ASSERT_NE(expert, nullptr);
    // The recorder is the same object seen through its concrete class, so it must not be used once
    // the expert is deleted.
    auto& recorder = *nQVORB100::castTo<nQVLMSDX100::tOutputDMADataTransferExpert>(expert);
    nQVMRL100::tEnvironmentID notAManager;
    tStatus2 refused;
    // An object of another class is refused with -89000. The separate status keeps that error from
    // blocking the initialisation that follows.
    expert->initialize(&notAManager, refused);
    EXPECT_EQ(refused.getCode(), -89000);
    expert->initialize(&manager, status);

    // Before apply the expert has no primitives, so it adds no operations and answers with the ID
    // that means none.
    tControls before;
    expert->addCommitControlOperations(before, status);
    EXPECT_TRUE(before.items.empty());
    EXPECT_EQ(expert->getStreamPrimitiveID(status), nQVMRL100::kNoPrimitiveID);

    expert->setTransferThreshold(64, status);
    expert->setSampleAggregateSizeInBytes(4, status);
    expert->setUpdateRate(1000.0, status);
    expert->setBufferSize(1u << 20, status);
    expert->apply(status);
    // A second apply is recorded as a step of its own but must not fail or change what the first
    // one set up.
    expert->apply(status);
    ASSERT_EQ(status.getCode(), 0);
    const auto& steps = recorder.getSteps();
    ASSERT_EQ(steps.size(), 6u);
    // Steps are listed in call order: 1 for the threshold, 5 for the sample size, 10 for the rate,
    // 11 for the buffer size and 16 for each of the two applies.
    const u32 order[] = {1, 5, 10, 11, 16, 16};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(steps[i].step, order[i]) << i;
    EXPECT_EQ(steps[0].value, 64u);
    EXPECT_EQ(steps[2].rate, 1000.0);
    EXPECT_EQ(steps[3].value, 1u << 20);

    const u32 stream = expert->getStreamPrimitiveID(status);
    const u32 ids[] = {stream, expert->getKernelStreamPrimitiveID(status), expert->getTransferPrimitiveID(status),
                       expert->getCoordinatorPrimitiveID(status)};
    // The four IDs are kept in an array because they are checked again after the expert is gone.
    for (u32 id : ids) EXPECT_TRUE(manager.holdsPrimitiveID(id));
    // The stream's two records, the user-mode side holding the buffer for the kernel-mode side.
    EXPECT_TRUE(recorder.isPublished());
    EXPECT_EQ(recorder.userStream().kernelPrimitiveID, ids[1]);
    EXPECT_EQ(recorder.userStream().mainBufferSize, 1u << 20);
    EXPECT_EQ(recorder.userStream().sampleAggregateSize, 4u);
    tControls commit, stop;
    expert->addCommitControlOperations(commit, status);
    expert->addStopControlOperations(stop, status);
    // Commit addresses the user-mode stream first and the kernel-mode stream second, both with
    // code 1. Stop begins with the user-mode stream and code 3.
    ASSERT_EQ(commit.items.size(), 2u);
    EXPECT_EQ(commit.items[0], (nQVMRL100::tControlOperation{stream, 1}));
    EXPECT_EQ(commit.items[1], (nQVMRL100::tControlOperation{ids[1], 1}));
    EXPECT_EQ(stop.items.front(), (nQVMRL100::tControlOperation{stream, 3}));

    tTerminals terminals;
    u32 provided = 0;
    expert->getTerminals(terminals, provided, status);
    EXPECT_EQ(provided, 1u);
    ASSERT_EQ(terminals.items.size(), 1u);
    EXPECT_EQ(terminals.items[0]->getPrimitiveID(), stream);
    // The width of 4 agrees with the sample aggregate size of 4 bytes configured above.
    EXPECT_EQ(terminals.items[0]->getRawDataWidth(), 4u);
    EXPECT_EQ(terminals.items[0]->getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(terminals.items[0]->getStreamFlavor()->getKind(), nQVMSEL200::iStreamFlavor::kBufferOutput);

    // Release withdraws the published records, after which the expert adds no operations although
    // it still exists.
    expert->release(status);
    EXPECT_EQ(recorder.getReleaseCount(), 1u);
    EXPECT_FALSE(recorder.isPublished());
    tControls afterRelease;
    expert->addStartControlOperations(afterRelease, status);
    EXPECT_TRUE(afterRelease.items.empty());
    // A buffer beyond 32 bits cannot be published.
    tStatus2 large;
    // 2^32 is one more than a 32-bit size can hold. The setter accepts it; the error is expected
    // once apply has run.
    expert->setBufferSize(u64{1} << 32, large);
    expert->apply(large);
    EXPECT_EQ(large.getCode(), -50175);
    // Deleting the expert must give its IDs back. The manager has to be alive here, both for that
    // and for the checks that follow.
    delete expert;
    for (u32 id : ids) EXPECT_FALSE(manager.holdsPrimitiveID(id));
  }
  tStatus2 dropped;
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
}

// A value through limit check, linear scale and data specification: refused beyond the limits by
// more than 1e-7 of their span, moved onto the nearer coerced limit, rounded and placed as a word.
TEST(OutputExpressions, CheckCoerceScaleAndPlaceTheCode) {
  // The stages are linked back to front: limits pass to scale, and scale passes to data, which
  // places the word. Each stage holds a pointer to the next, so all three must outlive the writes.
  nQVMSEL200::tOutputDataSpecification data;
  nQVMSEL200::tOutputLinearScaleExpression scale;
  nQVMSEL200::tOutputLimitVerifyingExpression limits;
  scale.setScalingValues(100.0, 0.0);
  scale.setOutputPtr(&data);
  limits.setLimits(-10.0, 10.0);
  limits.setCoercedLimits(-5.0, 5.0);
  limits.setOutputPtr(&scale);
  // The word goes into bytes 2 and 3, so byte 0 can show that nothing before the position is
  // touched.
  data.setOffset(2);
  struct tCase {
    u32 format;
    f64 value;
    i32 error;
    u16 word;
  };
  // With slope 100, -3.004 gives -300.4 and rounds to -300, and 7.0 is first moved to 5.0 and
  // gives 500. The span is 20, so the tolerance is 2e-6: 10.000001 passes and 10.00001 does not.
  // Format 3 has no negative codes, so -1.0 ends at 0, and format 5 is refused.
  const tCase cases[] = {
      {4, -3.004, 0, static_cast<u16>(-300)}, {4, 1.006, 0, 101},   {4, 7.0, 0, 500},
      {4, -9.0, 0, static_cast<u16>(-500)},   {4, 10.000001, 0, 500}, {4, 10.00001, -200077, 0},
      {4, -10.00001, -200077, 0},             {3, 2.5, 0, 250},     {3, -1.0, 0, 0},
      {5, 1.0, -50003, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    data.setDataType(c.format);
    u8 sample[4] = {0x11, 0x22, 0, 0};
    nQVMDBG100::tStatus2 status;
    limits.write(c.value, sample, sizeof sample, status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(sample[0], 0x11);
    // A refused value leaves the word at the zeros it started with, so the sample is not half
    // written.
    EXPECT_EQ(static_cast<u16>(sample[2] | (sample[3] << 8)), c.word);
  }
  // Words clamp to their format; a position past the sample and a missing stage are refused.
  nQVMDBG100::tStatus2 status;
  u8 sample[2] = {};
  data.setOffset(0);
  data.setDataType(4);
  data.write(40000.0, sample, 2, status);
  // Format 4 is signed and stops at 32767; format 3 is unsigned and stops at 65535.
  EXPECT_EQ(sample[0] | (sample[1] << 8), 0x7FFF);
  data.setDataType(3);
  data.write(70000.0, sample, 2, status);
  EXPECT_EQ(sample[0] | (sample[1] << 8), 0xFFFF);
  // A two-byte word at offset 1 would need three bytes, and the sample has two.
  data.setOffset(1);
  data.write(1.0, sample, 2, status);
  EXPECT_EQ(status.getCode(), -50003);
  nQVMDBG100::tStatus2 missing;
  nQVMSEL200::tOutputLinearScaleExpression alone;
  alone.write(1.0, sample, 2, missing);
  EXPECT_EQ(missing.getCode(), -50004);
}

// The coefficient at index n belongs to the n-th power, and a polynomial without coefficients
// gives 0.
TEST(OutputExpressions, APolynomialEvaluatesItsCoefficientsLowestFirst) {
  nQVMSEL200::tOutputPolynomialScaleExpression polynomial;
  EXPECT_EQ(polynomial.evaluate(3.0), 0.0);
  nQVMDBG100::tStatus2 status;
  polynomial.setScalingValues(nQVPAL100::tVector<f64>{1.0, -2.0, 0.5}, status);
  // For 4: 1 - 2*4 + 0.5*16 = 1.
  EXPECT_EQ(polynomial.evaluate(4.0), 1.0 - 8.0 + 8.0);
  nQVMSEL200::tOutputDataSpecification data;
  data.setDataType(4);
  polynomial.setOutputPtr(&data);
  u8 sample[2] = {};
  polynomial.write(2.0, sample, 2, status);  // 1 - 4 + 2
  // The result -1 is stored in two's complement, so both bytes are 0xFF.
  EXPECT_EQ(static_cast<u16>(sample[0] | (sample[1] << 8)), static_cast<u16>(-1));
  EXPECT_EQ(status.getCode(), 0);
}
