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
#include "framework/streams/tStreamFlavorFactory.h"

using nQVMDBG100::tStatus2;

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
  user.acceptChanges(status);
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);
  EXPECT_FALSE(user.hasUnacceptedChanges());
  user.setKernelPrimitiveID(5, status);  // the same link again
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);

  nQVORB100::tBufferObjectWriter writer;
  user.writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  nQVLMSRL100::tBufferOutputStreamUserModeSettings read;
  read.readExternal(reader, status);
  auto* copy = nQVORB100::castTo<nQVLMSRL100::tBufferOutputStreamUserModeSettings>(user.clone(status));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(reader.remaining(), 0u);
  for (const auto* r : {copy, &read}) {
    EXPECT_EQ(r->kernelPrimitiveID, 5u);
    EXPECT_EQ(r->mainBufferSize, 1000u);
    EXPECT_EQ(r->regenerationAllowed, 0u);
    EXPECT_EQ(r->producedPrimitiveID, 6u);
    EXPECT_EQ(r->fifoRequestConditionBytes, 512u);
    EXPECT_EQ(r->behavior, 4u);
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
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
}

namespace {
struct tControls final : nQVMEL200::tControlOperationCollector {
  void add(const nQVMRL100::tControlOperation& op, tStatus2&) override { items.push_back(op); }
  std::vector<nQVMRL100::tControlOperation> items;
};
struct tTerminals final : nQVMSEL200::tTerminalCollector {
  void add(const nQVMSEL200::tTerminal* const& t, tStatus2&) override { items.push_back(t); }
  std::vector<const nQVMSEL200::tTerminal*> items;
};
}  // namespace

TEST(OutputDMAExpert, RecordsItsConfigurationAndGivesItsPrimitivesOnceApplied) {
  tStatus2 status;
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
  {
    nQVMRU220::tPrimitiveSettingsManager manager(*runtime);
    nQVLMSDX100::iOutputDMADataTransferExpert* expert = nQVLMSDX100::tDMAExpertFactory::createOutputExpert(status, 0);
    ASSERT_NE(expert, nullptr);
    auto& recorder = *nQVORB100::castTo<nQVLMSDX100::tOutputDMADataTransferExpert>(expert);
    nQVMRL100::tEnvironmentID notAManager;
    tStatus2 refused;
    expert->initialize(&notAManager, refused);
    EXPECT_EQ(refused.getCode(), -89000);
    expert->initialize(&manager, status);

    tControls before;
    expert->addCommitControlOperations(before, status);
    EXPECT_TRUE(before.items.empty());
    EXPECT_EQ(expert->getStreamPrimitiveID(status), nQVMRL100::kNoPrimitiveID);

    expert->setTransferThreshold(64, status);
    expert->setSampleAggregateSizeInBytes(4, status);
    expert->setUpdateRate(1000.0, status);
    expert->setBufferSize(1u << 20, status);
    expert->apply(status);
    expert->apply(status);
    ASSERT_EQ(status.getCode(), 0);
    const auto& steps = recorder.getSteps();
    ASSERT_EQ(steps.size(), 6u);
    const u32 order[] = {1, 5, 10, 11, 16, 16};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(steps[i].step, order[i]) << i;
    EXPECT_EQ(steps[0].value, 64u);
    EXPECT_EQ(steps[2].rate, 1000.0);
    EXPECT_EQ(steps[3].value, 1u << 20);

    const u32 stream = expert->getStreamPrimitiveID(status);
    const u32 ids[] = {stream, expert->getKernelStreamPrimitiveID(status), expert->getTransferPrimitiveID(status),
                       expert->getCoordinatorPrimitiveID(status)};
    for (u32 id : ids) EXPECT_TRUE(manager.holdsPrimitiveID(id));
    tControls commit, stop;
    expert->addCommitControlOperations(commit, status);
    expert->addStopControlOperations(stop, status);
    ASSERT_EQ(commit.items.size(), 4u);
    EXPECT_EQ(commit.items.front(), (nQVMRL100::tControlOperation{ids[3], 1}));  // the coordinator first
    EXPECT_EQ(stop.items.front(), (nQVMRL100::tControlOperation{stream, 3}));    // the stream first

    tTerminals terminals;
    u32 provided = 0;
    expert->getTerminals(terminals, provided, status);
    EXPECT_EQ(provided, 1u);
    ASSERT_EQ(terminals.items.size(), 1u);
    EXPECT_EQ(terminals.items[0]->getPrimitiveID(), stream);
    EXPECT_EQ(terminals.items[0]->getRawDataWidth(), 4u);
    EXPECT_EQ(terminals.items[0]->getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(terminals.items[0]->getStreamFlavor()->getKind(), nQVMSEL200::iStreamFlavor::kBufferOutput);

    expert->release(status);
    EXPECT_EQ(recorder.getReleaseCount(), 1u);
    delete expert;
    for (u32 id : ids) EXPECT_FALSE(manager.holdsPrimitiveID(id));
  }
  tStatus2 dropped;
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
}
