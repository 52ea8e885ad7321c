// The driver runtime: change lists, supervisors created by class name, the lifecycle in order, and
// device resources held per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tPrimitiveContext.h"
#include "framework/orb/tClass.h"
#include "framework/pal/memory.h"

using namespace nQVMRL100;
using nQVMDBG100::tStatus2;
using nQVMRL110::iRuntime;
using nQVMRL110::tRuntimeFactory;

namespace {
// Drives runtimes with a supervisor that appends "label:operation" to this log, so that a test can
// compare the exact order of calls with an expected list. Changes go into a change list, apply
// hands them to the runtime, which creates supervisors by class name, and the lifecycle calls then
// reach them. The log, the live-object count and the failure trigger are globals shared by all
// supervisors, also across two runtimes, and the fixture resets them before each test. Tests clear
// the log again just before the part they want to compare.
std::vector<std::string> gLog;
// Counts supervisors and the stray non-supervisor objects, but not settings. It must be back at 0
// once the runtime is destroyed.
u32 gLive = 0;
std::string gFailOn;  // "label:operation" that fails with -7

// Settings with a label that names the supervisor in the log and an optional device resource. The
// label is what makes log entries and trigger strings readable.
class tTestSettings : public tPrimitiveSettings {
 public:
  QV_CLASS(tTestSettings)
  tTestSettings() = default;
  tTestSettings(u32 id, const char* label, const tGeneralIdentifier& resource = {}) : label(label), resource(resource) {
    tStatus2 s;
    setRuntimePrimitiveID(id, s);
  }
  nQVORB100::iCloneable* clone(tStatus2& status) const override {
    if (status.isFatal()) return nullptr;
    return new tTestSettings(*this);
  }
  // The order is label length, label bytes, resource, then the base part. readExternal must take
  // them in the same order, since nothing in the stream marks where a field begins.
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override {
    writer.writeU32(static_cast<u32>(label.size()), status);
    for (char c : label) writer.writeU8(static_cast<u8>(c), status);
    resource.writeExternal(writer, status);
    tPrimitiveSettings::writeExternal(writer, status);
  }
  void readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) override {
    label.assign(reader.readU32(status), ' ');
    for (char& c : label) c = static_cast<char>(reader.readU8(status));
    resource.readExternal(reader, status);
    tPrimitiveSettings::readExternal(reader, status);
  }
  std::string label;
  tGeneralIdentifier resource;  // claimed at commit when it names a device
};

// Supervisor that does no work of its own except claiming a resource at commit. Each operation
// goes through step, which logs it and can make it fail on demand.
class tRecordingSupervisor : public virtual iPrimitiveSupervisor {
 public:
  QV_CLASS(tRecordingSupervisor)
  tRecordingSupervisor() { ++gLive; }
  ~tRecordingSupervisor() override { --gLive; }

  // The settings are applied before the step is logged, because the label comes from them: the
  // entry then reads "a:attach". If the settings have the wrong class, the status is already fatal
  // and step logs nothing.
  void attach(const iPrimitiveSettings* settings, nQVORB100::tObject* context, tStatus2& status) override {
    context_ = nQVORB100::castTo<nQVMRL110::tPrimitiveContext>(context);
    applySettings(settings, status);
    step("attach", status);
  }
  void applySettings(const iPrimitiveSettings* settings, tStatus2& status) override {
    // Kept so that a test can compare the address with that of the list's own copy; it is not read
    // through.
    received = settings;
    const auto* s = nQVORB100::castTo<const tTestSettings>(settings);
    if (!s) {
      status.setCode(-89000);
      return;
    }
    // The label is still empty during attach, so only later settings are logged, and under the old
    // label: going from "a" to "a2" gives "a:apply a2", after which entries start with "a2:".
    if (!label_.empty()) gLog.push_back(label_ + ":apply " + s->label);
    label_ = s->label;
    resource_ = s->resource;
  }
  void reserve(tStatus2& status) override { step("reserve", status); }
  void commit(tStatus2& status) override {
    // The claim comes before the step, so a refused claim leaves the status fatal and no commit
    // entry is logged.
    if (!resource_.getKindName().empty()) context_->claimDeviceResource(resource_, status);
    step("commit", status);
  }
  void start(tStatus2& status) override { step("start", status); }
  void stop(tStatus2& status) override { step("stop", status); }
  void uncommit(tStatus2& status) override { step("uncommit", status); }
  void unreserve(tStatus2& status) override { step("unreserve", status); }
  void control(u32 action, tFixedSizeControlParameterBlock* in, tFixedSizeControlParameterBlock* out,
               tStatus2& status) override {
    step("control " + std::to_string(action), status);
    // Both blocks are optional: a control without data is still logged, but reads and writes
    // nothing.
    if (!in || !out) return;
    tDelegatingControlParameterBlock reader(*in), writer(*out);
    writer.writeU32(reader.readU32(status) * 2 + action, status);
  }
  void abort(tStatus2& status) override { step("abort", status); }
  void finish(tStatus2& status) override { step("finish", status); }

  std::string label_;
  nQVMRL110::tPrimitiveContext* context_ = nullptr;
  const iPrimitiveSettings* received = nullptr;

 private:
  // An operation is logged before it is made to fail, so the failing one appears in the log too.
  // With an already fatal status it neither logs nor replaces the earlier code.
  void step(const std::string& op, tStatus2& status) {
    if (status.isFatal()) return;
    gLog.push_back(label_ + ":" + op);
    if (gFailOn == label_ + ":" + op) status.setCode(-7);
  }
  tGeneralIdentifier resource_;
};

// A registered class that is no supervisor.
class tNotASupervisor : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(tNotASupervisor)
  tNotASupervisor() { ++gLive; }
  ~tNotASupervisor() override { --gLive; }
};

// Creation function in the form the class registration takes; a negative incoming status creates
// nothing.
template <class T>
nQVORB100::tObject* create(i32& status) {
  if (status < 0) return nullptr;
  return new T();
}
void destroy(nQVORB100::tObject* o, i32&) { delete o; }

constexpr const char* kSupervisor = "tRecordingSupervisor";
// Environment kind 2. The static is built on first use and then shared, so the returned reference
// stays valid for the whole run.
const tEnvironmentID& kernel() {
  static tStatus2 s;
  static const tEnvironmentID e(2, 0, s);
  return e;
}
const tEnvironmentID& user() {
  static tStatus2 s;
  static const tEnvironmentID e(1, 0, s);
  return e;
}

class Runtime : public testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gFailOn.clear();
    gLive = 0;
    runtime_ = tRuntimeFactory::createRuntime("", status_);
    list_ = tRuntimeSpecificationChangeListFactory::createChangeList(status_);
    ASSERT_NE(runtime_, nullptr);
    ASSERT_NE(list_, nullptr);
  }
  // The runtime goes first, while the registered classes are still there, because they are fixture
  // members and are destroyed only after this. A test may have destroyed the runtime already, so
  // the call must also accept the null pointer that an earlier call left. The count then shows
  // that no supervisor leaked.
  void TearDown() override {
    tStatus2 s;
    tRuntimeFactory::destroyRuntime(runtime_, s);
    tRuntimeSpecificationChangeListFactory::destroyChangeList(list_, s);
    EXPECT_EQ(runtime_, nullptr);
    EXPECT_EQ(gLive, 0u);
  }
  // Adds primitives labelled by `labels` with new IDs, applies and clears the list.
  std::vector<u32> addAll(const std::vector<std::string>& labels, tStatus2& status) {
    std::vector<u32> ids;
    for (const auto& l : labels) {
      ids.push_back(runtime_->newPrimitiveID(status));
      list_->add(tTestSettings(ids.back(), l.c_str()), kSupervisor, kernel(), status);
    }
    runtime_->apply(*list_, status);
    // Without this, a second call would apply the earlier additions again and fail because those
    // IDs exist already.
    list_->clear(status);
    return ids;
  }

  // Registers the supervisor under the name that the change lists pass, for as long as the fixture
  // lives. The creation and deletion functions belong together: one uses new, the other delete.
  nQVORB100::tClassImplementation supervisorClass_{kSupervisor, &create<tRecordingSupervisor>, &destroy,
                                                   &tRecordingSupervisor::___classID};
  nQVORB100::tClassImplementation settingsClass_{"tTestSettings", &create<tTestSettings>, &destroy,
                                                 &tTestSettings::___classID};
  nQVORB100::tClassImplementation otherClass_{"tNotASupervisor", &create<tNotASupervisor>, &destroy,
                                              &tNotASupervisor::___classID};
  tStatus2 status_;
  iRuntime* runtime_ = nullptr;
  iRuntimeSpecificationChangeList* list_ = nullptr;
};

using tLog = std::vector<std::string>;
}  // namespace

TEST_F(Runtime, DrivesSupervisorsInOrderAndTheirControls) {
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateNoPrimitives);
  const u32 a = runtime_->newPrimitiveID(status_);
  const u32 b = runtime_->newPrimitiveID(status_);
  tTestSettings settingsA(a, "a");
  list_->add(settingsA, kSupervisor, kernel(), status_);
  // The second primitive runs in the other environment, yet takes part in the same ordered
  // sequence as the first.
  list_->add(tTestSettings(b, "b"), kSupervisor, user(), status_);
  settingsA.label = "changed";  // the list keeps its own copy
  EXPECT_EQ(gLog, tLog{});      // nothing happens before apply
  runtime_->apply(*list_, status_);
  list_->clear(status_);
  EXPECT_EQ(list_->getChangeCount(), 0u);
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateNotReserved);
  runtime_->reserve(status_);
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateReserved);
  runtime_->commit(status_);
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateCommitted);

  // The block holds 21 with its low byte first. The supervisor doubles it and adds the action
  // number, so action 7 gives 21 * 2 + 7 = 49.
  u8 in[4] = {21, 0, 0, 0}, out[4] = {};
  tFixedSizeControlParameterBlock input(in, 4), output(out, 4);
  runtime_->control({b, 7}, &input, &output, status_);
  tDelegatingControlParameterBlock reader(output);
  EXPECT_EQ(reader.readU32(status_), 49u);
  runtime_->control({a, 1}, nullptr, nullptr, status_);

  // New settings for a committed primitive, and the supervisor by ID for a caller to cast.
  list_->modify(tTestSettings(a, "a2"), kernel(), 1, status_);
  runtime_->apply(*list_, status_);
  list_->clear(status_);
  auto* supervisor = dynamic_cast<tRecordingSupervisor*>(runtime_->getPrimitiveSupervisor(a, status_));
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->label_, "a2");
  EXPECT_EQ(supervisor->context_->getPrimitiveID(), a);
  EXPECT_EQ(supervisor->context_->getEnvironment().getEnvironment(), 2u);

  // From here the order turns round: b, added last, is uncommitted and unreserved before a2.
  runtime_->uncommit(status_);
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateReserved);
  runtime_->unreserve(status_);
  // Nothing is reserved any more, so the removal logs only "a2:finish". The other primitive stays,
  // which is why one object is still alive below.
  runtime_->removePrimitive(a, status_);
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateNotReserved);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(gLog, (tLog{"a:attach", "b:attach", "a:reserve", "b:reserve", "a:commit", "b:commit", "b:control 7",
                        "a:control 1", "a:apply a2", "b:uncommit", "a2:uncommit", "b:unreserve", "a2:unreserve",
                        "a2:finish"}));
  EXPECT_EQ(gLive, 1u);
  gLog.clear();
  tRuntimeFactory::destroyRuntime(runtime_, status_);  // takes the rest down
  EXPECT_EQ(gLog, tLog{"b:finish"});
}

TEST_F(Runtime, NoPrimitiveGoesWhileOneIsCommitted) {
  // Running and committed, one primitive or another, by request and by change list: refused and
  // nothing changes; a primitive added since is refused too, as the committed ones may use it.
  const auto ids = addAll({"a", "b"}, status_);
  runtime_->reserve(status_);
  runtime_->commit(status_);
  runtime_->start(status_);
  const auto late = addAll({"c"}, status_);
  ASSERT_EQ(status_.getCode(), 0);
  gLog.clear();
  for (u32 state : {nQVMRL110::kStateRunning, nQVMRL110::kStateCommitted}) {
    // The second pass needs the committed state, so the stop happens here. The log is cleared
    // after it, so that the stop entries do not count as effects of the refused removals.
    if (state == nQVMRL110::kStateCommitted) runtime_->stop(status_);
    gLog.clear();
    for (u32 id : {ids[0], ids[1], late[0]}) {
      SCOPED_TRACE(std::to_string(state) + " " + std::to_string(id));
      // Each refusal gets its own status. A shared one would stay fatal after the first refusal
      // and keep the later calls from being tested.
      tStatus2 byRequest, byList;
      runtime_->removePrimitive(id, byRequest);
      EXPECT_EQ(byRequest.getCode(), nQVMRL100::kStatusPrimitiveInUse);
      list_->remove(id, kernel(), byList);
      runtime_->apply(*list_, byList);
      list_->clear(status_);
      EXPECT_EQ(byList.getCode(), nQVMRL100::kStatusPrimitiveInUse);
    }
    EXPECT_EQ(gLog, tLog{});
    EXPECT_EQ(gLive, 3u);
    EXPECT_NE(runtime_->getPrimitiveSupervisor(ids[1], status_), nullptr);
  }
  // An ID the runtime does not hold is still no error; once uncommitted, a primitive goes alone.
  runtime_->removePrimitive(12345, status_);
  EXPECT_EQ(status_.getCode(), 0);
  runtime_->uncommit(status_);
  gLog.clear();
  // Only the removed primitive is unreserved and finished; the others leave no entry.
  runtime_->removePrimitive(ids[0], status_);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(gLog, (tLog{"a:unreserve", "a:finish"}));
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateNotReserved);
}

TEST_F(Runtime, RemovingAllTakesEveryPrimitiveDownBeforeFinishingAny) {
  addAll({"a", "b", "c"}, status_);
  runtime_->reserve(status_);
  runtime_->commit(status_);
  runtime_->start(status_);
  gLog.clear();
  tRuntimeFactory::destroyRuntime(runtime_, status_);
  EXPECT_EQ(status_.getCode(), 0);
  // Each phase runs over all three primitives, last added first, before the next phase begins. No
  // supervisor is finished while another is still running, committed or reserved.
  EXPECT_EQ(gLog, (tLog{"c:stop", "b:stop", "a:stop", "c:uncommit", "b:uncommit", "a:uncommit", "c:unreserve",
                        "b:unreserve", "a:unreserve", "c:finish", "b:finish", "a:finish"}));
}

TEST_F(Runtime, AFailedStepUndoesItselfForThePrimitivesItReached) {
  // One failing step and what must remain. For "b:reserve", a is reserved, b is logged and fails,
  // and a is unreserved again. The failing primitive itself is not undone, and the runtime ends in
  // the state it had before the step.
  struct tCase {
    const char* failOn;
    void (iRuntime::*step)(tStatus2&);
    u32 stateAfter;
    tLog log;
  };
  const tCase cases[] = {
      {"b:reserve", &iRuntime::reserve, nQVMRL110::kStateNotReserved, {"a:reserve", "b:reserve", "a:unreserve"}},
      {"b:commit", &iRuntime::commit, nQVMRL110::kStateReserved, {"a:commit", "b:commit", "a:uncommit"}},
      {"b:start", &iRuntime::start, nQVMRL110::kStateCommitted, {"a:start", "b:start", "a:stop"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.failOn);
    tStatus2 status;
    iRuntime* runtime = tRuntimeFactory::createRuntime(nullptr, status);
    // addAll works on the fixture's runtime, so the new one takes its place for this case. The
    // swap back at the end lets the case destroy its own runtime and leaves the first to TearDown.
    std::swap(runtime, runtime_);
    addAll({"a", "b", "c"}, status);
    // Bring the runtime to the step before the one that fails.
    for (auto s : {&iRuntime::reserve, &iRuntime::commit, &iRuntime::start}) {
      // Stops short of the step under test: for reserve nothing runs, for start both reserve and
      // commit do.
      if (s == c.step) break;
      (runtime_->*s)(status);
    }
    gLog.clear();
    gFailOn = c.failOn;
    (runtime_->*c.step)(status);
    EXPECT_EQ(status.getCode(), -7);
    EXPECT_EQ(gLog, c.log);  // c is never reached
    // The first status is fatal by now, and getState answers 0 on a fatal status, so the state is
    // asked with a new one.
    tStatus2 fresh;
    EXPECT_EQ(runtime_->getState(fresh), c.stateAfter);
    gFailOn.clear();
    std::swap(runtime, runtime_);
    tRuntimeFactory::destroyRuntime(runtime, fresh);
  }
}

TEST_F(Runtime, ReportsWhatCannotBeApplied) {
  const u32 id = runtime_->newPrimitiveID(status_);
  tStatus2 setup;
  const tEnvironmentID badEnvironment(3, 0, setup);
  // Runs one case with a fresh status and an emptied list, so that neither an error nor a refused
  // change carries over from the case before, and returns the resulting code.
  auto run = [&](const char* label, auto&& body) {
    SCOPED_TRACE(label);
    tStatus2 status;
    tStatus2 clear;
    list_->clear(clear);
    body(status);
    return status.getCode();
  };
  EXPECT_EQ(run("unknown class",
                [&](tStatus2& s) {
                  list_->add(tTestSettings(id, "x"), "nQVTest::tNoSuchSupervisor", kernel(), s);
                  runtime_->apply(*list_, s);
                }),
            nQVORB100::kStatusClassNotFound);
  EXPECT_EQ(run("not a supervisor",
                [&](tStatus2& s) {
                  list_->add(tTestSettings(id, "x"), "tNotASupervisor", kernel(), s);
                  runtime_->apply(*list_, s);
                }),
            nQVORB100::kStatusWrongClass);
  EXPECT_EQ(gLive, 0u);  // the stray object was deleted
  // There is no apply here: the list itself refuses settings without an ID.
  EXPECT_EQ(run("settings without an ID", [&](tStatus2& s) { list_->add(tTestSettings(kNoPrimitiveID, "x"), kSupervisor, kernel(), s); }),
            kStatusPrimitiveNotFound);
  EXPECT_EQ(run("environment kind 3",
                [&](tStatus2& s) {
                  list_->add(tTestSettings(id, "x"), kSupervisor, badEnvironment, s);
                  runtime_->apply(*list_, s);
                }),
            kStatusBadEnvironment);
  // The supervisor is created and logs its attach before failing, so the runtime has to drop an
  // object it already made.
  gFailOn = "x:attach";
  EXPECT_EQ(run("attach fails",
                [&](tStatus2& s) {
                  list_->add(tTestSettings(id, "x"), kSupervisor, kernel(), s);
                  runtime_->apply(*list_, s);
                }),
            -7);
  gFailOn.clear();
  EXPECT_EQ(runtime_->getState(status_), nQVMRL110::kStateNoPrimitives);  // not added
  EXPECT_EQ(run("the same ID twice",
                [&](tStatus2& s) {
                  list_->add(tTestSettings(id, "x"), kSupervisor, kernel(), s);
                  list_->add(tTestSettings(id, "y"), kSupervisor, kernel(), s);
                  runtime_->apply(*list_, s);
                }),
            kStatusPrimitiveExists);
  EXPECT_EQ(run("modify of an unknown ID",
                [&](tStatus2& s) {
                  // Only one ID was drawn in this test, and id + 100 was never added, so these
                  // cases do not depend on what the failed apply above left behind.
                  list_->modify(tTestSettings(id + 100, "x"), kernel(), 0, s);
                  runtime_->apply(*list_, s);
                }),
            kStatusPrimitiveNotFound);
  EXPECT_EQ(run("control of an unknown ID", [&](tStatus2& s) { runtime_->control({id + 100, 1}, nullptr, nullptr, s); }),
            kStatusPrimitiveNotFound);
  EXPECT_EQ(run("supervisor of an unknown ID",
                [&](tStatus2& s) { EXPECT_EQ(runtime_->getPrimitiveSupervisor(id + 100, s), nullptr); }),
            kStatusPrimitiveNotFound);
  EXPECT_EQ(run("a remote host", [&](tStatus2& s) { EXPECT_EQ(tRuntimeFactory::createRuntime("calhost", s), nullptr); }),
            kStatusNotOffered);
  gLog.clear();
  EXPECT_EQ(run("incoming error",
                [&](tStatus2& s) {
                  // A call that starts with a fatal status does nothing, gives a neutral answer
                  // and keeps the code: -1 is still there after three calls.
                  s.setCode(-1);
                  runtime_->reserve(s);
                  EXPECT_EQ(runtime_->newPrimitiveID(s), kNoPrimitiveID);
                  EXPECT_EQ(runtime_->getState(s), 0u);
                }),
            -1);
  EXPECT_EQ(gLog, tLog{});
}

TEST_F(Runtime, PrimitiveIDsAreUniqueAcrossRuntimes) {
  iRuntime* other = tRuntimeFactory::createRuntime("localhost", status_);
  ASSERT_NE(other, nullptr);
  const u32 a = runtime_->newPrimitiveID(status_);
  // The calls alternate between the runtimes, so separate counters that start at the same number
  // would make a and b equal.
  const u32 b = other->newPrimitiveID(status_);
  const u32 c = runtime_->newPrimitiveID(status_);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  tRuntimeFactory::destroyRuntime(other, status_);
}

TEST_F(Runtime, TwoRuntimesOnOneDeviceContendForItsResources) {
  tStatus2 s;
  // Both primitives name this one identifier, so the two commits compete for the same resource.
  const tGeneralIdentifier eeprom(nQVORB100::tGUID{0xD1, 2, 3, {4}}, "tTarnSeriesEEPROMPrimitive", 0, s);
  iRuntime* second = tRuntimeFactory::createRuntime("127.0.0.1", s);
  iRuntimeSpecificationChangeList* secondList = tRuntimeSpecificationChangeListFactory::createChangeList(s);
  list_->add(tTestSettings(runtime_->newPrimitiveID(s), "first", eeprom), kSupervisor, kernel(), s);
  secondList->add(tTestSettings(second->newPrimitiveID(s), "second", eeprom), kSupervisor, kernel(), s);
  runtime_->apply(*list_, s);
  second->apply(*secondList, s);
  runtime_->reserve(s);
  second->reserve(s);
  runtime_->commit(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), runtime_);

  // The expected refusal goes into its own status, because s must stay usable for the calls that
  // follow.
  tStatus2 lost;
  second->commit(lost);
  EXPECT_EQ(lost.getCode(), kStatusResourceReserved);
  EXPECT_EQ(second->getState(s), nQVMRL110::kStateReserved);  // the caller unreserves

  // The test supervisor only logs its uncommit and releases nothing itself, so the claim is given
  // back by the framework.
  runtime_->uncommit(s);
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), nullptr);
  second->commit(s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), second);
  tRuntimeFactory::destroyRuntime(second, s);  // a destroyed runtime gives its resources back
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), nullptr);
  tRuntimeSpecificationChangeListFactory::destroyChangeList(secondList, s);
}

// A commit whose claim cannot be recorded fails with -50352 and leaves no claim behind.
TEST_F(Runtime, AClaimThatCannotBeRecordedLeavesNoClaim) {
  tStatus2 s;
  const tGeneralIdentifier eeprom(nQVORB100::tGUID{0xD2, 2, 3, {4}}, "tTarnSeriesEEPROMPrimitive", 0, s);
  list_->add(tTestSettings(runtime_->newPrimitiveID(s), "first", eeprom), kSupervisor, kernel(), s);
  runtime_->apply(*list_, s);
  runtime_->reserve(s);
  ASSERT_EQ(s.getCode(), 0);
  // Fails the first allocation of the commit, then the second, and so on until a commit gets
  // through. Each failed round must leave the runtime reserved and without a claim, or the next
  // round could not start from the same point. The limit of 100 ends the loop if commit never
  // succeeds.
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(n);
    tStatus2 status;
    nQVPAL100::memFailAfter(n);
    runtime_->commit(status);
    nQVPAL100::memClearFault();
    if (status.isNotFatal()) break;
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), nullptr);
    ASSERT_LT(n, 100u);
  }
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), runtime_);
  runtime_->uncommit(s);
  EXPECT_EQ(tDeviceResourceRegistry::holder(eeprom), nullptr);
}

TEST_F(Runtime, SettingsCrossInTheirSerialisedForm) {
  tStatus2 s;
  const tGeneralIdentifier device(nQVORB100::tGUID{0xD2, 0, 0, {}}, "AODAC", 1, s);
  const u32 id = runtime_->newPrimitiveID(s);
  list_->add(tTestSettings(id, "wire", device), kSupervisor, kernel(), s);
  runtime_->apply(*list_, s);
  ASSERT_EQ(s.getCode(), 0);
  auto* supervisor = dynamic_cast<tRecordingSupervisor*>(runtime_->getPrimitiveSupervisor(id, s));
  ASSERT_NE(supervisor, nullptr);
  EXPECT_EQ(supervisor->label_, "wire");
  // The list must still hold its change at this point, so it is not cleared after apply.
  EXPECT_NE(supervisor->received, list_->getChange(0).settings);  // a rebuilt instance, not the list's copy
  runtime_->reserve(s);
  runtime_->commit(s);  // the identifier crossed too: the supervisor claims the device resource it names
  EXPECT_EQ(tDeviceResourceRegistry::holder(device), runtime_);
}
