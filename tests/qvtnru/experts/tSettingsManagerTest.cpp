// The settings-manager template over the task's primitive-settings manager and runtime: IDs,
// hand-over, changes, withdrawal, destruction, and what it does under errors.
#include "qvtnru/experts/tSettingsManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "qvtnru/runtime/tAIWFNSCSettings.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVMDBG100::tStatus2;
using nQVTNX100::tSettingsManager;
using nTestSupport::primitiveLog;
using nTestSupport::recordingPrimitive;
using tLog = std::vector<std::string>;
using tWaitRecord = nQVTNR100::tAIWFNSCSettings;
using tStreamRecord = nQVLMSRL100::tBufferInputStreamUserModeSettings;

namespace {
// Forwards to the task's manager and logs each call.
class tLoggingManager final : public nQVMRU220::iPrimitiveSettingsManager {
 public:
  explicit tLoggingManager(nQVMRU220::iPrimitiveSettingsManager& inner) : inner_(inner) {}
  u32 allocatePrimitiveID(tStatus2& status) override {
    // Logged before it is forwarded, here and in the calls below, so a call that then fails is in
    // the log as well.
    calls.push_back("allocate");
    return inner_.allocatePrimitiveID(status);
  }
  void freePrimitiveID(u32 id, tStatus2& status) override {
    calls.push_back("free");
    inner_.freePrimitiveID(id, status);
  }
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings, const nQVPAL100::tString& name,
                            const nQVMRL100::tEnvironmentID& environment, tStatus2& status) override {
    calls.push_back("add " + std::string(name.c_str()));
    inner_.addPrimitiveSettings(settings, name, environment, status);
  }
  void removePrimitiveSettings(const u32& id, const nQVMRL100::tEnvironmentID& environment,
                               tStatus2& status) override {
    calls.push_back("remove");
    inner_.removePrimitiveSettings(id, environment, status);
  }
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                               const nQVMRL100::tEnvironmentID& environment, u32 change, tStatus2& status) override {
    calls.push_back("change " + std::to_string(change));
    inner_.changePrimitiveSettings(settings, environment, change, status);
  }
  void sendControl(const nQVMRL100::tControlOperation& operation, nQVMRL100::tFixedSizeControlParameterBlock* in,
                   nQVMRL100::tFixedSizeControlParameterBlock* out, tStatus2& status) override {
    // Forwarded without a log entry, so control operations do not show up in the compared call
    // lists.
    inner_.sendControl(operation, in, out, status);
  }
  tLog calls;

 private:
  nQVMRU220::iPrimitiveSettingsManager& inner_;
};

nQVMRL100::tGeneralIdentifier waitIdentifier() {
  tStatus2 s;
  // Builds an equal identifier at each call, so a test can compare a record's identifier with a
  // new one instead of keeping the one it passed.
  return nQVMRL100::tGeneralIdentifier(nQVORB100::tGUID{0x1234, 5, 6, {7}}, "AIWFNSC", 3, s);
}

class SettingsManager : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(task_.status.getCode(), 0); }
  // Declared before manager_, which wraps this task's manager by reference and so must be
  // destroyed first.
  nTestSupport::tTaskRuntime task_;
  tLoggingManager manager_{task_.manager};
  const nQVPAL100::tString supervisor_{nTestSupport::tTaskRuntime::kSupervisor};
  tStatus2 status_;
};
}  // namespace

TEST_F(SettingsManager, HandsTheRecordToTheNamedSupervisorAndPassesChangesWithTheirValue) {
  tSettingsManager<tWaitRecord> m;
  m.initialize(&manager_, task_.kernel, waitIdentifier(), supervisor_, status_);
  const u32 id = m.getPrimitiveID();
  EXPECT_NE(id, nQVMRL100::kNoPrimitiveID);
  EXPECT_EQ(m.getSettings().getRuntimePrimitiveID(status_), id);
  EXPECT_TRUE(m.getSettings().identifier == waitIdentifier());
  // Initializing gets the ID and puts it in the record but hands nothing over; that is left to the
  // first commit.
  EXPECT_FALSE(m.isRegistered());

  m.getSettings().waitCode = 2;
  // The record is edited in place and the first commit adds it, which creates the supervisor named
  // at initialization.
  m.commit(status_);
  EXPECT_TRUE(m.isRegistered());
  auto* supervisor = recordingPrimitive(*task_.runtime, id);
  ASSERT_NE(supervisor, nullptr);
  ASSERT_NE(supervisor->received<tWaitRecord>(), nullptr);
  EXPECT_EQ(supervisor->received<tWaitRecord>()->waitCode, 2);
  EXPECT_TRUE(supervisor->received<tWaitRecord>()->identifier == waitIdentifier());
  EXPECT_EQ(supervisor->getContext()->getEnvironment().getEnvironment(), 2u);

  m.getSettings().waitCode = 3;
  // Once registered, a commit becomes a change with the default value 0, and publish passes its
  // own 7. Both reach the supervisor already created, so the pointer from above stays in use.
  m.commit(status_);
  m.publish(status_, 7);
  EXPECT_EQ(supervisor->received<tWaitRecord>()->waitCode, 3);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(manager_.calls, (tLog{"allocate", "add tRecordingPrimitive", "change 0", "change 7"}));
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "change 0", "change 7"}));
}

TEST_F(SettingsManager, WithdrawsOnlyARegisteredRecordAndAddsItAgain) {
  tSettingsManager<tStreamRecord> m;
  m.initialize(&manager_, task_.kernel, supervisor_, status_);
  m.getSettings().setMainBufferSizeInSampleAggregates(64, status_);
  m.withdraw(status_);  // before any commit: nothing
  EXPECT_EQ(manager_.calls, tLog{"allocate"});

  m.commit(status_);
  m.withdraw(status_);
  EXPECT_FALSE(m.isRegistered());
  EXPECT_EQ(recordingPrimitive(*task_.runtime, m.getPrimitiveID()), nullptr);
  // The second withdrawal does nothing, as the single "remove" in the log shows.
  m.withdraw(status_);
  m.commit(status_);
  EXPECT_TRUE(m.isRegistered());
  // The ID survives a withdrawal: the log has one "allocate", and the record is added again under
  // the same ID.
  auto* supervisor = recordingPrimitive(*task_.runtime, m.getPrimitiveID());
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->received<tStreamRecord>()->mainBufferSize, 64u);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(manager_.calls, (tLog{"allocate", "add tRecordingPrimitive", "remove", "add tRecordingPrimitive"}));
  // The supervisor sees the removal as "finish", and the second add starts a new one.
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "finish", "add"}));
}

TEST_F(SettingsManager, DestructionFreesTheIDAndLeavesTheRuntimesCopyInPlace) {
  // The IDs are copied out because the managers holding them are gone when the checks run.
  u32 committed = 0, uncommitted = 0;
  {
    tSettingsManager<tWaitRecord> never;
    tSettingsManager<tWaitRecord> initialized;
    tSettingsManager<tWaitRecord> m;
    initialized.initialize(&manager_, task_.kernel, waitIdentifier(), supervisor_, status_);
    m.initialize(&manager_, task_.kernel, waitIdentifier(), supervisor_, status_);
    m.getSettings().waitCode = 3;
    m.commit(status_);
    committed = m.getPrimitiveID();
    uncommitted = initialized.getPrimitiveID();
  }
  // The one never initialized asked nothing; each of the others freed its ID and nothing else.
  EXPECT_EQ(manager_.calls, (tLog{"allocate", "allocate", "add tRecordingPrimitive", "free", "free"}));
  EXPECT_FALSE(task_.manager.holdsPrimitiveID(committed));
  EXPECT_FALSE(task_.manager.holdsPrimitiveID(uncommitted));
  auto* supervisor = recordingPrimitive(*task_.runtime, committed);
  ASSERT_NE(supervisor, nullptr);
  // The destructor frees the ID but does not remove the record, so the supervisor keeps running
  // with the last committed value. A caller who wants it stopped must withdraw first.
  EXPECT_EQ(supervisor->received<tWaitRecord>()->waitCode, 3);
  EXPECT_EQ(primitiveLog().entries, tLog{"add"});
}

TEST_F(SettingsManager, AnErrorInInitializeStillAsksForAnIDButGivesTheRecordNoIdentifier) {
  struct tCase {
    const char* name;
    bool incoming;     // the status holds an error on entry
    bool failKeeping;  // the manager cannot keep the ID
    i32 code;
  };
  const tCase cases[] = {{"incoming error", true, false, -7}, {"ID not kept", false, true, -50352}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.calls.clear();
    tStatus2 status;
    if (c.incoming) status.setCode(-7);
    {
      // The inner scope runs the destructor before the calls are compared, so a free of an ID that
      // was never obtained would be seen.
      tSettingsManager<tWaitRecord> m;
      // The name copy is the first allocation, the manager's list of IDs the second.
      if (c.failKeeping) nQVPAL100::memFailAfter(2);
      m.initialize(&manager_, task_.kernel, waitIdentifier(), supervisor_, status);
      // Lifted straight after the call under test, so that no later allocation can fail because of
      // it.
      nQVPAL100::memClearFault();
      EXPECT_EQ(status.getCode(), c.code);
      EXPECT_FALSE(status.hasImplementationObject());  // not the name: that would be raised here
      EXPECT_EQ(m.getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
      EXPECT_EQ(m.getSettings().getRuntimePrimitiveID(status), nQVMRL100::kNoPrimitiveID);
      EXPECT_TRUE(m.getSettings().identifier == nQVMRL100::tGeneralIdentifier());
      // The status still holds the error, so commit neither adds the record nor marks it as
      // registered, and withdraw has nothing to remove.
      m.commit(status);
      m.withdraw(status);
      EXPECT_FALSE(m.isRegistered());
    }
    EXPECT_EQ(manager_.calls, tLog{"allocate"});  // no ID held: none freed
  }
}

TEST_F(SettingsManager, ANameThatCannotBeStoredIsRaisedAtItsLineAndTheIDIsStillAsked) {
  struct tCase {
    bool withIdentifier;
    bool callerNameFailed;  // else the copy fails
    i32 line;
  };
  const tCase cases[] = {{false, true, 54}, {false, false, 59}, {true, true, 152}, {true, false, 157}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    manager_.calls.clear();
    // Makes the next allocation fail, so failedName is built as a string that could not be stored.
    nQVPAL100::memFailAfter(1);
    const nQVPAL100::tString failedName(nTestSupport::tTaskRuntime::kSupervisor);
    // The first fault was used up on failedName. Setting it again lets the intact supervisor_
    // reach initialize, where its copy is what fails.
    if (!c.callerNameFailed) nQVPAL100::memFailAfter(1);
    const nQVPAL100::tString& name = c.callerNameFailed ? failedName : supervisor_;
    tStatus2 status;
    tSettingsManager<tWaitRecord> m;
    if (c.withIdentifier)
      m.initialize(&manager_, task_.kernel, waitIdentifier(), name, status);
    else
      m.initialize(&manager_, task_.kernel, name, status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    EXPECT_STREQ(status.getFile(), "tSettingsManager");
    EXPECT_EQ(status.getLine(), c.line);
    // Compared while m is still alive, so the list covers initialize alone and not the destructor.
    EXPECT_EQ(manager_.calls, tLog{"allocate"});
    EXPECT_TRUE(m.getSettings().identifier == nQVMRL100::tGeneralIdentifier());
  }
}

TEST_F(SettingsManager, AFailedFirstCommitStillCountsAsRegistered) {
  tSettingsManager<tWaitRecord> m;
  m.initialize(&manager_, task_.kernel, waitIdentifier(), "nQVTNR100::tNoSuchSupervisor", status_);
  m.commit(status_);
  EXPECT_LT(status_.getCode(), 0);
  // The record counts as registered once the add has been tried, whatever came of it. The next
  // commit therefore sends a change for a primitive the runtime does not have, and does not try to
  // add it again.
  EXPECT_TRUE(m.isRegistered());
  tStatus2 next;
  m.commit(next, 4);
  EXPECT_EQ(next.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
  EXPECT_EQ(manager_.calls, (tLog{"allocate", "add nQVTNR100::tNoSuchSupervisor", "change 4"}));
}

TEST_F(SettingsManager, WithoutAManagerNothingIsAskedAndEveryUseIsMinus50004) {
  tStatus2 incoming;
  incoming.setCode(-7);
  {
    tSettingsManager<tWaitRecord> m;
    m.initialize(nullptr, task_.kernel, waitIdentifier(), supervisor_, status_);
    EXPECT_EQ(status_.getCode(), -50004);
    m.initialize(nullptr, task_.kernel, supervisor_, incoming);
    // An error already in the status is kept, so -50004 appears only where the status was clean.
    EXPECT_EQ(incoming.getCode(), -7);
    EXPECT_EQ(m.getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
    EXPECT_TRUE(m.getSettings().identifier == nQVMRL100::tGeneralIdentifier());
    tStatus2 status;
    m.commit(status);
    EXPECT_EQ(status.getCode(), -50004);
    EXPECT_FALSE(m.isRegistered());
    // Cleared so that the 0 below shows withdraw itself raising nothing: with no record registered
    // it does not need the manager.
    status.clear();
    m.withdraw(status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // Checked after the scope has closed, so the destructor is covered too: it has no ID to free and
  // makes no call.
  EXPECT_EQ(manager_.calls, tLog{});
  EXPECT_EQ(primitiveLog().entries, tLog{});
}
