// The task's primitive-settings manager over a runtime: IDs from the runtime, records that reach
// the runtime as copies through change lists, changes with their flag, controls.
#include "framework/routing/tPrimitiveSettingsManager.h"

#include <gtest/gtest.h>

#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/tAttribute.h"
#include "framework/routing/routingStatus.h"
#include "tests/helpers/recordingPrimitive.h"

using nQVMDBG100::tStatus2;
using nTestSupport::primitiveLog;
using nTestSupport::recordingPrimitive;
using tLog = std::vector<std::string>;

namespace {
// The value field lets a test tell the runtime's copy from the caller's record: whichever number
// the primitive received shows when the copy was taken.
class tValueSettings final : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_INTERFACE(tValueSettings)
  nQVORB100::iCloneable* clone(tStatus2& status) const override {
    // Under a fatal status there is no copy and the result is null; otherwise the copy constructor
    // carries value and the base's data into a new heap object that this class keeps no pointer
    // to.
    return status.isFatal() ? nullptr : new tValueSettings(*this);
  }
  u32 value = 0;
};

// Members initialise in declaration order, and that order matters: status_ must exist before
// runtime_ and kernel_ take it, and runtime_ before manager_ binds to it.
class PrimitiveSettingsManager : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(runtime_, nullptr); }
  void TearDown() override {
    // A test may end with an allocation fault still armed, so it is cleared before the runtime is
    // destroyed and cannot reach the teardown or the next test.
    nQVPAL100::memClearFault();
    // A fresh status is used because a test may leave an error in status_.
    tStatus2 s;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, s);
  }
  // This string has to match supervisor_, the name under which the tests add their settings.
  nTestSupport::tRecordingPrimitiveClass supervisorClass_{"tRecordingPrimitive"};
  const nQVPAL100::tString supervisor_{"tRecordingPrimitive"};
  tStatus2 status_;
  nQVMRL110::iRuntime* runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status_);
  nQVMRU220::tPrimitiveSettingsManager manager_{*runtime_};
  const nQVMRL100::tEnvironmentID kernel_{2, 0, status_};
};
}  // namespace

TEST_F(PrimitiveSettingsManager, CarriesARecordThroughTheRuntimeUnderEitherName) {
  nQVMRU220::iPrimitiveSettingsManager& m = manager_;
  // newHandle and allocatePrimitiveID must not hand out the same ID, and both results are held by
  // the manager until given back.
  const u32 id = m.newHandle(status_);
  const u32 other = m.allocatePrimitiveID(status_);
  EXPECT_NE(id, other);
  EXPECT_NE(id, nQVMRL100::kNoPrimitiveID);
  EXPECT_TRUE(manager_.holdsPrimitiveID(id));

  tValueSettings record;
  record.setRuntimePrimitiveID(id, status_);
  record.value = 5;
  m.addSettings(record, supervisor_, kernel_, status_);
  record.value = 6;  // the runtime holds its own copy
  ASSERT_NE(recordingPrimitive(*runtime_, id), nullptr);
  // The caller's record already says 6, so reading 5 proves that the copy was taken during
  // addSettings.
  EXPECT_EQ(recordingPrimitive(*runtime_, id)->received<tValueSettings>()->value, 5u);

  // Both names for a change pass their flag on, logged as "change 3" and "change 0", and the
  // primitive then sees the record's current value, 6.
  m.updateSettings(record, kernel_, 3, status_);
  m.changePrimitiveSettings(record, kernel_, 0, status_);
  EXPECT_EQ(recordingPrimitive(*runtime_, id)->received<tValueSettings>()->value, 6u);
  u8 bytes[4] = {9, 0, 0, 0};
  nQVMRL100::tFixedSizeControlParameterBlock block(bytes, sizeof bytes);
  // Published, not yet committed: held (with a copy of its block) until the commit control.
  m.sendControl({id, 12}, &block, nullptr, status_);
  // The block was sent with 9 in its first byte; the log must still show "control 12 9" later, so
  // the held control cannot refer to this buffer.
  bytes[0] = 7;
  // The three entries are the add and the two changes; control 12 is not among them yet.
  EXPECT_EQ(primitiveLog().entries.size(), 3u);
  // Control 1 is the commit: it reaches the primitive first, and the held control 12 follows it.
  m.sendControl({id, 1}, nullptr, nullptr, status_);

  // Removing the settings finishes the primitive in the runtime; the ID is given back separately
  // through releaseHandle.
  m.removeSettings(id, kernel_, status_);
  EXPECT_EQ(recordingPrimitive(*runtime_, id), nullptr);
  m.releaseHandle(id, status_);
  m.freePrimitiveID(12345, status_);  // not held: ignored
  EXPECT_FALSE(manager_.holdsPrimitiveID(id));
  EXPECT_TRUE(manager_.holdsPrimitiveID(other));
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "change 3", "change 0", "control 1", "control 12 9", "finish"}));
}

TEST_F(PrimitiveSettingsManager, HoldsControlsUntilTheCommitAndTracksTheControlState) {
  const u32 early = manager_.allocatePrimitiveID(status_);
  const u32 late = manager_.allocatePrimitiveID(status_);
  for (const u32 id : {early, late}) {
    tValueSettings record;
    record.setRuntimePrimitiveID(id, status_);
    manager_.addPrimitiveSettings(record, supervisor_, kernel_, status_);
  }
  const nQVMEL200::tAttribute<f64> attribute(4932);
  EXPECT_EQ(manager_.getControlState(status_), 0u);
  EXPECT_FALSE(manager_.areValuesFrozen(attribute, status_));

  // An answer cannot wait: a control with an output block is refused before the commit.
  u8 answer[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock out(answer, sizeof answer);
  // The expected refusal goes into its own status, so that status_ stays at 0 for the calls that
  // follow.
  tStatus2 refused;
  manager_.sendControl({late, 262}, nullptr, &out, refused);
  EXPECT_EQ(refused.getCode(), nQVMRU220::kStatusControlNotDeliverable);

  // Two held controls are needed to show order: after the commit they must arrive as 257, then
  // 258.
  manager_.sendControl({late, 257}, nullptr, nullptr, status_);
  manager_.sendControl({late, 258}, nullptr, nullptr, status_);
  // Allocated here, settings not yet handed over: held as well, and dropped with its ID.
  const u32 unpublished = manager_.allocatePrimitiveID(status_);
  manager_.sendControl({unpublished, 257}, nullptr, nullptr, status_);
  manager_.freePrimitiveID(unpublished, status_);
  // A commit counts for its own primitive only: early is released here, while the controls held
  // for late stay back until late gets its own control 1.
  manager_.sendControl({early, 1}, nullptr, nullptr, status_);
  EXPECT_EQ(manager_.getControlState(status_), 1u);
  EXPECT_TRUE(manager_.areValuesFrozen(attribute, status_));
  manager_.sendControl({early, 262}, nullptr, &out, status_);  // committed: sent at once
  manager_.sendControl({late, 1}, nullptr, nullptr, status_);
  // With late committed, this 257 is delivered directly and becomes the last log entry, behind the
  // two that were held.
  manager_.sendControl({late, 257}, nullptr, nullptr, status_);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "add", "control 1", "control 262", "control 1", "control 257",
                                          "control 258", "control 257"}));

  // The override makes the reported state 0 although both primitives have been committed.
  manager_.forceControlStateOff(true);
  EXPECT_EQ(manager_.getControlState(status_), 0u);
  manager_.forceControlStateOff(false);
  // With the override lifted, the state reads 0 once control 4 has gone to late, even though early
  // was sent no such control.
  manager_.sendControl({late, 4}, nullptr, nullptr, status_);
  EXPECT_EQ(manager_.getControlState(status_), 0u);
  tStatus2 failed;
  failed.setCode(-7);
  EXPECT_EQ(manager_.getControlState(failed), 0u);
}

TEST_F(PrimitiveSettingsManager, AnswersItsKindAndTheDeviceIdentifier) {
  nQVMRU220::iPrimitiveSettingsManager& m = manager_;
  EXPECT_EQ(m.getManagerKind(status_), 0u);
  manager_.setManagerKind(1);
  EXPECT_EQ(m.getManagerKind(status_), 1u);

  // The text put in beforehand shows that getDeviceName empties its output when no device has been
  // set, rather than leaving it alone.
  nQVPAL100::tWString name(u"stale");
  m.getDeviceName(name, status_);
  EXPECT_TRUE(name.empty());
  const nQVORB100::tGUID device{0x5AB1E0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev7"), {}, status_);
  manager_.setDevice(device);
  m.getDeviceName(name, status_);
  // The configuration is reached through static calls and is not owned by the fixture, so the
  // entry is taken out before the checks; name already holds the result.
  nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_TRUE(name == nQVPAL100::tWString(u"Dev7"));
}

TEST_F(PrimitiveSettingsManager, NoIDUnderAnErrorOrWhenItCannotBeKept) {
  tStatus2 failed;
  failed.setCode(-7);
  EXPECT_EQ(manager_.allocatePrimitiveID(failed), nQVMRL100::kNoPrimitiveID);
  EXPECT_EQ(failed.getCode(), -7);

  // When memory runs out the caller must get kNoPrimitiveID and an error, not an ID that the
  // manager failed to record.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(manager_.allocatePrimitiveID(status_), nQVMRL100::kNoPrimitiveID);
  EXPECT_EQ(status_.getCode(), nQVPAL100::kStatusMemoryFull);

  // A record without an ID is refused by the runtime; a change for one never added is not found.
  tStatus2 status;
  tValueSettings record;
  manager_.addPrimitiveSettings(record, supervisor_, kernel_, status);
  EXPECT_EQ(status.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
  // The clear is required: under the error left by the refused add, allocatePrimitiveID would
  // return kNoPrimitiveID and the next case would test the wrong thing.
  status.clear();
  record.setRuntimePrimitiveID(manager_.allocatePrimitiveID(status), status);
  // The ID is valid and held here, but no settings were added under it, so the change has nothing
  // to act on.
  manager_.changePrimitiveSettings(record, kernel_, 1, status);
  EXPECT_EQ(status.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
  // An empty log confirms that neither failed call got as far as a primitive.
  EXPECT_EQ(primitiveLog().entries, tLog{});
}

namespace {
// Lookups give null and the other methods do nothing, because the test compares only the addresses
// of these objects.
class tStubChannelExpert final : public nQVMEL200::iChannelExpert {
 public:
  void setParentExpert(iChannelExpert*) override {}
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* queryInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void initialize(const nQVTVXS100::tCaseInsensitiveBasicString&, nQVORB100::tObject*, iChannelExpert*,
                  tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
};
}  // namespace

TEST_F(PrimitiveSettingsManager, IsAlsoTheTasksChannelFacade) {
  // Starting from the tObject base makes castTo find both interfaces at run time instead of
  // relying on the static type.
  nQVORB100::tObject* owner = &manager_;
  ASSERT_EQ(nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner), &manager_);
  nQVMEL200::iChannelTaskFacade* facade = nQVORB100::castTo<nQVMEL200::iChannelTaskFacade>(owner);
  ASSERT_NE(facade, nullptr);
  using tName = nQVTVXS100::tCaseInsensitiveBasicString;
  // These are locals, so the manager must not delete the experts it is given.
  tStubChannelExpert ai0, ai1, line;
  manager_.setChannelExpert(tName(u"Dev1/ai0"), &ai0, status_);
  manager_.setChannelExpert(tName(u"Dev1/port0/line3"), &line, status_);
  EXPECT_EQ(facade->getChannelExpert(tName(u"dev1/AI0"), status_), &ai0);
  EXPECT_EQ(facade->getChannelExpert(tName(u"Dev1/port0/line3"), status_), &line);
  // An unknown name gives null without an error; status_ is still 0 when checked below.
  EXPECT_EQ(facade->getChannelExpert(tName(u"Dev1/ai1"), status_), nullptr);
  // The different case still names the existing entry, so ai1 takes the place of ai0 rather than
  // being added beside it.
  manager_.setChannelExpert(tName(u"DEV1/ai0"), &ai1, status_);  // replaced
  EXPECT_EQ(facade->getChannelExpert(tName(u"Dev1/ai0"), status_), &ai1);
  manager_.setChannelExpert(tName(u"Dev1/ai0"), nullptr, status_);  // withdrawn
  EXPECT_EQ(facade->getChannelExpert(tName(u"Dev1/ai0"), status_), nullptr);
  EXPECT_EQ(status_.getCode(), 0);
  tStatus2 failed;
  failed.setCode(-3);
  // This name is registered and was found above, so the null comes from the incoming error alone.
  EXPECT_EQ(facade->getChannelExpert(tName(u"Dev1/port0/line3"), failed), nullptr);
  // Built before the fault is armed, so that the allocation that fails is the one inside
  // setChannelExpert.
  const tName longName(u"Dev1/port0/line4");
  nQVPAL100::memFailAfter(1);  // the copy of a name too long to be kept inline
  manager_.setChannelExpert(longName, &line, status_);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status_.getCode(), -50352);
}
