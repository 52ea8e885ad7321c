// The remoting calibration manager against a runtime server of the test process: what it places on
// the device's host for each operation, the codes and blocks it sends, what it makes of the answers,
// and the operations it never sends.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "framework/mrl/iLowerDriver.h"
#include "framework/mrl/remoteProtocol.h"
#include "framework/mrl/tDriverBroker.h"
#include "tests/helpers/remoteHost.h"
#include "tests/qvtnru/calibration/remotingFakes.h"

using namespace nRemotingTest;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nQVTNR100::tRemotingCalibrationManager;
using nQVTNR100::tRemotingCalibrationManagerSettings;
using tLog = std::vector<std::string>;
using tBytes = std::vector<u8>;

namespace {
constexpr const char* kHost = "bench-b";
const nQVORB100::tGUID kDevice{0x7A4E0001, 0x18B0, 0x0E30, {1, 2, 3, 4, 5, 6, 7, 8}};

// Two lower-case digits per byte in memory order, so the 32-bit value 1 appears as 01000000. The
// buffer holds the two digits and the terminator.
std::string hex(const u8* data, u32 size) {
  std::string s;
  char b[3];
  for (u32 i = 0; i < size; ++i) std::snprintf(b, sizeof b, "%02x", data[i]), s += b;
  return s;
}

// Stands in for the supervisor on the host: logs what reaches it and answers from a table.
class tRecordingSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_CLASS(tRecordingSupervisor)
  static inline tLog log;
  static inline std::map<u32, tBytes> answers;  // bytes written at the start of the output block
  static inline std::map<u32, i32> failures;    // code of a control, or 4098 for commit
  static inline u32 live = 0;
  tRecordingSupervisor() { ++live; }
  ~tRecordingSupervisor() override { --live; }

  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject*, tStatus2& status) override {
    record("attach", settings, status);
  }
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) override {
    record("apply", settings, status);
  }
  void reserve(tStatus2&) override { log.push_back("reserve"); }
  void commit(tStatus2& status) override {
    log.push_back("commit");
    if (failures.count(4098)) status.setCode(failures[4098]);
  }
  void start(tStatus2&) override { log.push_back("start"); }
  void stop(tStatus2&) override { log.push_back("stop"); }
  void uncommit(tStatus2&) override { log.push_back("uncommit"); }
  void unreserve(tStatus2&) override { log.push_back("unreserve"); }
  void control(u32 code, tFixedSizeControlParameterBlock* in, tFixedSizeControlParameterBlock* out,
               tStatus2& status) override {
    // The entry is logged before a failure is answered, so a test can see that a failing code did
    // arrive. A block that was not sent adds no "in=" or "out=" part.
    std::string entry = "control " + std::to_string(code);
    if (in) entry += " in=" + hex(in->getData(), in->getSize());
    if (out) entry += " out=" + std::to_string(out->getSize());
    log.push_back(entry);
    if (failures.count(code)) {
      status.setCode(failures[code]);
      return;
    }
    // Only as many bytes as the table holds are written. The block may be larger, as with code
    // 505, where a 10-byte answer goes into 14 bytes.
    if (out && answers.count(code)) std::memcpy(out->getData(), answers[code].data(), answers[code].size());
  }
  void abort(tStatus2&) override {}
  void finish(tStatus2&) override { log.push_back("finish"); }

 private:
  void record(const char* what, const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
    // The cast succeeds only if the settings reached the host as the registered settings class.
    // The logged line then shows the class name, product ID and first GUID part that survived the
    // trip.
    const auto* s = nQVORB100::castTo<tRemotingCalibrationManagerSettings>(settings);
    if (!s) {
      status.setCode(-89000);
      return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s %s 0x%X %08X", what, s->managerClass.c_str(), s->productId,
                  s->device.data1);
    log.push_back(line);
  }
};

// The device's lower driver on the host: code 11 answers the product ID.
class tLowerDriver final : public nQVMRL120::iLowerDriver {
 public:
  void control(u32 code, tFixedSizeControlParameterBlock*, tFixedSizeControlParameterBlock* out,
               tStatus2& status) override {
    if (code == 11 && out) nQVMRL100::tDelegatingControlParameterBlock(*out).writeU32(0x18B0, status);
  }
  nQVMRL120::iDeviceEEPROM* getEEPROM() override { return nullptr; }
};

// Runs client and host in one process: the server answers under kHost, and the broker leads to
// driver_ for kDevice. TearDown detaches the driver while it still exists, then checks that no
// supervisor is left on the host.
class RemotingManager : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ready());
    tStatus2 status;
    nQVMRL120::tDriverBroker::attachLowerDriver(kDevice, driver_, status);
    ASSERT_EQ(status.getCode(), 0);
    tRecordingSupervisor::log.clear();
    tRecordingSupervisor::answers.clear();
    tRecordingSupervisor::failures.clear();
  }
  void TearDown() override {
    nQVMRL120::tDriverBroker::detachLowerDriver(kDevice, driver_);
    EXPECT_EQ(tRecordingSupervisor::live, 0u);
  }
  // A manager attached to a proxy for `host`, set to ask for the local manager.
  std::unique_ptr<tRemotingCalibrationManager> attached(const char* host) {
    auto manager = std::make_unique<tRemotingCalibrationManager>();
    tStatus2 status;
    // The proxy ends with this function, yet the returned manager still has to reach the same
    // device and host. Setting the class name sends nothing: it only shows later, in the logged
    // "attach" line.
    nQVMRL120::tDriverProxy proxy(kDevice, host, status);
    manager->attach(proxy, status);
    manager->setRemoteManagerClass("nQVTNR100::tTarnSeriesCalibrationManager", status);
    EXPECT_EQ(status.getCode(), 0);
    return manager;
  }
  // The full life of one remote operation: place, reserve, commit, one control, then down again.
  // There is no "start" or "stop", so a comparison with this list fails if the manager ever sends
  // either.
  static tLog round(const std::string& control) {
    return {"attach nQVTNR100::tTarnSeriesCalibrationManager 0x18B0 7A4E0001", "reserve", "commit", control,
            "uncommit", "unreserve", "finish"};
  }

  nQVTest::tInProcessServer server_{kHost};
  tLowerDriver driver_;
  nQVORB100::tClassImplementation settingsClass_ =
      registerAs("nQVTNR100::tRemotingCalibrationManagerSettings", &tRemotingCalibrationManagerSettings::___classID,
                 &nQVTNR100::createInstance<tRemotingCalibrationManagerSettings>);
  nQVORB100::tClassImplementation supervisorClass_ =
      registerAs("nQVTNR100::tRemotingCalibrationManagerSupervisor", &tRecordingSupervisor::___classID,
                 &nQVTNR100::createInstance<tRecordingSupervisor>);
};
}  // namespace

TEST_F(RemotingManager, EachOperationPlacesTheSupervisorSendsOneCodeAndTakesItDownAgain) {
  auto m = attached(kHost);
  tStatus2 status;
  // 2^64 + 5 arrives as the words 0, 1, 0, 5.
  tRecordingSupervisor::answers[502] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};
  const nQVPAL100::tSSTimeAbsolute time = m->getCalibrationTime(1, status);
  EXPECT_EQ(time, (nQVPAL100::tSSTimeAbsolute{5, 1}));
  EXPECT_EQ(tRecordingSupervisor::log, round("control 502 in=01000000 out=16"));

  f64 celsius = 24.5;
  tBytes bits(8);
  std::memcpy(bits.data(), &celsius, 8);
  tRecordingSupervisor::answers[503] = bits;
  tRecordingSupervisor::answers[506] = {3, 0, 0, 0};
  tRecordingSupervisor::answers[505] = {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
  tRecordingSupervisor::answers[507] = {1, 0, 0, 0};
  tRecordingSupervisor::answers[509] = {12, 0, 0, 0};
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> run;
    tLog controls;
  };
  const tCase cases[] = {
      {"temperature", [&](tStatus2& s) { EXPECT_EQ(m->getCalibrationTemperature(0, s), 24.5); },
       {"control 503 in=00000000 out=8"}},
      {"read text", [&](tStatus2& s) { EXPECT_TRUE(m->readTextRecord(s) == u"abc"); },
       {"control 506 out=4", "control 505 out=14"}},
      {"write text", [&](tStatus2& s) { m->writeTextRecord(u"xyz", s); },
       {"control 513 in=03000000780079007a00"}},
      {"maximum length", [&](tStatus2& s) { EXPECT_EQ(m->getMaximumTextLength(s), 3u); }, {"control 506 out=4"}},
      {"self-calibration offered", [&](tStatus2& s) { EXPECT_EQ(m->isSelfCalibrationSupported(s), 1u); },
       {"control 507 out=4"}},
      {"descriptor word", [&](tStatus2& s) { EXPECT_EQ(m->getCalibrationDescriptorWord(s), 12u); },
       {"control 509 out=4"}},
      {"self-calibration", [&](tStatus2& s) { m->selfCalibrate(s); }, {"control 508"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tRecordingSupervisor::log.clear();
    c.run(status);
    EXPECT_EQ(status.getCode(), 0);
    // An operation that needs two codes expects two complete rounds, because the primitive is
    // taken down after each code and not kept between them.
    tLog expected;
    for (const auto& control : c.controls) {
      const tLog one = round(control);
      expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(tRecordingSupervisor::log, expected);
  }
}

// On failure the result is a fixed value: an empty time, -1.0 degrees, all ones for the length and
// the descriptor word, and 0 for "supported". The 0 reads as a plain "no", so a caller must look
// at the status to tell the two apart.
TEST_F(RemotingManager, AFailedCodeStillTakesThePrimitiveDownAndGivesTheFailureResult) {
  auto m = attached(kHost);
  for (u32 code : {502u, 503u, 505u, 506u, 507u, 509u, 513u}) tRecordingSupervisor::failures[code] = -7;
  tStatus2 s1, s2, s3, s4, s5, s6, s7;
  EXPECT_EQ(m->getCalibrationTime(0, s1), nQVPAL100::tSSTimeAbsolute{});
  EXPECT_EQ(m->getCalibrationTemperature(0, s2), -1.0);
  EXPECT_EQ(m->getMaximumTextLength(s3), 0xFFFFFFFFu);
  EXPECT_EQ(m->isSelfCalibrationSupported(s4), 0u);
  EXPECT_EQ(m->getCalibrationDescriptorWord(s5), 0xFFFFFFFFu);
  for (tStatus2* s : {&s1, &s2, &s3, &s4, &s5}) EXPECT_EQ(s->getCode(), -7);
  // A failed 506 ends readTextRecord with the empty text; 505 is not sent.
  tRecordingSupervisor::log.clear();
  EXPECT_TRUE(m->readTextRecord(s6).empty());
  EXPECT_EQ(s6.getCode(), -7);
  EXPECT_EQ(tRecordingSupervisor::log, round("control 506 out=4"));
  // A caldac search that cannot bracket its target is reported as the self-calibration's.
  tRecordingSupervisor::failures[508] = -200157;
  m->selfCalibrate(s7);
  EXPECT_EQ(s7.getCode(), -200545);
  EXPECT_STREQ(s7.getComponent(), "qvtnru");
}

// A text length from the host whose block no message could carry is refused before the block is
// allocated, and a text that long is never sent.
TEST_F(RemotingManager, TextBlocksBeyondAMessageAreRefusedBeforeTheyAreMade) {
  auto m = attached(kHost);
  // Little-endian, these are 0xFFFFFFFF and 0x00800000 units. At two bytes each the second already
  // means 16 MiB of text. The length comes from the other host, so it must be checked before it is
  // used to size an allocation.
  for (const tBytes& length : {tBytes{0xFF, 0xFF, 0xFF, 0xFF}, tBytes{0x00, 0x00, 0x80, 0x00}}) {
    tRecordingSupervisor::log.clear();
    tRecordingSupervisor::answers[506] = length;
    tStatus2 status;
    EXPECT_TRUE(m->readTextRecord(status).empty());
    EXPECT_EQ(status.getCode(), -50175);
    EXPECT_EQ(tRecordingSupervisor::log, round("control 506 out=4"));
  }
  nQVPAL100::tWString text;
  // This many units take up the whole message limit by themselves, leaving no room for the count
  // in front of them.
  ASSERT_TRUE(text.resize(nQVMRL110::kRemoteMessageLimit / 2));
  tRecordingSupervisor::log.clear();
  tStatus2 status;
  m->writeTextRecord(text, status);
  EXPECT_EQ(status.getCode(), -50175);
  // The refusal comes before the supervisor is placed, so not even an "attach" reaches the host.
  EXPECT_TRUE(tRecordingSupervisor::log.empty());
  // The connection stays usable.
  tRecordingSupervisor::answers[509] = {12, 0, 0, 0};
  tStatus2 after;
  EXPECT_EQ(m->getCalibrationDescriptorWord(after), 12u);
  EXPECT_EQ(after.getCode(), 0);
}

TEST_F(RemotingManager, AConnectThatFailedLeavesThePrimitiveToBeModifiedNextTime) {
  auto m = attached(kHost);
  tRecordingSupervisor::failures[4098] = -88708;
  tStatus2 failed;
  m->selfCalibrate(failed);
  EXPECT_EQ(failed.getCode(), -88708);
  // A failed commit is not followed by an uncommit, unreserve or finish. The supervisor stays on
  // the host in its reserved state, and the manager has to remember that for its next operation.
  EXPECT_EQ(tRecordingSupervisor::log,
            (tLog{"attach nQVTNR100::tTarnSeriesCalibrationManager 0x18B0 7A4E0001", "reserve", "commit"}));
  tRecordingSupervisor::failures.clear();
  tRecordingSupervisor::log.clear();
  tStatus2 status;
  m->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), 0);
  // The second attempt finds the primitive still there, so it sends "apply" in place of "attach"
  // and skips "reserve". Once the control succeeds, the usual teardown follows and nothing is left
  // on the host.
  EXPECT_EQ(tRecordingSupervisor::log,
            (tLog{"apply nQVTNR100::tTarnSeriesCalibrationManager 0x18B0 7A4E0001", "commit", "control 508",
                  "uncommit", "unreserve", "finish"}));
}

// An empty name, "localhost" and the loopback address all count as local. Attaching to them still
// succeeds; the refusal with -50150 comes from each operation, before anything is sent.
TEST_F(RemotingManager, OnTheLocalHostEveryRemoteOperationFailsWithoutSendingAnything) {
  for (const char* host : {"", "localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    auto m = attached(host);
    tStatus2 s1, s2, s3, s4, s5, s6, s7, s8;
    m->getCalibrationTime(0, s1);
    m->getCalibrationTemperature(1, s2);
    m->readTextRecord(s3);
    m->writeTextRecord(u"abc", s4);
    m->getMaximumTextLength(s5);
    m->isSelfCalibrationSupported(s6);
    m->selfCalibrate(s7);
    m->getCalibrationDescriptorWord(s8);
    for (tStatus2* s : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8}) EXPECT_EQ(s->getCode(), -50150);
  }
  EXPECT_EQ(tRecordingSupervisor::log, tLog{});
}

TEST_F(RemotingManager, SessionsPasswordsAndRestoringAreNotOfferedAndCode510IsNeverSent) {
  auto m = attached(kHost);
  u32 token = 0;
  tStatus2 s1, s2, s3, s4, s5;
  m->openSession(u"pw", token, s1);
  m->closeSession(0, token, s2);
  m->changePassword(u"a", u"b", s3);
  // The supervisor does serve code 510, but this manager refuses the operation itself, with the
  // same code as for sessions and passwords. The empty log below shows that the refusal is made
  // without asking the host.
  m->restoreExternalCalibration(s4);
  for (tStatus2* s : {&s1, &s2, &s3, &s4}) {
    EXPECT_EQ(s->getCode(), -50256);
    EXPECT_STREQ(s->getFile(), "source/qvmfxr/tRemotingCalibrationManager");
    EXPECT_EQ(s->getLine(), 0);
  }
  // Even the calibration manager's own interface ID yields null, so callers cannot reach another
  // interface this way.
  EXPECT_EQ(m->getInterface(&nQVCAL110::iCalibrationManager::___classID, s5), nullptr);
  EXPECT_EQ(tRecordingSupervisor::log, tLog{});
}
