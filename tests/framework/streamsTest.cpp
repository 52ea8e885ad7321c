// The streaming library's stand-ins: the array writer, the records, the buffered input stream fed
// by the DMA tap and transfer coordinator, and the output-stream pipeline.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/mrl/iRuntime.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tClass.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/publishStreamRecords.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATapPrimitiveSupervisor.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSupervisor.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "framework/supervisors/frameworkSupervisors.h"
#include "framework/supervisors/tSupervisorBase.h"
#include "framework/vxsl/tArrayWriter2.h"
#include "tests/helpers/tFailingAllocation.h"

using nQVMDBG100::tStatus2;

namespace {
using tWriter = nQVVXSL100::tVirtualWriter2<nQVVXSL100::tArrayWriter2<u8>, u8>;

// Kind 1 gives the first environment and any other value the second. Both are function-local
// statics, so the returned references stay valid for the whole test run.
const nQVMRL100::tEnvironmentID& environment(u32 kind) {
  static tStatus2 s;
  static const nQVMRL100::tEnvironmentID user(1, 0, s), kernel(2, 0, s);
  return kind == 1 ? user : kernel;
}
}  // namespace

TEST(ArrayWriter, TakesWhatFitsAndWarnsOnce) {
  u8 out[6] = {};
  tWriter writer(out, 6);
  tStatus2 status;
  const u8 block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  writer.write(block, 2, status);
  EXPECT_EQ(writer.remaining(), 4u);
  // A block that does not fit is cut, not refused: after the first two bytes four places remain,
  // so 1, 2, 3, 4 are copied and the other six bytes are dropped with a warning.
  writer.write(block, 10, status);  // 4 of 10 fit
  EXPECT_EQ(status.getCode(), nQVVXSL100::kStatusWriterFull);
  // The reported file and line are fixed values that belong to the expected status. A block write
  // reports 166 and a single put reports 148, so they must not follow edits to the source.
  EXPECT_EQ(status.getLine(), 166);
  EXPECT_STREQ(status.getFile(), "includes/qvvxsl/tArrayWriter2");
  EXPECT_EQ(std::vector<u8>(out, out + 6), (std::vector<u8>{1, 2, 1, 2, 3, 4}));
  EXPECT_EQ(writer.put(9, status), 0u);  // the warning stops the writer
  EXPECT_EQ(writer.remaining(), 0u);

  u8 one[1] = {};
  tWriter small(one, 1);
  tStatus2 fresh;
  EXPECT_EQ(small.put(7, fresh), 1u);
  EXPECT_EQ(small.put(8, fresh), 0u);
  EXPECT_EQ(fresh.getLine(), 148);
  // With an error already in the status the write takes nothing, which is why the one free place
  // is still free afterwards.
  tStatus2 failed;
  failed.setCode(-1);
  tWriter none(one, 1);
  none.write(block, 1, failed);
  EXPECT_EQ(none.remaining(), 1u);
}

TEST(StreamRecords, CrossAsTheyWereSetAndNameTheirSupervisors) {
  tStatus2 status;
  nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator;
  coordinator.setRuntimePrimitiveID(9, status);
  coordinator.setTotalSampleAggregatesToTransfer(1000, status);
  coordinator.setDeviceGUID(nQVORB100::tGUID{1, 2, 3, {4}}, status);
  // Setting a field leaves it unaccepted until its own accept call is made, so both states are
  // checked around that call.
  EXPECT_FALSE(coordinator.isAccepted(coordinator.kTotalToTransfer));
  coordinator.acceptTotalSampleAggregatesToTransfer(status, 0);
  EXPECT_TRUE(coordinator.isAccepted(coordinator.kTotalToTransfer));
  // The clone comes back through a base interface and belongs to the caller. The test casts it to
  // the concrete record to compare fields and deletes it at the end of the comparison.
  auto* copy = nQVORB100::castTo<nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx>(coordinator.clone(status));
  ASSERT_NE(copy, nullptr);
  nQVORB100::tBufferObjectWriter writer;
  coordinator.writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx read;
  read.readExternal(reader, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(reader.remaining(), 0u);
  // The clone and the record read back from the wire go through the same checks, so a field
  // forgotten in either path fails here.
  for (const auto* c : {copy, &read}) {
    EXPECT_EQ(c->totalToTransfer, 1000u);
    EXPECT_EQ(c->deviceGUID, (nQVORB100::tGUID{1, 2, 3, {4}}));
    EXPECT_EQ(c->getRuntimePrimitiveID(status), 9u);
  }
  delete copy;

  nQVLMSDR100::tDMAConfigParamBlock block;
  block.set32BitAttribute(2, 2, status);
  block.setEnumeratedAttribute(0, 0, status);
  // Attribute 2 is set a second time, which replaces its value instead of adding an entry: three
  // set calls leave a count of two.
  block.set32BitAttribute(2, 4, status);
  EXPECT_EQ(block.getAttributeCount(), 2u);
  u8 truncated[] = {9, 0, 0, 0};  // nine attributes announced, none there
  nQVORB100::tBufferObjectReader shortReader(truncated, sizeof(truncated));
  block.readExternal(shortReader, status);
  EXPECT_EQ(status.getCode(), -50003);
  // The failed read leaves the block as it was. The two attributes set earlier are still there, so
  // the announced count of nine is not taken over before the data has been read.
  EXPECT_EQ(block.getAttributeCount(), 2u);

  // Each name a record is published under has to resolve to a registered class that reports the
  // very same name. The last five are written as literals, so renaming one of those classes means
  // changing this list too.
  for (const char* name :
       {nQVLMSRL100::tBufferInputStreamUserModeSettings::kSupervisorClass,
        nQVLMSRL100::tBufferInputStreamKernelModeSettings::kSupervisorClass,
        nQVLMSDR100::tDMATapPrimitiveSettings::kSupervisorClass,
        nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx::kSupervisorClass,
        nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamDispatcherPrimitiveSupervisorClassName(),
        nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamProxyPrimitiveSupervisorClassName(),
        "nQVTNR100::tDacBagSupervisor", "nQVTNR100::tBaseAODACSupervisor", "nQVTNR100::tBaseAOGroundRefSupervisor",
        "nQVTNR100::tBaseAISubsystemSupervisor", "nQVTNR100::tBaseAIInterruptTapSupervisor"}) {
    SCOPED_TRACE(name);
    const nQVORB100::tClass* c = nQVMRL110::findFrameworkSupervisor(name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->getName(), name);
  }
}

namespace {
// A runtime with a buffered input stream fed by a DMA tap through a transfer coordinator.
class DMAStream : public testing::Test {
 protected:
  // These are offsets, not IDs. id() adds them to a base of one hundred times a fresh runtime ID,
  // so if the runtime hands out 3, the user-mode stream is 305 and the coordinator 309.
  enum : u32 { kUser = 5, kKernel = 6, kTap = 7, kCoordinator = 9 };
  // One status runs through the whole setup and is checked once at the end. The records are linked
  // by ID, applied together, then reserved and committed before any control is sent.
  void SetUp() override {
    tStatus2 status;
    runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    base = runtime->newPrimitiveID(status) * 100;
    nQVLMSRL100::tBufferInputStreamUserModeSettings user;
    user.setRuntimePrimitiveID(id(kUser), status);
    user.setKernelPrimitiveID(id(kKernel), status);
    user.setSampleAggregateSizeInBytes(4, status);  // two channels of 2 bytes
    // Eight aggregates of 4 bytes make a main buffer of 32 bytes, as much as the coordinator's
    // total of eight aggregates, so a complete finite transfer fits without a read in between.
    user.setMainBufferSizeInSampleAggregates(8, status);
    nQVLMSRL100::tBufferInputStreamKernelModeSettings kernel;
    kernel.setRuntimePrimitiveID(id(kKernel), status);
    nQVLMSDR100::tDMATapPrimitiveSettings tap;
    tap.setRuntimePrimitiveID(id(kTap), status);
    nQVLMSDR100::tDMAConfigParamBlock block;
    block.set32BitAttribute(0, 1, status);
    block.set32BitAttribute(2, 2, status);
    tap.setDeviceGUID(nQVORB100::tGUID{7}, status);
    tap.setConfigParamBlock(block, status);
    nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator;
    coordinator.setRuntimePrimitiveID(id(kCoordinator), status);
    coordinator.setRuntimeDMATapPrimitiveID(id(kTap), status);
    coordinator.setRuntimeBufferStreamKernelModePrimitiveID(id(kKernel), status);
    coordinator.setSampleAggregateSizeInBytes(4, status);
    // Three aggregates are 12 bytes, deliberately fewer than the tests transfer, so that a
    // transfer has to pass through the page-locked buffer in more than one piece.
    coordinator.setPageLockedBufferSizeInSampleAggregates(3, status);
    coordinator.setTotalSampleAggregatesToTransfer(8, status);
    changes->add(user, user.getSupervisorClassName(), environment(1), status);
    changes->add(kernel, kernel.getSupervisorClassName(), environment(2), status);
    changes->add(tap, tap.getSupervisorClassName(), environment(2), status);
    changes->add(coordinator, coordinator.getSupervisorClassName(), environment(2), status);
    runtime->apply(*changes, status);
    runtime->reserve(status);
    runtime->commit(status);
    // Code 1 prepares and code 2 starts. Starting runs from the reader back to the tap, so the
    // place where bytes enter comes last and everything behind it is already running.
    for (u32 p : {kTap, kCoordinator, kUser}) control(p, 1, status);
    for (u32 p : {kUser, kCoordinator, kTap}) control(p, 2, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override {
    // A fresh status is used so that an error left by the test body cannot keep the change list
    // and the runtime from being destroyed.
    tStatus2 status;
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  }
  u32 id(u32 p) const { return base + p; }
  void control(u32 p, u32 code, tStatus2& status) { runtime->control({id(p), code}, nullptr, nullptr, status); }
  template <class T>
  T* supervisor(u32 p) {
    tStatus2 status;
    // The result is null when the supervisor does not implement T, so a test that names the wrong
    // primitive gets a null pointer rather than a wrongly typed one.
    return nQVORB100::castTo<T>(runtime->getPrimitiveSupervisor(id(p), status));
  }
  u32 read(u32 aggregates, std::vector<u8>& out, tStatus2& status) {
    // The buffer is refilled with zeros and sized for the full request, 4 bytes per aggregate.
    // After a short read its tail is therefore zeros, and callers compare only the part that was
    // delivered.
    out.assign(aggregates * 4, 0);
    tWriter writer(out.data(), static_cast<u32>(out.size()));
    auto* stream = supervisor<nQVMSRL100::iBufferInputStreamPrimitiveSupervisor>(kUser)->getStream(status);
    // The 3000 is the timeout in milliseconds. The return value is the number of aggregates
    // delivered, which can be less than asked for when the timeout runs out.
    return stream->read(0, aggregates, 0, 0, 3000, &writer, nullptr, status);
  }

  nQVPAL100::tVirtualClock clock;
  // The virtual clock is in use for the fixture's lifetime, so a timeout is counted instead of
  // waited for. It is declared after the clock it refers to and is thus destroyed before it.
  nQVPAL100::tScopedClock use{clock};
  nQVMRL110::iRuntime* runtime = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
  u32 base = 0;
};
}  // namespace

TEST_F(DMAStream, TransfersReachTheReaderInOrder) {
  tStatus2 status;
  auto* tap = supervisor<nQVLMSDR100::tDMATapPrimitiveSupervisor>(kTap);
  ASSERT_NE(tap, nullptr);
  std::vector<u8> bytes(20);
  for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i);
  tap->transfer(bytes.data(), 20, status);  // five aggregates, through a page-locked buffer of three
  std::vector<u8> out;
  EXPECT_EQ(read(2, out, status), 2u);
  EXPECT_EQ(out, std::vector<u8>(bytes.begin(), bytes.begin() + 8));
  EXPECT_EQ(status.getCode(), 0);
  // All requested aggregates were already buffered, so the read returned without waiting at all.
  EXPECT_EQ(clock.sleptNanoseconds(), 0u);

  // Asked for more than there is: the rest does not come within the timeout.
  EXPECT_EQ(read(4, out, status), 3u);
  EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
  // The full timeout was spent on the virtual clock: 3000 ms is 3,000,000,000 ns, which still fits
  // the unsigned 32-bit product.
  EXPECT_EQ(clock.sleptNanoseconds(), 3000u * 1000 * 1000);
  // The first read took bytes 0 to 7, so these 12 bytes are 8 to 19. The fourth aggregate's place
  // in the output is left out of the comparison.
  EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 12), std::vector<u8>(bytes.begin() + 8, bytes.end()));
}

// On the real clock a read that waits for its aggregates takes them once a transfer from another
// thread has delivered them.
TEST_F(DMAStream, AWaitingReadOnTheRealClockTakesWhatAnotherThreadTransfers) {
  // This overrides the fixture's virtual clock, because here the reader really has to wait while
  // another thread runs.
  nQVPAL100::tScopedClock real(nQVPAL100::realClock());
  tStatus2 status;
  auto* tap = supervisor<nQVLMSDR100::tDMATapPrimitiveSupervisor>(kTap);
  ASSERT_NE(tap, nullptr);
  std::vector<u8> bytes(16);
  for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i);
  std::thread producer([&] {
    // The delay gives the read time to begin waiting, and at 20 ms it stays far below the 3000 ms
    // timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The producer thread has its own status, since the reader is using the test's status at the
    // same time.
    tStatus2 own;
    tap->transfer(bytes.data(), 16, own);
    EXPECT_EQ(own.getCode(), 0);
  });
  std::vector<u8> out;
  EXPECT_EQ(read(4, out, status), 4u);
  // The thread captures the locals by reference, so it has to be joined before they go out of
  // scope.
  producer.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(out, bytes);
}

TEST_F(DMAStream, FiniteTransferRefusesMoreThanItsTotal) {
  tStatus2 status;
  auto* tap = supervisor<nQVLMSDR100::tDMATapPrimitiveSupervisor>(kTap);
  std::vector<u8> bytes(36, 1);
  tap->transfer(bytes.data(), 36, status);  // nine aggregates, eight asked for
  EXPECT_EQ(status.getCode(), nQVLMSDR100::kStatusOverTransfer);
  // Each refusal gets a new status, because one that already holds an error would hide the code of
  // the next check.
  tStatus2 odd;
  tap->transfer(bytes.data(), 3, odd);  // not whole transfer units
  EXPECT_EQ(odd.getCode(), -50003);
  tStatus2 stopped;
  control(kTap, 3, stopped);
  // Four bytes are a whole aggregate, so the refusal comes from the stopped state and not from the
  // size.
  tap->transfer(bytes.data(), 4, stopped);
  EXPECT_EQ(stopped.getCode(), -50150);
}

namespace {
// The stream a pipeline ends in: records what reaches it.
std::vector<std::pair<u32, i32>> gWritten;
class tLinkedStream final : public nQVMRL110::tSupervisorBase, public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(tLinkedStream)
  void applySettings(const nQVMRL100::iPrimitiveSettings*, tStatus2&) override {}
  void control(u32, nQVMRL100::tFixedSizeControlParameterBlock*, nQVMRL100::tFixedSizeControlParameterBlock*,
               tStatus2&) override {}
  const char* component() const override { return "test"; }
  // The data is read as 32-bit values and the tags as one signed number per value. Without tags -1
  // is recorded, which keeps an untagged write apart from the tags 21 and 22 used below.
  u32 write(u32 count, u32, const void* data, const void* tags, tStatus2&) override {
    for (u32 i = 0; i < count; ++i)
      gWritten.push_back({static_cast<const u32*>(data)[i], tags ? static_cast<const i32*>(tags)[i] : -1});
    return count;
  }
};
nQVORB100::tObject* createLinked(i32&) { return new tLinkedStream; }
void destroyLinked(nQVORB100::tObject* o, i32&) { delete o; }
}  // namespace

TEST(OutputStreamPipeline, ProxyWritesReachTheLinkedStreamThroughTheDispatcherOfItsName) {
  // This registers the class under the name given to the change list below, so the runtime can
  // create it. It is declared before the runtime is created and stays alive until after the
  // runtime is destroyed.
  nQVORB100::tClassImplementation linked(nQVPAL100::tString("tLinkedStream"), &createLinked, &destroyLinked,
                                         &tLinkedStream::___classID);
  gWritten.clear();
  tStatus2 status;
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
  auto* changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  const u32 stream = runtime->newPrimitiveID(status), dispatcherID = runtime->newPrimitiveID(status),
            proxyID = runtime->newPrimitiveID(status), secondID = runtime->newPrimitiveID(status);
  // The sink borrows this record type only to carry a primitive ID; the linked stream ignores its
  // settings.
  nQVLMSRL100::tUserKernelProxyPrimitiveSettings sink, dispatcher, proxy, second;
  sink.setRuntimePrimitiveID(stream, status);
  dispatcher.setRuntimePrimitiveID(dispatcherID, status);
  dispatcher.setRuntimeLinkedStreamPrimitiveID(stream, status);
  // The shared name is the only tie between proxy and dispatcher, as the proxy is given no ID to
  // follow. The dispatcher in turn finds its stream by primitive ID.
  dispatcher.setDispatcherName("pipeline", status);
  proxy.setRuntimePrimitiveID(proxyID, status);
  proxy.setDispatcherName("pipeline", status);
  changes->add(sink, "tLinkedStream", environment(2), status);
  changes->add(dispatcher, dispatcher.getOutputStreamDispatcherPrimitiveSupervisorClassName(), environment(2), status);
  changes->add(proxy, proxy.getOutputStreamProxyPrimitiveSupervisorClassName(), environment(1), status);
  runtime->apply(*changes, status);
  auto* out =
      nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(runtime->getPrimitiveSupervisor(proxyID, status));
  ASSERT_NE(out, nullptr);
  const u32 values[] = {5, 6};
  const i32 tags[] = {21, 22};
  // After apply the proxy already hands out a stream, but the name resolves only once the
  // dispatcher is committed. A separate status keeps this expected error away from the reserve and
  // commit that follow.
  tStatus2 early;
  out->getStream(early)->write(2, 0, values, tags, early);
  EXPECT_EQ(early.getCode(), -50004);  // no committed dispatcher of that name yet
  runtime->reserve(status);
  runtime->commit(status);
  EXPECT_EQ(out->getStream(status)->write(2, 0, values, tags, status), 2u);
  // Exactly two entries also show that the early write left nothing behind to be delivered later.
  EXPECT_EQ(gWritten, (std::vector<std::pair<u32, i32>>{{5, 21}, {6, 22}}));

  // A second dispatcher of the same name is refused at commit.
  changes->clear(status);
  second.setRuntimePrimitiveID(secondID, status);
  second.setRuntimeLinkedStreamPrimitiveID(stream, status);
  second.setDispatcherName("pipeline", status);
  changes->add(second, second.getOutputStreamDispatcherPrimitiveSupervisorClassName(), environment(2), status);
  runtime->apply(*changes, status);
  runtime->reserve(status);
  runtime->commit(status);
  EXPECT_EQ(status.getCode(), -50003);
  nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
}

namespace {
// A manager that keeps the supervisor class of each record handed to it.
class tRecordingManager final : public nQVMRU220::iPrimitiveSettingsManager {
 public:
  u32 allocatePrimitiveID(tStatus2&) override { return 1; }
  void freePrimitiveID(u32, tStatus2&) override {}
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings&, const nQVPAL100::tString& supervisor,
                            const nQVMRL100::tEnvironmentID&, tStatus2& status) override {
    // Recording only under a status that is not fatal lets the test tell a refused record from a
    // published one.
    if (status.isNotFatal()) added.emplace_back(supervisor.view());
  }
  void removePrimitiveSettings(const u32&, const nQVMRL100::tEnvironmentID&, tStatus2&) override {}
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings&, const nQVMRL100::tEnvironmentID&, u32,
                               tStatus2&) override {}
  void sendControl(const nQVMRL100::tControlOperation&, nQVMRL100::tFixedSizeControlParameterBlock*,
                   nQVMRL100::tFixedSizeControlParameterBlock*, tStatus2&) override {}
  std::vector<std::string> added;
};
}  // namespace

// A record is published under its supervisor's class or not at all: a copy of the class name that
// cannot get memory is -50352.
TEST(StreamRecords, AreNeverPublishedUnderAnEmptyName) {
  nQVLMSDR100::tDMATapPrimitiveSettings tap;
  nQVLMSRL100::tBufferInputStreamKernelModeSettings kernel;
  tRecordingManager manager;
  tStatus2 status;
  nQVPAL100::memFailAfter(1);
  // Memory fails on the first allocation, and neither record may get through: the second is not
  // published once the first has failed.
  nQVLMSDX100::publishStreamRecords(manager, {{tap, environment(2)}, {kernel, environment(2)}}, false, 0, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_TRUE(manager.added.empty());
  tStatus2 clean;
  // The same call with memory available publishes both, in the order given, which shows that the
  // empty list above was due to the fault.
  nQVLMSDX100::publishStreamRecords(manager, {{tap, environment(2)}, {kernel, environment(2)}}, false, 0, clean);
  EXPECT_EQ(clean.getCode(), 0);
  EXPECT_EQ(manager.added, (std::vector<std::string>{tap.getSupervisorClassName(), kernel.getSupervisorClassName()}));
}

// Each allocation of bringing a DMA tap to prepared failing in turn: -50352, never a tap that lost
// its configuration and refuses the prepare as out of state.
TEST(DMATap, AConfigurationCopyThatFailsIsReportedAsMemoryFull) {
  bool hit = true;
  // Round n makes the nth allocation fail, and the loop ends with the first round in which no
  // failure was hit. If the guarded steps made 12 allocations, round 13 would be the last.
  for (u64 n = 1; hit; ++n) {
    SCOPED_TRACE(n);
    tStatus2 status;
    nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    nQVMRL100::iRuntimeSpecificationChangeList* changes =
        nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    const u32 tapID = runtime->newPrimitiveID(status);
    nQVLMSDR100::tDMATapPrimitiveSettings tap;
    tap.setRuntimePrimitiveID(tapID, status);
    nQVLMSDR100::tDMAConfigParamBlock block;
    block.set32BitAttribute(0, 1, status);
    block.set32BitAttribute(2, 2, status);
    tap.setDeviceGUID(nQVORB100::tGUID{7}, status);
    tap.setConfigParamBlock(block, status);
    changes->add(tap, tap.getSupervisorClassName(), environment(2), status);
    // Setup has to succeed before the fault is armed, so that the count covers only apply,
    // reserve, commit and prepare.
    ASSERT_EQ(status.getCode(), 0);
    nTestSupport::tFailingAllocation failing(n);
    runtime->apply(*changes, status);
    runtime->reserve(status);
    runtime->commit(status);
    runtime->control({tapID, 1}, nullptr, nullptr, status);
    // The fault ends before the checks and the cleanup, so their own allocations can neither fail
    // nor be counted.
    hit = failing.end();
    if (status.isFatal()) {
      EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    }
    // Cleanup runs on its own status, because the round's status is expected to be fatal in most
    // rounds and would stand in the way of the destroy calls.
    tStatus2 own;
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, own);
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, own);
  }
}

// A supervisor's error names the supervisor's own check, not the raise helper of the base.
TEST_F(DMAStream, ASupervisorErrorCarriesTheLineOfItsCheck) {
  tStatus2 status;
  control(kTap, 3, status);  // stopped
  auto* tap = supervisor<nQVLMSDR100::tDMATapPrimitiveSupervisor>(kTap);
  ASSERT_NE(tap, nullptr);
  const u8 bytes[4] = {};
  tap->transfer(bytes, sizeof bytes, status);
  EXPECT_EQ(status.getCode(), nQVMRL110::kStatusSupervisorState);
  // Both refusals carry the same code, so only file and line can show which check raised them.
  const std::string transfer = std::string(status.getFile()) + ":" + std::to_string(status.getLine());
  tStatus2 start;
  control(kTap, 4, start);  // released: no longer prepared
  control(kTap, 2, start);
  EXPECT_EQ(start.getCode(), nQVMRL110::kStatusSupervisorState);
  const std::string started = std::string(start.getFile()) + ":" + std::to_string(start.getLine());
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // location begins with the tap's own source file.
  EXPECT_EQ(transfer.rfind("framework/streams/tDMATapPrimitiveSupervisor.cpp:", 0), 0u) << transfer;
  EXPECT_EQ(started.rfind("framework/streams/tDMATapPrimitiveSupervisor.cpp:", 0), 0u) << started;
  // Two different lines prove that each check reports its own place; a shared raise helper would
  // give the same one twice.
  EXPECT_NE(transfer, started);
}

