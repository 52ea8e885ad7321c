// The local board's calibration manager against an emulated board's EEPROM and lower driver, with
// recording runtime managers and calibrator.
#include <algorithm>

#include "framework/dbg/tStatus2Description.h"
#include "managerHarness.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"

namespace {
using namespace nManagerHarness;
using nQVPAL100::tWString;
using nQVTNR100::tTarnSeriesCalibrationManager;

constexpr char16_t kPassword[] = u"qx7";

// Each test works on an emulated board through its EEPROM and control codes. `copy` is a private
// copy of the board's descriptors, so a test may alter it before calling attached() without
// touching the shared table.
class TarnManager : public ManagerTest {
 protected:
  void TearDown() override {
    manager.reset();  // while the library's start-up objects live
    ManagerTest::TearDown();
  }
  // A manager on a fresh emulated board with `password` in record 263 and `alternate` in 264.
  tTarnSeriesCalibrationManager& attached(const std::u16string& password = kPassword,
                                          const std::u16string& alternate = u"", const char* host = nullptr) {
    board = &device(password, alternate);
    tStatus2 s;
    nQVMRL120::tDriverProxy proxy(board->board().deviceGUID(), host, s);
    manager = std::make_unique<tTarnSeriesCalibrationManager>();
    manager->initialize(board->board().deviceGUID(), &copy.board, proxy, s);
    EXPECT_EQ(s.getCode(), 0);
    // Forgets the control codes sent during setup, so holds() sees only what the test itself
    // causes.
    board->driver().clearControlLog();
    return *manager;
  }
  // The token returned here is what closeSession must be given. Opening is expected to succeed, so
  // tests of refused passwords call openSession directly.
  u32 open(const std::u16string& password = kPassword) {
    u32 token = 0;
    tStatus2 s;
    manager->openSession(tWString(password.c_str()), token, s);
    EXPECT_EQ(s.getCode(), 0);
    return token;
  }
  // Control codes 5 and 6 the lower driver received.
  std::vector<u32> holds() const {
    std::vector<u32> out;
    for (u32 c : board->driver().controlLog())
      if (c == 5 || c == 6) out.push_back(c);
    return out;
  }
  // `mark` is an earlier size of eepromCodes(), so only later accesses count, and of those only
  // the writes. Zero covers the whole test.
  std::vector<u32> writesSince(size_t mark) const {
    std::vector<u32> out;
    const std::vector<u32> codes = eepromCodes();
    for (size_t i = mark; i < codes.size(); ++i)
      if (writes(codes[i])) out.push_back(codes[i]);
    return out;
  }
  // The 20 V span over 65536 codes, less the sensor's 0.5 V offset, at 10 mV per degree. Code 2457
  // gives about 24.98 degrees and code 0 gives -50.
  static f64 celsius(u32 code) { return (code * 20.0 / 65536 - 0.5) * 100.0; }

  tBoardCopy copy{kBoard};
  nTarnEmu::tEmulatedDevice* board = nullptr;
  std::unique_ptr<tTarnSeriesCalibrationManager> manager;
};

TEST_F(TarnManager, SessionPasswordsAndTokens) {
  auto& m = attached(kPassword, u"alt");
  u32 token = 0;
  tStatus2 wrong;
  // A prefix of the stored password is not enough: the lengths must match too.
  m.openSession(u"qx", token, wrong);
  EXPECT_EQ(wrong.getCode(), -200110);
  EXPECT_EQ(token, 0u);
  EXPECT_FALSE(m.hasEEPROMManager());  // torn down

  token = open(u"alt");  // the second record is accepted too
  EXPECT_NE(token, 0u);
  tStatus2 extra;
  m.externalCalibrate(7.0, extra);
  ASSERT_EQ(extra.getCode(), 0);

  // A wrong password or a second session leaves the live session and its stack alone.
  for (auto [password, code] : {std::pair{u"nope", -200110}, std::pair{kPassword, -224628}}) {
    u32 other = 0;
    tStatus2 s;
    m.openSession(password, other, s);
    EXPECT_EQ(s.getCode(), code);
    EXPECT_EQ(other, 0u);
    EXPECT_TRUE(m.isSessionOpen());
    EXPECT_TRUE(m.hasStack());
  }
  // Flipping one bit gives a value sure to differ from the live token. Closing with it must fail
  // and leave the session open, so the right token still works afterwards.
  u32 stale = token ^ 1;
  tStatus2 s;
  m.closeSession(1, stale, s);
  EXPECT_EQ(s.getCode(), -200112);
  EXPECT_TRUE(m.isSessionOpen());
  tStatus2 closing;
  m.closeSession(1, token, closing);
  EXPECT_EQ(closing.getCode(), 0);
  EXPECT_EQ(token, 0u);
  u32 none = 0;
  tStatus2 noSession;
  m.closeSession(0, none, noSession);
  EXPECT_EQ(noSession.getCode(), -200112);
  // An external calibration writes nothing by itself, and closing with 1 cancels it, so the whole
  // test leaves the EEPROM unwritten.
  EXPECT_TRUE(writesSince(0).empty());
}

// An empty alternate record means there is no alternate. If it were compared like the main one, an
// empty password would open each board that has none set.
TEST_F(TarnManager, AnEmptyAlternateRecordAcceptsNothingButAnEmptyPasswordRecordAcceptsEmpty) {
  auto& m = attached(kPassword, u"");
  u32 token = 0;
  tStatus2 s;
  m.openSession(u"", token, s);
  EXPECT_EQ(s.getCode(), -200110);
  attached(u"", u"");
  EXPECT_NE(open(u""), 0u);
}

TEST_F(TarnManager, ExternalCalibrationNeedsAnOpenSession) {
  auto& m = attached();
  tStatus2 s;
  m.externalCalibrate(7.0, s);
  EXPECT_EQ(s.getCode(), -200112);
  EXPECT_STREQ(s.getFile(), "source/qvmfxr/zrk/tarnseries/tTarnSeriesCalibrationManager");
  EXPECT_EQ(s.getLine(), 0);
  // The session check comes first, so no runtime object is created and the board is not put on
  // hold.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(holds().empty());
}

struct tReferenceCase {
  f64 volts;
  bool accepted;
};
class ReferenceRange : public TarnManager, public testing::WithParamInterface<tReferenceCase> {};

TEST_P(ReferenceRange, IsCheckedBeforeAnyStackIsBuilt) {
  auto& m = attached();
  open();
  log.clear();
  tStatus2 s;
  m.externalCalibrate(GetParam().volts, s);
  if (GetParam().accepted) {
    EXPECT_EQ(s.getCode(), 0);
    // The log shows the voltage with three decimals, which the first five characters of to_string
    // match: 6.0 becomes "6.000".
    EXPECT_NE(std::find(log.begin(), log.end(), "calibrate external " + std::to_string(GetParam().volts).substr(0, 5)),
              log.end());
    return;
  }
  EXPECT_EQ(s.getCode(), -200153);
  EXPECT_FALSE(m.hasStack());
  EXPECT_TRUE(steps().empty());
  const auto* d = s.getDescription();
  ASSERT_NE(d, nullptr);
  std::vector<std::pair<i32, std::string>> items;
  for (u32 i = 0; i < d->getReportItemCount(); ++i)
    items.push_back({d->getReportItemKey(i), d->getReportItemValue(i)->toText().c_str()});
  // The error carries the permitted range as report items, the lower bound under 179 and the upper
  // under 180.
  EXPECT_EQ(items, (std::vector<std::pair<i32, std::string>>{{179, "6"}, {180, "9.998"}}));
}
// Both ends belong to the range: 6.0 and 9.998 pass, while a millivolt below and a tenth of a
// millivolt above are refused.
INSTANTIATE_TEST_SUITE_P(Bounds, ReferenceRange,
                         testing::Values(tReferenceCase{5.999, false}, tReferenceCase{9.9981, false},
                                         tReferenceCase{6.0, true}, tReferenceCase{9.998, true}));

TEST_F(TarnManager, SelfCalibrationRunsPresetsCalibratorRecordingAndTeardownInOrder) {
  auto& m = attached();
  tLogAI::codes = {2457, 2458};
  tStatus2 s;
  m.selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  // The stack is built and the caldacs are preset before the calibrator runs, and results are
  // recorded only after it succeeds. The temperature is measured during the recording, so the AI
  // manager has to stay open until then.
  const tLog expected = {"new ai", "new caldacs", "new ao", "calibrator initialize", "caldac open", "caldac 301",
                         "calibrate self",
                         // recording the run
                         "eeprom 268", "eeprom 256", "eeprom 256", "ai configure 264/257 divisor 1000 samples 1000",
                         "ai read", "eeprom 258", "eeprom 270", "caldac 300",
                         // teardown
                         "ai close", "caldac close", "ao stop", "calibrator deleted"};
  EXPECT_EQ(steps(), expected);
  EXPECT_EQ(holds(), (std::vector<u32>{5, 6}));
  EXPECT_FALSE(m.hasStack());
  EXPECT_FALSE(m.hasEEPROMManager());
  // The mean of 2457 and 2458 is 2457.5, and the record keeps the whole code 2457. Degrees are
  // worked out from that code on reading, which is why the value below equals celsius(2457).
  EXPECT_EQ(board->eeprom().infoField(41), 2457u);  // the mean, truncated
  tStatus2 r;
  EXPECT_DOUBLE_EQ(m.getCalibrationTemperature(0, r), celsius(2457));
  EXPECT_NE(m.getCalibrationTime(0, r).high, 0u);
  EXPECT_EQ(r.getCode(), 0);
}

TEST_F(TarnManager, ASelfCalibrationThatCannotBracketRecordsNothingAndStillReleasesTheHold) {
  auto& m = attached();
  tRecordingCalibrator::result = -200157;
  tStatus2 s;
  m.selfCalibrate(s);
  EXPECT_EQ(s.getCode(), -200545);
  EXPECT_STREQ(s.getComponent(), "qvtnru");
  // A failed run must leave the previous record untouched, yet the release and the teardown still
  // happen. The calibrator's -200157 is reported as -200545.
  EXPECT_TRUE(writesSince(0).empty());
  EXPECT_EQ(holds(), (std::vector<u32>{5, 6}));
  EXPECT_FALSE(m.hasStack());
}

TEST_F(TarnManager, SelfCalibrationWithoutAHoldSendsNoRelease) {
  auto& m = attached();
  // Taking the hold is what fails here. Sending code 6 afterwards would release something this run
  // never obtained.
  board->driver().failCode(5, -50003);
  tStatus2 s;
  m.selfCalibrate(s);
  EXPECT_EQ(s.getCode(), -50003);
  EXPECT_EQ(holds(), (std::vector<u32>{5}));
  EXPECT_FALSE(m.hasStack());
}

// The proxy names another host, so the run is refused before any runtime object is created.
TEST_F(TarnManager, SelfCalibrationOfAnotherHostIsRefused) {
  auto& m = attached(kPassword, u"", "elsewhere");
  tStatus2 s;
  m.selfCalibrate(s);
  EXPECT_EQ(s.getCode(), -50150);
  EXPECT_TRUE(log.empty());
}

TEST_F(TarnManager, ExternalCalibrationIsRecordedAtCloseAndCopiedIntoTheSelfValues) {
  auto& m = attached();
  tLogAI::codes = {3000};
  u32 token = open();
  tStatus2 s;
  m.externalCalibrate(7.5, s);
  ASSERT_EQ(s.getCode(), 0);
  // The hold lasts from the calibration to the end of the session, so that closing can still
  // record or cancel it.
  EXPECT_EQ(holds(), (std::vector<u32>{5}));  // 6 is owed until the close
  const size_t mark = eepromCodes().size();
  m.closeSession(0, token, s);
  ASSERT_EQ(s.getCode(), 0);
  // Code 272 stores the external time. It is the one write that a session without a calibration
  // also makes, as the end of this test shows.
  EXPECT_EQ(writesSince(mark), (std::vector<u32>{268, 256, 256, 258, 272, 273, 270, 258}));
  EXPECT_EQ(holds(), (std::vector<u32>{5, 6}));
  EXPECT_EQ(board->eeprom().infoField(40), 3000u);
  // Field 40 holds the external temperature code and 41 the self one. An external calibration
  // replaces both, and the self time below equals the external time exactly, not merely nearly.
  EXPECT_EQ(board->eeprom().infoField(41), 3000u);
  tStatus2 r;
  const auto external = m.getCalibrationTime(1, r);
  EXPECT_TRUE(m.getCalibrationTime(0, r) == external);
  EXPECT_DOUBLE_EQ(m.getCalibrationTemperature(1, r), celsius(3000));
  EXPECT_EQ(r.getCode(), 0);

  // A later session without a calibration writes only the external time and owes no release.
  token = open();
  const size_t second = eepromCodes().size();
  m.closeSession(0, token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(writesSince(second), (std::vector<u32>{272}));
  EXPECT_EQ(holds(), (std::vector<u32>{5, 6}));
}

TEST_F(TarnManager, CancelWritesNothingButReloadsTheCaldacsAndReleasesTheHold) {
  auto& m = attached();
  u32 token = open();
  tStatus2 s;
  m.externalCalibrate(7.5, s);
  // Clearing the log after the calibration means that a "caldac 300" found below must come from
  // the close.
  log.clear();
  m.closeSession(1, token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_TRUE(writesSince(0).empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "caldac 300"), log.end());
  EXPECT_EQ(holds(), (std::vector<u32>{5, 6}));
  EXPECT_FALSE(m.hasStack());
}

TEST_F(TarnManager, StoredTimesAndTemperaturesOfZeroAreReported) {
  auto& m = attached();
  tLogAI::codes = {0};
  tStatus2 s;
  m.selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  tStatus2 t;
  // A stored code of 0 still converts, to (0 - 0.5) * 100 = -50, but -200542 comes with it. The
  // value is returned along with the error and not replaced.
  EXPECT_DOUBLE_EQ(m.getCalibrationTemperature(0, t), -50.0);
  EXPECT_EQ(t.getCode(), -200542);
  // No external calibration yet on a board whose record holds none.
  tStatus2 e;
  const u32 external = board->eeprom().infoField(40);
  m.getCalibrationTemperature(1, e);
  // The expectation follows what the emulated board holds: an external field of 0 must report
  // -200544, and any other value reads without an error.
  EXPECT_EQ(e.getCode(), external == 0 ? -200544 : 0);
}

TEST_F(TarnManager, ChangePasswordChecksTheOldOneAndTheLength) {
  auto& m = attached();
  tStatus2 s;
  m.changePassword(kPassword, u"wxyz", s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_NE(open(u"wxyz"), 0u);
  // This replaces the manager, so `m` no longer refers to a living object and the rest of the test
  // goes through `manager`. The fresh board has its first password again.
  attached();
  const size_t mark = eepromCodes().size();
  tStatus2 longer;
  // Four units were accepted above, and five are one too many. The length is refused before
  // anything is written.
  manager->changePassword(kPassword, u"vwxyz", longer);
  EXPECT_EQ(longer.getCode(), -200109);
  EXPECT_TRUE(writesSince(mark).empty());
  EXPECT_EQ(eepromCodes().back(), 4u);  // the privileged access is stopped again
  tStatus2 wrongOld;
  manager->changePassword(u"nope", u"ab", wrongOld);
  EXPECT_EQ(wrongOld.getCode(), -200110);
  EXPECT_EQ(eepromCodes().back(), 4u);
  // After both refusals the password from before still opens a session.
  EXPECT_NE(open(kPassword), 0u);
}

TEST_F(TarnManager, TextRecordKeepsFiveUnits) {
  auto& m = attached();
  tStatus2 s;
  m.writeTextRecord(u"abcdefg", s);
  // A positive code is a warning: the first five units are stored and the rest dropped.
  EXPECT_EQ(s.getCode(), 200013);
  tStatus2 r;
  EXPECT_TRUE(m.readTextRecord(r) == u"abcde");
  tStatus2 shortText;
  m.writeTextRecord(u"abc", shortText);
  EXPECT_EQ(shortText.getCode(), 0);
  // The shorter text must replace the longer one completely. Leftover units would read back as
  // "abcde".
  EXPECT_TRUE(m.readTextRecord(r) == u"abc");
  EXPECT_EQ(m.getMaximumTextLength(r), 5u);
  EXPECT_EQ(m.isSelfCalibrationSupported(r), 1u);
  EXPECT_EQ(m.getCalibrationDescriptorWord(r), 12u);
}

TEST_F(TarnManager, RestoreExternalCalibrationLoadsTheExternalSetAndCopiesItsValues) {
  auto& m = attached();
  tStatus2 s;
  m.restoreExternalCalibration(s);
  EXPECT_EQ(s.getCode(), 0);
  // No AI manager or calibrator appears, because the stored external values are loaded and copied
  // without measuring anything.
  const tLog expected = {"new caldacs", "caldac open", "caldac 301", "eeprom 273", "eeprom 271", "eeprom 270",
                         "eeprom 259", "eeprom 258", "caldac 300", "caldac close"};
  EXPECT_EQ(steps(), expected);
  EXPECT_EQ(board->eeprom().infoField(41), board->eeprom().infoField(40));
}

TEST_F(TarnManager, ACalibratorClassThatIsNoCalibratorFailsTheBuild) {
  // The name is a registered class, so creating it works and only the cast to a calibrator fails.
  // The build therefore stops before the calibrator is initialised and before the hold is taken.
  copy.calibration.calibratorClass = "nQVTNR100::tSimulatedCalibrationManager";
  auto& m = attached();
  tStatus2 s;
  m.selfCalibrate(s);
  EXPECT_EQ(s.getCode(), -89000);
  EXPECT_TRUE(holds().empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "calibrator initialize"), 0);
  tStatus2 again;
  // A second run has to fail in the same way, which shows that the first left no half-built stack
  // to be taken for a finished one.
  m.selfCalibrate(again);
  EXPECT_EQ(again.getCode(), -89000);
}

TEST_F(TarnManager, WithoutABoardNothingReadsTheRecord) {
  auto& d = device();
  tStatus2 s;
  nQVMRL120::tDriverProxy proxy(d.board().deviceGUID(), nullptr, s);
  tTarnSeriesCalibrationManager m;
  tStatus2 failed;
  // Initialising with a status that has already failed makes the manager keep that code, and each
  // operation below reports it in place of touching the missing board.
  failed.setCode(-223747);
  m.initialize({}, nullptr, proxy, failed);
  using tOp = std::function<void(tStatus2&)>;
  u32 token = 0;
  const std::vector<tOp> ops = {[&](tStatus2& st) { m.openSession(kPassword, token, st); },
                                [&](tStatus2& st) { m.getCalibrationTime(0, st); },
                                [&](tStatus2& st) { m.getCalibrationTemperature(0, st); },
                                [&](tStatus2& st) { m.changePassword(u"", u"", st); },
                                [&](tStatus2& st) { m.readTextRecord(st); },
                                [&](tStatus2& st) { m.writeTextRecord(u"", st); },
                                [&](tStatus2& st) { m.selfCalibrate(st); },
                                [&](tStatus2& st) { m.restoreExternalCalibration(st); }};
  for (const tOp& op : ops) {
    tStatus2 st;
    op(st);
    EXPECT_EQ(st.getCode(), -223747);
  }
  // This call gets a status of its own outside the loop because its result is checked as well:
  // without a board the descriptor word is 0.
  EXPECT_EQ(m.getCalibrationDescriptorWord(s), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(TarnManager, DestructionInASessionRecordsNothing) {
  auto& m = attached();
  open();
  tStatus2 s;
  m.externalCalibrate(7.5, s);
  const size_t mark = eepromCodes().size();
  // Destroying the manager acts like a cancel as far as the record goes: only a close with 0 may
  // store a calibration. The later reset in TearDown then finds nothing to delete.
  manager.reset();
  EXPECT_TRUE(writesSince(mark).empty());
}
}  // namespace
