// The remoting calibration supervisor: the manager it creates on commit (only the two offered
// classes), the codes 502 to 513 with their blocks, the block checks, and its tracker events.
#include <gtest/gtest.h>

#include <cstring>

#include "qvtnru/runtime/tTarnSeriesEEPROMSettings.h"
#include "tests/qvtnru/calibration/remotingFakes.h"

using namespace nRemotingTest;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nQVTNR100::tRemotingCalibrationManagerSettings;
using nQVTNR100::tRemotingCalibrationManagerSupervisor;
using tLog = std::vector<std::string>;

namespace {
// The two names the supervisor accepts in its settings. The fixture registers the same fake class
// under both, so either one yields a tFakeManager.
constexpr const char* kLocal = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr const char* kSimulated = "nQVTNR100::tSimulatedCalibrationManager";

// The fake manager keeps its state in statics because the supervisor creates the instance itself,
// so SetUp resets them. TearDown uncommits even when a test never committed, then checks that no
// manager outlived its supervisor.
class RemotingSupervisor : public testing::Test {
 protected:
  void SetUp() override { tFakeManager::reset(); }
  void TearDown() override {
    tStatus2 s;
    supervisor_.uncommit(s);
    EXPECT_EQ(tFakeManager::live, 0);
  }
  // Attach with settings naming `managerClass`, reserve and commit.
  void commitWith(const char* managerClass, tStatus2& status) {
    // The settings end with this function, while the tests go on to send controls and uncommit.
    // The supervisor therefore has to take what it needs from them before commit returns.
    tRemotingCalibrationManagerSettings settings;
    settings.productId = 0x18B0;
    settings.device = nQVORB100::tGUID{0xABC, 1, 2, {3}};
    settings.managerClass = managerClass;
    supervisor_.attach(&settings, nullptr, status);
    supervisor_.reserve(status);
    supervisor_.commit(status);
  }

  nQVORB100::tClassImplementation local_ =
      registerAs(kLocal, &tFakeManager::___classID, &nQVTNR100::createInstance<tFakeManager>);
  nQVORB100::tClassImplementation simulated_ =
      registerAs(kSimulated, &tFakeManager::___classID, &nQVTNR100::createInstance<tFakeManager>);
  // Declared after the registrations, so it is destroyed before them.
  tRemotingCalibrationManagerSupervisor supervisor_;
};

// Owns the bytes that a parameter block points to. `bytes` must stay declared ahead of `block`,
// since members are initialised in that order and the block takes its pointer and size from the
// filled vector. The size constructor fills with 0xEE, so an output byte that was not written
// stands out from a written zero.
struct tBlockBytes {
  std::vector<u8> bytes;
  tFixedSizeControlParameterBlock block;
  explicit tBlockBytes(std::vector<u8> b) : bytes(std::move(b)), block(bytes.data(), static_cast<u32>(bytes.size())) {}
  explicit tBlockBytes(std::size_t size) : tBlockBytes(std::vector<u8>(size, 0xEE)) {}
};
}  // namespace

// The second round reuses the supervisor that the first left in the reserved state, so this also
// covers attaching again after an uncommit. The single "attach" call shows that commit runs no
// calibration operation of its own.
TEST_F(RemotingSupervisor, CommitCreatesTheNamedManagerOnAProxyForTheDeviceAndUncommitDeletesIt) {
  for (const char* name : {kLocal, kSimulated}) {
    SCOPED_TRACE(name);
    tFakeManager::reset();
    tStatus2 status;
    commitWith(name, status);
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_NE(supervisor_.manager(), nullptr);
    EXPECT_EQ(tFakeManager::calls, tLog{"attach"});
    EXPECT_EQ(tFakeManager::attachedDevice, (nQVORB100::tGUID{0xABC, 1, 2, {3}}));
    EXPECT_EQ(supervisor_.tracker().getState(), nQVMRTB100::kStateCommitted);
    supervisor_.uncommit(status);
    EXPECT_EQ(supervisor_.manager(), nullptr);
    EXPECT_EQ(tFakeManager::live, 0);
    EXPECT_EQ(supervisor_.tracker().getState(), nQVMRTB100::kStateReserved);
  }
}

TEST_F(RemotingSupervisor, ANameOtherThanTheTwoManagersIsRefusedBeforeAnythingIsCreated) {
  // Registered classes, a calibration manager among them: none is created from the peer's name.
  auto other = registerAs("nQVTNR100::tRemotingCalibrationManager", &tFakeManager::___classID,
                          &nQVTNR100::createInstance<tFakeManager>);
  auto stray = registerAs("nRemotingTest::tNotAManager", &tNotAManager::___classID,
                          &nQVTNR100::createInstance<tNotAManager>);
  // The class name arrives in the settings, so it is compared with the two accepted names before
  // any lookup. A registered class, an empty name and an unknown name all end in the same code,
  // and the `created` and `live` counters prove that no constructor ran.
  for (const char* name : {"nQVTNR100::tRemotingCalibrationManager", "nRemotingTest::tNotAManager", "", "nowhere"}) {
    SCOPED_TRACE(name);
    tStatus2 status;
    commitWith(name, status);
    EXPECT_EQ(status.getCode(), -89000);
    EXPECT_STREQ(status.getComponent(), "qvtnru");
    EXPECT_EQ(tFakeManager::created, 0);
    EXPECT_EQ(tNotAManager::live, 0);
    EXPECT_EQ(supervisor_.manager(), nullptr);
  }
  // An offered name whose class is no calibration manager: created, refused by the cast, deleted.
  auto impostor = registerAs(kLocal, &tNotAManager::___classID, &nQVTNR100::createInstance<tNotAManager>);
  tStatus2 status;
  commitWith(kLocal, status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(tNotAManager::live, 0);
  EXPECT_EQ(supervisor_.manager(), nullptr);
}

TEST_F(RemotingSupervisor, AManagerThatFailsToAttachIsDeleted) {
  // The manager exists by the time its attach fails, so commit has to delete it and pass the code
  // on unchanged. Otherwise the live count would stay at 1.
  tFakeManager::answers.attachFailsWith = -223747;
  tStatus2 status;
  commitWith(kLocal, status);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_EQ(supervisor_.manager(), nullptr);
  EXPECT_EQ(tFakeManager::live, 0);
}

TEST_F(RemotingSupervisor, SettingsOfAnotherClassAreRefused) {
  nQVTNR100::tTarnSeriesEEPROMSettings other;
  tStatus2 status;
  supervisor_.applySettings(&other, status);
  EXPECT_EQ(status.getCode(), -89000);
  tStatus2 none;
  supervisor_.applySettings(nullptr, none);
  EXPECT_EQ(none.getCode(), -89000);
}

// One status runs through all the cases, so an error in one would carry into the next. Each code
// must make exactly one manager call, with the input word passed on as its argument.
TEST_F(RemotingSupervisor, EachCodeCallsItsOperationAndMovesItsResultThroughTheBlocks) {
  tStatus2 status;
  commitWith(kLocal, status);
  ASSERT_EQ(status.getCode(), 0);
  auto& answers = tFakeManager::answers;
  // The initialiser gives the low half first and the high half second. On the wire the order is
  // reversed: four 32-bit words with the most significant first, each little-endian, so this value
  // arrives as 1, 2, 3, 4.
  answers.time = nQVPAL100::tSSTimeAbsolute{0x0000000300000004ull, 0x0000000100000002ull};
  answers.temperature = 31.25;
  answers.text = u"abc";
  answers.maximumTextLength = 7;
  answers.selfSupported = 1;
  answers.descriptorWord = 12;
  f64 temperatureBits = 31.25;
  u8 f64Bytes[8];
  std::memcpy(f64Bytes, &temperatureBits, 8);

  struct tCase {
    u32 code;
    std::vector<u8> input;  // empty: no input block
    std::size_t outputSize;  // 0: no output block
    std::vector<u8> output;
    std::string call;
  };
  const tCase cases[] = {
      {502, {1, 0, 0, 0}, 16, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, "getCalibrationTime 1"},
      {503, {0, 0, 0, 0}, 8, {f64Bytes, f64Bytes + 8}, "getCalibrationTemperature 0"},
      {505, {}, 10, {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}, "readTextRecord"},
      {506, {}, 4, {7, 0, 0, 0}, "getMaximumTextLength"},
      {507, {}, 4, {1, 0, 0, 0}, "isSelfCalibrationSupported"},
      {508, {}, 0, {}, "selfCalibrate"},
      {509, {}, 4, {12, 0, 0, 0}, "getCalibrationDescriptorWord"},
      {510, {}, 0, {}, "restoreExternalCalibration"},
      {513, {2, 0, 0, 0, 'h', 0, 'i', 0}, 0, {}, "writeTextRecord"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.code);
    tFakeManager::calls.clear();
    tBlockBytes in(c.input), out(c.outputSize);
    supervisor_.control(c.code, c.input.empty() ? nullptr : &in.block, c.outputSize ? &out.block : nullptr, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(tFakeManager::calls, tLog{c.call});
    if (c.outputSize) {
      EXPECT_EQ(out.bytes, c.output);
    }
  }
  EXPECT_TRUE(tFakeManager::written == u"hi");
  // 2^64 + 5: whole seconds 1, fraction 5.
  answers.time = nQVPAL100::tSSTimeAbsolute{5, 1};
  tBlockBytes in({0, 0, 0, 0}), out(16);
  supervisor_.control(502, &in.block, &out.block, status);
  // The words are 0, 1, 0, 5: the high half 1 fills the first two and the low half 5 the last two.
  EXPECT_EQ(out.bytes, (std::vector<u8>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

// A missing block gives -50004, one too small -50150 and an unserved code -50256. Input is checked
// before the manager runs. For an output too small for its data the manager has already been
// called, as `managerCalled` records.
TEST_F(RemotingSupervisor, BlocksThatAreMissingOrTooSmallEndTheCodeBeforeTheManagerIsCalled) {
  tStatus2 committed;
  commitWith(kLocal, committed);
  ASSERT_EQ(committed.getCode(), 0);
  struct tCase {
    const char* what;
    u32 code;
    std::vector<u8> input;  // empty: null
    std::size_t outputSize;
    i32 expected;
    bool managerCalled;
  };
  const tCase cases[] = {
      {"502 without an output block", 502, {0, 0, 0, 0}, 0, -50004, false},
      {"502 without an input block", 502, {}, 16, -50004, false},
      {"503 with a 2-byte input", 503, {1, 0}, 8, -50150, false},
      {"506 without an output block", 506, {}, 0, -50004, false},
      {"513 without an input block", 513, {}, 0, -50004, false},
      {"513 with a count past the block", 513, {9, 0, 0, 0, 'h', 0}, 0, -50150, false},
      {"513 with a count of all ones", 513, {0xFF, 0xFF, 0xFF, 0xFF}, 0, -50150, false},
      {"505 into a block too small for the text", 505, {}, 6, -50150, true},
      {"502 into a 12-byte output", 502, {0, 0, 0, 0}, 12, -50150, true},
      {"501", 501, {}, 4, -50256, false},
      {"504", 504, {}, 4, -50256, false},
      {"511", 511, {}, 4, -50256, false},
      {"512", 512, {}, 4, -50256, false},
      {"514", 514, {}, 4, -50256, false},
  };
  tFakeManager::answers.text = u"abc";
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFakeManager::calls.clear();
    tBlockBytes in(c.input), out(c.outputSize);
    tStatus2 status;
    supervisor_.control(c.code, c.input.empty() ? nullptr : &in.block, c.outputSize ? &out.block : nullptr, status);
    EXPECT_EQ(status.getCode(), c.expected);
    EXPECT_STREQ(status.getComponent(), "qvtnru");
    // Codes not served are the supervisor's, block checks the helper's; their sources name no line.
    EXPECT_STREQ(status.getFile(), c.expected == -50256 ? "source/qvmfxr/tRemotingCalibrationManagerSupervisor"
                                                        : "source/qvmfxr/tParameterBlockValidateHelper");
    EXPECT_EQ(status.getLine(), 0);
    EXPECT_EQ(!tFakeManager::calls.empty(), c.managerCalled);
    // Holds after each case, so no rejected 513 passed even part of its text to the manager.
    EXPECT_TRUE(tFakeManager::written.empty());
  }
  // Code 508 needs no blocks; the manager's own failure passes through unchanged.
  tFakeManager::answers.failWith = -200157;
  tStatus2 status;
  supervisor_.control(508, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -200157);
  EXPECT_STREQ(status.getComponent(), "fakemanager");
}

// Covers the paths with no manager present: a control fails with -50004, and an uncommit from the
// reserved state leaves the tracker reserved.
TEST_F(RemotingSupervisor, WithoutAManagerEveryCodeFailsAndTheTrackerFollowsTheLifecycle) {
  tStatus2 status;
  supervisor_.control(508, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(tFakeManager::calls, tLog{});

  // Uncommit without a commit only reports its event.
  tRemotingCalibrationManagerSettings settings;
  settings.managerClass = kLocal;
  tStatus2 lifecycle;
  supervisor_.attach(&settings, nullptr, lifecycle);
  EXPECT_EQ(supervisor_.tracker().getState(), nQVMRTB100::kStateAttached);
  supervisor_.reserve(lifecycle);
  supervisor_.uncommit(lifecycle);
  EXPECT_EQ(supervisor_.tracker().getState(), nQVMRTB100::kStateReserved);
  EXPECT_EQ(tFakeManager::created, 0);
  // Uncommit deletes the manager even under an incoming error.
  supervisor_.commit(lifecycle);
  ASSERT_NE(supervisor_.manager(), nullptr);
  tStatus2 failed;
  // Cleanup must run although the status already carries an error, and must leave that error in
  // place. Skipping the work on a failed status would leak the manager.
  failed.setCode(-1);
  supervisor_.uncommit(failed);
  EXPECT_EQ(supervisor_.manager(), nullptr);
  EXPECT_EQ(failed.getCode(), -1);
  EXPECT_EQ(lifecycle.getCode(), 0);
}
