// The common base (board identification, the data collector) and the simulated device's manager.
#include "framework/cal/tTokenManager.h"
#include "managerHarness.h"
#include "qvtnru/calibration/tSimulatedCalibrationManager.h"

namespace {
using namespace nManagerHarness;
using nQVCAL100::tCalibrationContext;
using nQVTNR100::tBaseMFXCalibrationManager;
using nQVTNR100::tSimulatedCalibrationManager;

// Records what the base hands to its derived class.
class tProbe : public tSimulatedCalibrationManager {
 public:
  // Records the arguments and then forwards them, so the manager under test still behaves as the
  // simulated one.
  void initialize(const nQVORB100::tGUID& device, const nQVTNR100::tBoardDescriptor* board,
                  nQVMRL120::tDriverProxy& proxy, tStatus2& status) override {
    ++initializeCalls;
    initializedBoard = board;
    initializedDevice = device;
    tSimulatedCalibrationManager::initialize(device, board, proxy, status);
  }
  void externalCalibrate(f64 volts, tStatus2& status) override {
    // Recorded before forwarding, so a call shows up here even if the simulated manager then
    // refuses it or the status already holds an error.
    references.push_back(volts);
    tSimulatedCalibrationManager::externalCalibrate(volts, status);
  }
  u32 initializeCalls = 0;
  const nQVTNR100::tBoardDescriptor* initializedBoard = nullptr;
  nQVORB100::tGUID initializedDevice{};
  std::vector<f64> references;
};

using BaseManager = ManagerTest;

// attach gets the product from the device, looks up its board record and passes that on with the
// device's GUID. The test sees this through the arguments that reach the overridden initialize.
TEST_F(BaseManager, AttachFindsTheBoardAndHandsItOn) {
  auto& d = device();
  tProbe probe;
  tStatus2 s;
  probe.attach(proxyOf(d), s);
  EXPECT_EQ(s.getCode(), 0);
  ASSERT_EQ(probe.initializeCalls, 1u);
  ASSERT_NE(probe.initializedBoard, nullptr);
  EXPECT_EQ(probe.initializedBoard->productID, kBoard);
  EXPECT_TRUE(probe.initializedDevice == d.board().deviceGUID());
}

// An unknown product still reaches initialize, with a null board and the error in the status.
// Operations called later therefore have to check for the missing record themselves.
TEST_F(BaseManager, UnknownProductLeavesNoBoardAndEveryOperationGuarded) {
  nTarnEmu::tEmulatedDeviceOptions options;
  // Makes the emulated driver report a product that the catalogue does not hold.
  options.driver.productID = 0x1234;
  auto& d = device(u"", u"", options);
  tProbe probe;
  tStatus2 s;
  probe.attach(proxyOf(d), s);
  EXPECT_EQ(s.getCode(), -223747);
  EXPECT_STREQ(s.getFile(), "source/qvmfxr/tBaseMFXCalibrationManager");
  EXPECT_EQ(s.getLine(), 0);
  EXPECT_EQ(probe.initializeCalls, 1u);
  EXPECT_EQ(probe.initializedBoard, nullptr);
  // Nothing reads a missing board record afterwards.
  tStatus2 later;
  u32 token = 0;
  probe.openSession(u"", token, later);
  // `later` started without an error, so this code comes from the missing board and is not carried
  // over from attach.
  EXPECT_EQ(later.getCode(), -200445);
  tStatus2 word;
  EXPECT_EQ(probe.getCalibrationDescriptorWord(word), 0u);
  tCalibrationContext context;
  tStatus2 c;
  // The context is complete, with the same three values as the "External" case below, so the
  // missing board is the one reason left to refuse it.
  context.setI32(nQVCAL100::kAttributeCalibrationManagerCode, 15853, c);
  context.setI32(nQVCAL100::kAttributeCalibrationKind, 14830, c);
  context.setF64(nQVCAL100::kAttributeReferenceVoltage, 7.5, c);
  probe.calibrateWithContext(context, c);
  EXPECT_EQ(c.getCode(), -200445);
  // The refusal comes before externalCalibrate is called, not from inside it.
  EXPECT_TRUE(probe.references.empty());
}

TEST_F(BaseManager, AttachStopsOnAFailedProductQuery) {
  auto& d = device();
  // Makes the driver answer code 11 with -50003. Unlike an unknown product, a failed query ends
  // attach before initialize, and the driver's code comes through unchanged.
  d.driver().failCode(11, -50003);
  tProbe probe;
  tStatus2 s;
  probe.attach(proxyOf(d), s);
  EXPECT_EQ(s.getCode(), -50003);
  EXPECT_EQ(probe.initializeCalls, 0u);
}

struct tContextCase {
  const char* name;
  // An f64 holds a 32-bit integer exactly, so one pair type can carry both kinds of value and the
  // cast back to i32 loses nothing.
  std::vector<std::pair<i32, f64>> attributes;  // 8960 as f64, the others as i32
  i32 code;
  std::vector<f64> references;
};

class ContextCheck : public ManagerTest, public testing::WithParamInterface<tContextCase> {};

// calibrateWithContext should go on to externalCalibrate when the manager code and the kind match.
// The probe's list of references tells a refusal before that call from a failure later.
TEST_P(ContextCheck, CallsExternalCalibrateOnlyForThisBoardsExternalCalibration) {
  auto& d = device();
  tProbe probe;
  tStatus2 s;
  probe.attach(proxyOf(d), s);
  tCalibrationContext context;
  for (auto [id, v] : GetParam().attributes) {
    if (id == nQVCAL100::kAttributeReferenceVoltage)
      context.setF64(id, v, s);
    else
      context.setI32(id, static_cast<i32>(v), s);
  }
  // Makes sure the code checked below comes from calibrateWithContext and not from attach or from
  // filling the context.
  ASSERT_EQ(s.getCode(), 0);
  probe.calibrateWithContext(context, s);
  EXPECT_EQ(s.getCode(), GetParam().code);
  EXPECT_EQ(probe.references, GetParam().references);
}

// A wrong value gives -200445 and an absent attribute -50150. "NoReference" differs from the other
// failures: manager code and kind match, the voltage lookup fails and returns 0.0, and
// externalCalibrate is still called with that 0.0 under the error. The probe logs before
// forwarding, hence {0.0} and not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Contexts, ContextCheck,
    testing::Values(tContextCase{"External", {{8962, 15853}, {10757, 14830}, {8960, 7.5}}, 0, {7.5}},
                    tContextCase{"OtherKind", {{8962, 15853}, {10757, 14831}, {8960, 7.5}}, -200445, {}},
                    tContextCase{"OtherManager", {{8962, 15854}, {10757, 14830}, {8960, 7.5}}, -200445, {}},
                    tContextCase{"NoKind", {{8962, 15853}, {8960, 7.5}}, -50150, {}},
                    tContextCase{"NoReference", {{8962, 15853}, {10757, 14830}}, -50150, {0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseManager, OffersTheDataCollectorOnlyAndRefusesItsCollectionOperations) {
  tSimulatedCalibrationManager manager;
  tStatus2 s;
  nQVORB100::tObject* collector = manager.getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, s);
  ASSERT_NE(collector, nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVCAL110::iCalibrationDataCollector>(collector), nullptr);
  // The object is itself a calibration manager, yet getInterface does not hand out that class; a
  // null ID gives null as well.
  EXPECT_EQ(manager.getInterface(&nQVCAL110::iCalibrationManager::___classID, s), nullptr);
  EXPECT_EQ(manager.getInterface(nullptr, s), nullptr);
  tStatus2 failed;
  failed.setCode(-1);
  // With an error already in the status, even the class that is offered gives null.
  EXPECT_EQ(manager.getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, failed), nullptr);

  tCalibrationContext context;
  nQVCAL110::iCalibrationDataCollector& c = manager;
  using tOp = std::function<void(tStatus2&)>;
  // The operations are wrapped as functions of a status so that the loop can run them both with
  // and without an earlier error.
  const std::vector<tOp> ops = {
      [&](tStatus2& st) { c.beginDataCollection(context, st); }, [&](tStatus2& st) { c.collectData(context, st); },
      [&](tStatus2& st) { c.getCollectedData(context, st); },    [&](tStatus2& st) { c.abortDataCollection(st); },
      [&](tStatus2& st) { c.endDataCollection(context, st); },  [&](tStatus2& st) { c.getRequiredData(context, st); }};
  for (const tOp& op : ops) {
    tStatus2 st;
    op(st);
    EXPECT_EQ(st.getCode(), -50150);
    EXPECT_STREQ(st.getComponent(), "qvtnru");
    // The second call starts with an error set. The operation must keep -7 and not replace it with
    // its own -50150.
    tStatus2 held;
    held.setCode(-7);
    op(held);
    EXPECT_EQ(held.getCode(), -7);
  }
}

// The abstract base can be found by name but has no instances of its own. The two concrete
// managers are created by name, and the cast confirms that they derive from it.
TEST_F(BaseManager, IsAbstractAndTheManagersAreCreatedByName) {
  i32 code = 0;
  const nQVORB100::tClass* base = nQVORB100::tClass::forName("nQVTNR100::tBaseMFXCalibrationManager", code);
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(base->isAbstract());
  for (const char* name : {"nQVTNR100::tSimulatedCalibrationManager", "nQVTNR100::tTarnSeriesCalibrationManager"}) {
    tStatus2 s;
    auto* manager = nQVTNR100::createByName<nQVCAL110::iCalibrationManager>(name, s);
    ASSERT_NE(manager, nullptr) << name;
    EXPECT_NE(nQVORB100::castTo<tBaseMFXCalibrationManager>(manager), nullptr);
    EXPECT_STREQ(manager->getClass()->getName(), name);
    // An object created by name is deleted through its class, which reports failure in the status.
    nQVTNR100::deleteObjectByClass(manager, s);
    EXPECT_EQ(s.getCode(), 0);
  }
}

// The simulated manager.
class SimulatedManager : public ManagerTest {
 protected:
  // Sets the two flags on the fixture's copy and calls initialize directly, without attach, so a
  // test can choose what the board record offers.
  tSimulatedCalibrationManager& attached(u32 externalFlag = 1, u32 selfFlag = 1) {
    copy.calibration.externalCalibrationFlag = externalFlag;
    copy.calibration.selfCalibrationFlag = selfFlag;
    tStatus2 s;
    manager.initialize({}, &copy.board, proxyOf(device()), s);
    EXPECT_EQ(s.getCode(), 0);
    return manager;
  }
  // Declared before `manager`, so it is destroyed after it and the board pointer given to
  // initialize stays valid for the manager's lifetime.
  tBoardCopy copy{kBoard};
  tSimulatedCalibrationManager manager;
};

TEST_F(SimulatedManager, OneSessionAtATimeTrackedByItsToken) {
  auto& m = attached();
  u32 token = 0;
  tStatus2 s;
  m.openSession(u"anything", token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_NE(token, 0u);
  u32 second = 0;
  tStatus2 again;
  // The refused open leaves `second` at 0 and the first session in place, as the close further
  // down shows.
  m.openSession(u"", second, again);
  EXPECT_EQ(again.getCode(), -224628);
  EXPECT_EQ(second, 0u);
  // A nonzero value that is not the session's token. The refusal must not end the session, or the
  // correct close below would fail.
  u32 stale = token + 1;
  tStatus2 wrong;
  m.closeSession(0, stale, wrong);
  EXPECT_EQ(wrong.getCode(), -200112);
  // closeSession zeroes the token it is given, so a copy is passed and `token` keeps the old value
  // for the check on the token table.
  u32 held = token;
  tStatus2 close;
  m.closeSession(1, held, close);
  EXPECT_EQ(close.getCode(), 0);
  EXPECT_EQ(held, 0u);
  // The token went back to the token table; no session is open now.
  tStatus2 gone;
  // Deleting the token again has to fail, which shows that closeSession had already released it.
  nQVMSAI100::tTokenManager::deleteToken(token, gone);
  EXPECT_NE(gone.getCode(), 0);
  // With no session open, a zero token must not pass as matching the absence of a session.
  u32 none = 0;
  tStatus2 closed;
  m.closeSession(0, none, closed);
  EXPECT_EQ(closed.getCode(), -200112);
}

TEST_F(SimulatedManager, AnswersEveryOperationWithoutHardware) {
  auto& m = attached();
  tStatus2 s;
  EXPECT_TRUE(m.getCalibrationTime(0, s) == nQVPAL100::tSSTimeAbsolute{});
  EXPECT_TRUE(m.getCalibrationTime(1, s) == nQVPAL100::tSSTimeAbsolute{});
  EXPECT_EQ(m.getCalibrationTemperature(1, s), 0.0);
  m.writeTextRecord(u"hello", s);
  // The write was accepted without an error, but the text is not kept.
  EXPECT_TRUE(m.readTextRecord(s).empty());
  EXPECT_EQ(m.getMaximumTextLength(s), 5u);
  EXPECT_EQ(m.isSelfCalibrationSupported(s), 1u);
  EXPECT_EQ(m.getCalibrationDescriptorWord(s), 12u);
  m.selfCalibrate(s);
  m.restoreExternalCalibration(s);
  m.externalCalibrate(100.0, s);  // no range check here
  m.changePassword(u"", u"12345", s);
  // The calls above share one status, so a single check shows that none of them left an error.
  EXPECT_EQ(s.getCode(), 0);
  m.changePassword(u"", u"123456", s);
  // Together with the call before it this pins the password limit: five characters pass, six are
  // refused.
  EXPECT_EQ(s.getCode(), -200109);
  EXPECT_TRUE(log.empty());  // no runtime manager, no EEPROM request
}

TEST_F(SimulatedManager, RefusesWhatTheBoardRecordDoesNotOffer) {
  // With both flags at 0 the operations below are refused. Each runs on its own status, so one
  // refusal cannot hide the next.
  auto& m = attached(0, 0);
  using tOp = std::function<void(tStatus2&)>;
  u32 token = 0;
  const std::vector<tOp> refused = {[&](tStatus2& s) { m.openSession(u"", token, s); },
                                    [&](tStatus2& s) { m.selfCalibrate(s); },
                                    [&](tStatus2& s) { m.restoreExternalCalibration(s); },
                                    [&](tStatus2& s) { m.externalCalibrate(7.0, s); }};
  for (const tOp& op : refused) {
    tStatus2 s;
    op(s);
    EXPECT_EQ(s.getCode(), -200445);
    EXPECT_STREQ(s.getFile(), "source/qvmfxr/cal/managers/tSimulatedCalibrationManager");
  }
  tStatus2 s;
  // Asking about support is a plain query: it answers 0 and is not among the refused operations.
  EXPECT_EQ(m.isSelfCalibrationSupported(s), 0u);
  tStatus2 held;
  held.setCode(-3);
  // Under an earlier error the queries answer 0, where a clean status gave 5 and 12 in the test of
  // the operations.
  EXPECT_EQ(m.getMaximumTextLength(held), 0u);
  EXPECT_EQ(m.getCalibrationDescriptorWord(held), 0u);
}
}  // namespace
