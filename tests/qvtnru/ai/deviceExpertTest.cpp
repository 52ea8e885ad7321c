// The AI device expert created by name: its initialization on catalogue boards, the steps that
// stop it, and the destruction of a partly built expert.
#include <gtest/gtest.h>

#include "framework/routing/tPrimitiveSettingsManager.h"
#include "kRegisteredClassNames.h"
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/qvtnru/ai/deviceExpertTask.h"

using namespace nAITest;

namespace {
// What one primitive settings manager should look like after initialize. In the tables below,
// environment 1 goes with the user-mode entries and 2 with the kernel ones.
struct tManagerRecord {
  const char* instance;  // null: a buffer stream, without identifier
  u32 environment;
  const char* supervisor;
};

// A template because the managers hold different settings types. It checks a state between two
// steps: an ID has been allocated, but the settings are not registered with the runtime yet.
template <class M>
void expectManager(M& manager, const tManagerRecord& r, const nQVORB100::tGUID& device) {
  // Streams have no instance name, so their supervisor class labels the failure instead.
  SCOPED_TRACE(r.instance ? r.instance : r.supervisor);
  // 0xFFFFFFFF is the value of a manager that has not been given an ID, as the test of the
  // unregistered retriever confirms.
  EXPECT_NE(manager.getPrimitiveID(), 0xFFFFFFFFu);
  EXPECT_EQ(manager.getEnvironment().getEnvironment(), r.environment);
  EXPECT_EQ(manager.getEnvironment().getValue(), 0u);
  EXPECT_STREQ(manager.getSupervisorClassName().c_str(), r.supervisor);
  EXPECT_FALSE(manager.isRegistered());
  // Decided at compile time: settings without an identifier member, as for the buffer streams,
  // skip the comparison, which would not compile for them.
  if constexpr (requires { manager.getSettings().identifier; }) {
    tStatus2 s;
    EXPECT_TRUE(manager.getSettings().identifier == nQVMRL100::tGeneralIdentifier(device, r.instance, 0, s));
  }
}

// An owner that manages primitive settings (through the task's manager) but is no channel facade.
class tSettingsOnlyOwner final : public nQVMRU220::iPrimitiveSettingsManager {
 public:
  // Keeps a reference only, so the wrapped manager must outlive this owner.
  explicit tSettingsOnlyOwner(nQVMRU220::iPrimitiveSettingsManager& to) : to_(to) {}
  u32 allocatePrimitiveID(tStatus2& s) override { return to_.allocatePrimitiveID(s); }
  void freePrimitiveID(u32 id, tStatus2& s) override { to_.freePrimitiveID(id, s); }
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVPAL100::tString& n,
                            const nQVMRL100::tEnvironmentID& e, tStatus2& s) override {
    to_.addPrimitiveSettings(r, n, e, s);
  }
  void removePrimitiveSettings(const u32& id, const nQVMRL100::tEnvironmentID& e, tStatus2& s) override {
    to_.removePrimitiveSettings(id, e, s);
  }
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVMRL100::tEnvironmentID& e, u32 c,
                               tStatus2& s) override {
    to_.changePrimitiveSettings(r, e, c, s);
  }
  void sendControl(const nQVMRL100::tControlOperation& o, nQVMRL100::tFixedSizeControlParameterBlock* i,
                   nQVMRL100::tFixedSizeControlParameterBlock* out, tStatus2& s) override {
    to_.sendControl(o, i, out, s);
  }

 private:
  nQVMRU220::iPrimitiveSettingsManager& to_;
};

// Looks the index up by name so that tests do not depend on the table's order. An unknown name
// records a failure and returns 0, which is then merely a placeholder in a test that has already
// failed.
u32 registeredIndex(const char* name) {
  for (u32 i = 0; i < nQVTNR100::kRegisteredClassCount; ++i)
    if (std::strcmp(nQVTNR100::kRegisteredClassNames[i].name, name) == 0) return i;
  ADD_FAILURE() << name;
  return 0;
}
}  // namespace

TEST(AIDeviceExpert, InitializesByNameWithElevenManagersTheTimingExpertAndTheBoardDefaults) {
  struct tCase {
    const char* model;
    u32 fifoBytes;
    u64 fifoSamples;
  };
  // The two figures are linked at two bytes per sample: 1024 bytes give 512 samples and 8192 give
  // 4096.
  for (const tCase& c : {tCase{"PCI-7566T", 1024, 512}, tCase{"PCI-7432T", 1024, 512}, tCase{"BenchPod-7525", 8192, 4096}}) {
    SCOPED_TRACE(c.model);
    tDeviceTask t(c.model);
    t.initialize();
    // ASSERT rather than EXPECT, because the checks below dereference what a failed initialize
    // might not have created.
    ASSERT_EQ(t.status.getCode(), 0);
    nQVTNX100::tAIDeviceExpert& e = t.e();
    EXPECT_EQ(e.getBoardDescriptor(), t.board);
    EXPECT_EQ(tSeam::fifoBytes(e), c.fifoBytes);
    EXPECT_EQ(tSeam::device(e), kDevice);
    EXPECT_EQ(text(tSeam::identifier(e)), "Dev1");
    // Default and current value are checked separately, to show that the board's FIFO size reaches
    // both.
    EXPECT_EQ(tSeam::attr8970(e).getDefaultValue(), c.fifoSamples);
    EXPECT_EQ(tSeam::attr8970(e).getCurrentValue(), c.fifoSamples);
    EXPECT_EQ(tSeam::attr8754(e).getDefaultValue(), 12524);
    EXPECT_EQ(tSeam::attr8880(e).getDefaultValue(), 0.001);
    tStatus2 lookup;
    EXPECT_EQ(e.getAttribute(8970, lookup), &tSeam::attr8970(e));
    EXPECT_EQ(e.getAttribute(10726, lookup), nullptr);  // the capability clause is skipped
    // The overload with the extra argument finds nothing, even for an ID that the plain lookup has
    // just resolved.
    EXPECT_EQ(e.getAttribute(8970, 0, lookup), nullptr);

    // Expected supervisor names come from the board's own table, so the check follows the board;
    // the two stream supervisors are fixed names.
    const char* const* classes = t.board->ai->supervisorClasses;
    using namespace nQVTNR100;
    expectManager(tSeam::subsystem(e), {"AISubsystem", 2, classes[kAISubsystemSupervisor]}, kDevice);
    expectManager(tSeam::fifo(e), {"AIDeviceFIFO", 2, classes[kAIDeviceFIFOSupervisor]}, kDevice);
    expectManager(tSeam::tap(e, tSeam::kKernelTap), {"AIImmediateTap", 2, classes[kAIImmediateTapSupervisor]}, kDevice);
    expectManager(tSeam::tap(e, tSeam::kKernelDMATap), {"AIImmediateDMATap", 2, classes[kAIImmediateDMATapSupervisor]},
                  kDevice);
    expectManager(tSeam::wait(e), {"AIWFNSCPrimitive", 2, classes[kAIWFNSCSupervisor]}, kDevice);
    // The user taps share their supervisor classes with the kernel taps and differ in instance
    // name and environment.
    expectManager(tSeam::tap(e, tSeam::kUserTap), {"AIImmediateTapUser", 1, classes[kAIImmediateTapSupervisor]}, kDevice);
    expectManager(tSeam::tap(e, tSeam::kUserDMATap), {"AIImmediateDMATapUser", 1, classes[kAIImmediateDMATapSupervisor]},
                  kDevice);
    expectManager(tSeam::interruptTap(e), {"AIInterruptTap", 2, classes[kAIInterruptTapSupervisor]}, kDevice);
    expectManager(tSeam::dmaTap(e), {"AIDMATap", 2, classes[kAIDMATapSupervisor]}, kDevice);
    expectManager(tSeam::userStream(e), {nullptr, 1, "nQVLMSRL100::tBufferInputStreamUserModeSupervisor"}, kDevice);
    expectManager(tSeam::kernelStream(e), {nullptr, 2, "nQVLMSRL100::tBufferInputStreamKernelModeSupervisor"}, kDevice);

    tFixtureTimingExpert* timing = t.timingExpert();
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->initialized, 1u);
    // The cast converts the manager to its tObject base, the type in which the fixture stored the
    // owner.
    EXPECT_EQ(timing->owner, static_cast<nQVORB100::tObject*>(&t.task.manager));
    EXPECT_EQ(timing->storage, t.device.get());
    EXPECT_EQ(timing->utilities, tSeam::terminalUtilities(e));
    EXPECT_EQ(timing->device, kDevice);
    EXPECT_EQ(timing->board, t.board);
    EXPECT_NE(tSeam::digitizer(e), nullptr);
    EXPECT_NE(tSeam::retriever(e), nullptr);
    EXPECT_NE(tSeam::dma(e), nullptr);
    EXPECT_NE(tSeam::inputFlavor(e), nullptr);
    EXPECT_NE(tSeam::bufferFlavor(e), nullptr);
    EXPECT_EQ(tSeam::deviceFlag(e), 0u);
  }
}

TEST(AIDeviceExpert, TheDeviceFlagReachesTheTapRecords) {
  // Both values are tried, so a record that merely kept a constant would fail one of the rounds.
  for (u32 flag : {0u, 1u}) {
    tDeviceTask t("PCI-7566T", flag);
    t.initialize();
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(tSeam::deviceFlag(t.e()), flag);
    // The four immediate taps carry the flag in value24, whereas the DMA tap's record carries it
    // in value9.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(tSeam::tap(t.e(), i).getSettings().value24, flag) << i;
    EXPECT_EQ(tSeam::dmaTap(t.e()).getSettings().value9, flag);
  }
}

TEST(AIDeviceExpert, WithoutTheDeviceFlagInTheStoreInitializeFails) {
  // A device that bring-up did not write the flag for: a storage whose every property read fails.
  // It outlives the expert, which releases its reference when it goes.
  nTestSupport::tFakeStoreObject storage(static_cast<nPRD::HRESULT>(0x80040309), 0);
  tDeviceTask t("PCI-7566T");
  // Calls the expert directly, since the task's own initialize would pass the stored device, which
  // does have the flag.
  t.expert->initialize(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), t.status);
  EXPECT_EQ(t.status.getCode(), -50401);
  EXPECT_EQ(storage.refs, 1u);  // the expert's own reference; released with the expert
  // Still null, so the failure ended initialization before the terminal utilities were obtained.
  EXPECT_EQ(tSeam::terminalUtilities(t.e()), nullptr);
  // Destroyed by hand so that the reference count can be read while storage is still alive.
  t.destroy();
  EXPECT_EQ(storage.refs, 0u);
}

TEST(AIDeviceExpert, AnUnregisteredRetrieverStopsWithTheBrokersError) {
  tDeviceTask t("PCI-7566T");
  const u32 index = registeredIndex("nQVTNX100::tDummyAICalibrationDataRetriever");
  // The registry is shared by the whole test program. The class is put back right after
  // initialize, before any check, so that later tests find it again.
  nQVTNR100::withdrawClassAt(index);
  t.initialize();
  nQVTNR100::registerClassAt(index);
  i32 brokerCode = 0;
  // Looking up a name that does not exist yields the broker's code for an unknown class, which
  // spares the test a hard-coded number.
  nQVORB100::tClass::forName("nQVTNX100::noSuchRetriever", brokerCode);
  EXPECT_EQ(t.status.getCode(), brokerCode);
  EXPECT_LT(brokerCode, 0);
  // Nothing that follows the retriever may have happened: no digitizer, no timing expert and no ID
  // for the subsystem's manager.
  EXPECT_EQ(tSeam::retriever(t.e()), nullptr);
  EXPECT_EQ(tSeam::digitizer(t.e()), nullptr);
  EXPECT_EQ(tSeam::timing(t.e()), nullptr);
  EXPECT_EQ(tSeam::subsystem(t.e()).getPrimitiveID(), 0xFFFFFFFFu);
}

TEST(AIDeviceExpert, AnOwnerThatIsNoChannelFacadeKeepsTheDigitizerAndGetsNoTimingExpert) {
  tDeviceTask t("PCI-7566T");
  // Declared after the task, so it would be destroyed first; the explicit destroy at the end
  // removes the expert while its owner still exists.
  tSettingsOnlyOwner owner(t.task.manager);
  t.initialize(&owner);
  EXPECT_EQ(t.status.getCode(), nQVORB100::kStatusWrongClass);
  // The digitizer is created before the owner's class matters, so it survives the error, while the
  // timing expert is never made.
  EXPECT_NE(tSeam::digitizer(t.e()), nullptr);
  EXPECT_EQ(tSeam::timing(t.e()), nullptr);
  EXPECT_EQ(t.timingExpert(), nullptr);
  t.destroy();
}

TEST(AIDeviceExpert, ABoardWithoutCapabilityRowIsUnknownNotACallThroughNull) {
  tDeviceTask t("PCI-7566T");
  t.initialize();
  ASSERT_EQ(t.status.getCode(), 0);
  tFixtureBoard fixture("PCI-7566T");
  // A descriptor like the real board's except for a product ID that the capability lookup does not
  // find.
  fixture.board.productID = 0xFFFF0001;
  // A fresh status, so the code checked can come from applyCapabilities alone.
  tStatus2 status;
  tSeam::applyCapabilities(t.e(), &fixture.board, status);
  EXPECT_EQ(status.getCode(), nQVTNR100::kProductNotInCatalogue);
}

TEST(AIDeviceExpert, TheLibrarysOwnTimingExpertCompletesInitialize) {
  tDeviceTask t("PCI-7566T", 0, false);
  t.initialize();
  EXPECT_EQ(t.status.getCode(), 0);
  EXPECT_NE(tSeam::digitizer(t.e()), nullptr);
  // Checked with castTo instead of timingExpert(), which would return null for the library's
  // class.
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tAIConversionLevelTimingExpert>(tSeam::timing(t.e())), nullptr);
  EXPECT_NE(tSeam::dma(t.e()), nullptr);
}

TEST(AIDeviceExpert, AnExpertWhoseInitializeFailedEarlyIsDestroyedWithWhatItHas) {
  nTestSupport::tFakeStoreObject storage(0, 0x2890);
  {
    // The inner scope ends this task before the second one is built, because both use the same
    // device identity.
    tDeviceTask t("PCI-7566T");
    // The attribute map's table is the first allocation of initialize.
    nQVPAL100::memFailAfter(1);
    t.expert->initialize(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), t.status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(t.status.getCode(), nQVPAL100::kStatusMemoryFull);
    // The expert failed before keeping the storage, so the reference passed in is gone once the
    // call returns, and no property has been asked for.
    EXPECT_EQ(storage.refs, 0u);
    EXPECT_TRUE(storage.asked.empty());
  }
  // An error on entry does nothing but release the reference passed in.
  tDeviceTask t("PCI-7566T");
  // The preset error has to come back unchanged: initialize may neither clear it nor replace it.
  t.status.setCode(-1);
  t.expert->initialize(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), t.status);
  EXPECT_EQ(storage.refs, 0u);
  EXPECT_EQ(t.status.getCode(), -1);
}

TEST(AIDeviceExpert, EveryAllocationFailureOfInitializeIsReportedAndCleanedUp) {
  u32 failures = 0;
  // Round n lets the n-th allocation fail on a fresh task, armed after construction so that the
  // setup is unaffected. If initialize made 30 allocations, rounds 1 to 30 would fail and round 31
  // would succeed and end the loop.
  for (u64 n = 1; n < 400; ++n) {
    tDeviceTask t("PCI-7566T");
    nQVPAL100::memFailAfter(n);
    t.initialize();
    // Disarmed before the task is destroyed, so the teardown of the partly built expert runs with
    // working allocation.
    nQVPAL100::memClearFault();
    if (t.status.getCode() == 0) break;
    EXPECT_EQ(t.status.getCode(), nQVPAL100::kStatusMemoryFull) << n;
    ++failures;
  }
  // Guards against an empty pass: had the fault never struck, the first round would have succeeded
  // and left failures at 0.
  EXPECT_GT(failures, 10u);
}

TEST(AIDeviceExpert, TheClassesAreRegisteredAndTheCapsProviderIsAbstract) {
  tDeviceTask t("PCI-7566T");
  EXPECT_STREQ(t.object->getClass()->getName(), "nQVTNX100::tTNAIDeviceExpert");
  // The registry's casts must reach the concrete class as well as the interfaces, so each is tried
  // from the same tObject pointer.
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tTNAIDeviceExpert>(t.object), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::iCapsProvider>(t.object), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVMEL200::iDeviceExpert>(t.object), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVMSEL200::iTerminalProviderExpert>(t.object), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVMEL200::iControlProviderExpert>(t.object), nullptr);
  // The task was not initialized, so the expert has no board yet.
  EXPECT_EQ(t.e().getBoardDescriptor(), nullptr);
  i32 code = 0;
  const nQVORB100::tClass* base = nQVORB100::tClass::forName("nQVTNX100::tAIDeviceExpert", code);
  ASSERT_NE(base, nullptr);
  // The base class can be created by itself, and casting that object to the derived class has to
  // give null.
  nQVORB100::tObject* plain = base->newInstance(code);
  EXPECT_STREQ(plain->getClass()->getName(), "nQVTNX100::tAIDeviceExpert");
  EXPECT_EQ(nQVORB100::castTo<nQVTNX100::tTNAIDeviceExpert>(plain), nullptr);
  // Returned through the class that created it, the same pairing that the task's destroy relies
  // on.
  base->deleteInstance(plain, code);
  const nQVORB100::tClass* caps = nQVORB100::tClass::forName("nQVTNX100::iCapsProvider", code);
  ASSERT_NE(caps, nullptr);
  // An abstract class can be found by name but refuses to create an instance, giving null together
  // with its own status code.
  EXPECT_EQ(caps->newInstance(code), nullptr);
  EXPECT_EQ(code, nQVORB100::kStatusAbstractClass);
}
