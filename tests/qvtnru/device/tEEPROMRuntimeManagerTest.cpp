// The EEPROM runtime manager against the framework's supervisor on an emulated board: the blocks of
// every request, the lifecycle and its modes, and the layout upgrade (time zone pinned: the old date
// is taken as local time).
#include "qvtnru/device/tEEPROMRuntimeManager.h"

#include <cstdlib>
#include <ctime>
#include <functional>

#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "qvtnru/device/calibrationDate.h"
#include "tests/qvtnru/device/deviceTestSupport.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTestSupport::tRequest;
using nTestSupport::tRequestLog;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;

namespace {
class EEPROMRuntimeManager : public nTestSupport::DeviceTest {
 protected:
  // A started manager of a new device.
  std::unique_ptr<tEEPROMRuntimeManager> started(nTarnEmu::tEmulatedDevice& d, u32 mode, tStatus2& status) {
    // The one status runs through construction, open and start, and the manager is returned even
    // if one of them failed. Callers therefore check the status, and a test can use this to obtain
    // a manager that was refused.
    auto m = std::make_unique<tEEPROMRuntimeManager>("", d.board().deviceGUID(), d.board().model().productID, status);
    m->open(mode, status);
    m->start(status);
    return m;
  }
};

// One manager call and the request it must cause: the code, then the bytes sent in, then the bytes
// expected back. writeInfoField, for example, sends 8 and gets nothing, while readInfoField sends
// 4 and gets 4.
struct tOperation {
  const char* name;
  std::function<void(tEEPROMRuntimeManager&, tStatus2&)> run;
  tRequest request;
};
}  // namespace

TEST_F(EEPROMRuntimeManager, EveryRequestCarriesItsBlocks) {
  u8 record[kEEPROMRecordSize] = {'a', 0, 'b', 0};
  const tOperation operations[] = {
      {"writeByte", [](auto& m, auto& s) { m.writeByte(382, 115, s); }, {256, 5, 0}},
      {"readByte", [](auto& m, auto& s) { m.readByte(383, s); }, {257, 2, 4}},
      {"writeInfoField", [](auto& m, auto& s) { m.writeInfoField(41, 7, s); }, {258, 8, 0}},
      {"readInfoField", [](auto& m, auto& s) { m.readInfoField(13, s); }, {259, 4, 4}},
      {"readCalibrationConstant", [](auto& m, auto& s) { m.readCalibrationConstant(9, s); }, {261, 4, 4}},
      {"writePassword", [&](auto& m, auto& s) { m.writePassword(record, s); }, {262, 10, 0}},
      {"readPassword", [&](auto& m, auto& s) { m.readPassword(record, s); }, {263, 0, 10}},
      {"readAlternatePassword", [&](auto& m, auto& s) { m.readAlternatePassword(record, s); }, {264, 0, 10}},
      {"writeTextRecord", [&](auto& m, auto& s) { m.writeTextRecord(record, s); }, {265, 10, 0}},
      {"readTextRecord", [&](auto& m, auto& s) { m.readTextRecord(record, s); }, {266, 0, 10}},
      {"writeCalibrationConstant", [](auto& m, auto& s) { m.writeCalibrationConstant(20, 130, s); }, {267, 6, 0}},
      {"268", [](auto& m, auto& s) { sendBareEEPROMRequest(m, 268, s); }, {268, 0, 0}},
      {"readSelfCalibrationTime", [](auto& m, auto& s) { m.readSelfCalibrationTime(s); }, {269, 0, 8}},
      {"writeSelfCalibrationTime", [](auto& m, auto& s) { m.writeSelfCalibrationTime(1, s); }, {270, 8, 0}},
      {"readExternalCalibrationTime", [](auto& m, auto& s) { m.readExternalCalibrationTime(s); }, {271, 0, 8}},
      {"writeExternalCalibrationTime", [](auto& m, auto& s) { m.writeExternalCalibrationTime(1, s); }, {272, 8, 0}},
      {"273", [](auto& m, auto& s) { sendBareEEPROMRequest(m, 273, s); }, {273, 0, 0}},
      {"274", [](auto& m, auto& s) { sendBareEEPROMRequest(m, 274, s); }, {274, 0, 0}},
      {"stop", [](auto& m, auto& s) { m.stop(s); }, {4, 0, 0}},
  };
  auto& d = device(0x2890);
  tStatus2 status;
  // The external calibration mode is needed because the ordinary mode refuses readPassword. The
  // log is opened after the start, so request 1 is not in it.
  auto manager = started(d, kEEPROMModeExternalCalibration, status);
  tRequestLog log(d.board().deviceGUID());
  for (const tOperation& op : operations) {
    op.run(*manager, status);
    EXPECT_EQ(status.getCode(), 0) << op.name;
    ASSERT_FALSE(log.requests.empty()) << op.name;
    EXPECT_EQ(log.requests.back(), op.request) << op.name;
  }
  // Equal counts show that each call sent exactly one request, with no hidden extra ones. stop has
  // to stay last in the table: a request after it would fail with kStatusEEPROMNotStarted.
  EXPECT_EQ(log.requests.size(), std::size(operations));
}

TEST_F(EEPROMRuntimeManager, ReadsAnswerAfterFailuresAsTheirCallersExpect) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.eeprom = contents(0x2890);
  options.eeprom->bytes = {{0x172, 0x42}};
  auto& d = device(0x2890, options);
  tStatus2 status;
  auto manager = started(d, kEEPROMModeOrdinary, status);
  EXPECT_EQ(manager->readByte(0x10172, status), 0x42);  // the address is cut to its low 16 bits
  tRequestLog log(d.board().deviceGUID());

  tStatus2 failing;
  // The two kinds of failure answer differently: a request that was sent and failed gives -1,
  // while a status that already held an error gives 0 and sends nothing. The log's single entry is
  // this request for constant 64.
  EXPECT_EQ(manager->readCalibrationConstant(64, failing), -1);
  EXPECT_EQ(failing.getCode(), -50003);
  tStatus2 incoming;
  incoming.setCode(-7);
  EXPECT_EQ(manager->readCalibrationConstant(9, incoming), 0);
  EXPECT_EQ(manager->readInfoField(7, incoming), 0u);
  EXPECT_EQ(manager->readExternalCalibrationTime(incoming), 0);
  EXPECT_EQ(log.requests.size(), 1u);

  // A record read that fails leaves the caller's buffer as it was.
  u8 record[kEEPROMRecordSize] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  tStatus2 refused;
  manager->readPassword(record, refused);  // not offered in the ordinary mode
  EXPECT_EQ(refused.getCode(), -50256);
  for (u8 b : record) EXPECT_EQ(b, 9);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(EEPROMRuntimeManager, SetModeStopsAStartedManagerAndTheNextStartAppliesTheMode) {
  auto& d = device(0x2890);
  tStatus2 status;
  auto manager = started(d, kEEPROMModeOrdinary, status);
  tRequestLog log(d.board().deviceGUID());
  // Setting the mode that is already in force changes nothing and does not stop the manager.
  manager->setMode(kEEPROMModeOrdinary, status);
  EXPECT_TRUE(log.requests.empty());
  EXPECT_TRUE(manager->isStarted());

  // A different mode needs a restart. setMode sends the stop itself but leaves the start to the
  // caller, so until start runs again the manager cannot serve requests.
  manager->setMode(kEEPROMModeExternalCalibration, status);
  EXPECT_EQ(log.codes(), std::vector<u32>{4});
  EXPECT_FALSE(manager->isStarted());
  manager->start(status);
  EXPECT_EQ(log.codes(), (std::vector<u32>{4, 1}));
  u8 record[kEEPROMRecordSize];
  manager->readPassword(record, status);  // offered in 14694 only
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(manager->getCurrentMode(), kEEPROMModeExternalCalibration);

  // open on an open manager changes the mode the same way.
  manager->open(kEEPROMModeOrdinary, status);
  EXPECT_EQ(log.codes(), (std::vector<u32>{4, 1, 263, 4}));
}

TEST_F(EEPROMRuntimeManager, StopAlwaysEndsClosedAndReleasesTheEEPROM) {
  auto& d = device(0x2890);
  tStatus2 status;
  // Stopping a manager that was never opened, even twice, is not an error.
  tEEPROMRuntimeManager never("", d.board().deviceGUID(), 0x2890, status);
  never.stop(status);
  never.stop(status);
  EXPECT_EQ(status.getCode(), 0);

  auto manager = started(d, kEEPROMModeOrdinary, status);
  tStatus2 second;
  // Another manager on the same board is refused while the first one runs. It gets its own status,
  // so the refusal does not spoil the one used for the first manager.
  auto other = started(d, kEEPROMModeOrdinary, second);
  EXPECT_EQ(second.getCode(), kStatusReservedElsewhere);
  EXPECT_STREQ(second.getComponent(), "qvtnru");
  // The refused manager goes away first; the later success of next then depends on the first
  // manager's stop alone.
  other.reset();

  manager->stop(status);
  manager->stop(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(manager->getRuntime(), nullptr);
  tStatus2 request;
  manager->readInfoField(7, request);
  EXPECT_EQ(request.getCode(), kStatusEEPROMNotStarted);

  tStatus2 after;
  auto next = started(d, kEEPROMModeOrdinary, after);
  EXPECT_EQ(after.getCode(), 0);
  EXPECT_EQ(next->readInfoField(7, after), 11u);
}

namespace {
struct tUpgradeCase {
  const char* label;
  u32 productID;
  u16 constant10;
  u32 field40;
};
void PrintTo(const tUpgradeCase& c, std::ostream* os) { *os << c.label; }

class LayoutUpgrade : public EEPROMRuntimeManager, public testing::WithParamInterface<tUpgradeCase> {
 protected:
  void SetUp() override {
    EEPROMRuntimeManager::SetUp();
    const char* tz = std::getenv("TZ");
    savedTZ_ = tz ? tz : "";
    // Remembers an unset variable apart from an empty one, so that TearDown can restore either;
    // tests later in the same process must not inherit this zone.
    hadTZ_ = tz != nullptr;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);  // UTC-5 in standard time
    // The C library takes over a changed TZ reliably only through tzset, so it follows the change
    // here and again in TearDown.
    tzset();
  }
  void TearDown() override {
    if (hadTZ_) {
      setenv("TZ", savedTZ_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    EEPROMRuntimeManager::TearDown();
  }
  // An old-layout board calibrated on 2001-06-15, constant 10 as given.
  nTarnEmu::tEmulatedDevice& oldBoard(u32 productID, u16 constant10) {
    nTarnEmu::tEmulatedDeviceOptions options;
    options.eeprom = contents(productID);
    options.eeprom->layoutLevel = 10;
    const u32 at = tLayout::workingConstant(tLayout::kConstantOldTemperature);
    // The constant is stored low byte first: 25 becomes 25, 0 and 0x0119 becomes 0x19, 0x01.
    options.eeprom->bytes = {{at, static_cast<u8>(constant10)}, {at + 1, static_cast<u8>(constant10 >> 8)}};
    return device(productID, options);
  }

 private:
  std::string savedTZ_;
  bool hadTZ_ = false;
};
}  // namespace

// Checks the time by hand as follows: 2001-06-15 00:00 UTC is 992563200 seconds after 1970. Adding
// 18000 for UTC-5 and 2082844800 for the years from 1904 to 1970 gives 3075426000.
TEST_P(LayoutUpgrade, WritesTheLocalMidnightAndTheSensorCodeOfTheOldTemperature) {
  const tUpgradeCase& c = GetParam();
  auto& d = oldBoard(c.productID, c.constant10);
  tStatus2 status;
  auto manager = started(d, kEEPROMModeOrdinary, status);
  tRequestLog log(d.board().deviceGUID());
  manager->upgradeCalibrationFormat(status);
  ASSERT_EQ(status.getCode(), 0);
  // Three 259 read the old year, month and day and 261 reads constant 10; 274, 272 and 258 follow,
  // the last two writing the time and the sensor code. The layout level is neither read nor
  // written, which leaves both to the caller. The log is compared before the reads below add to
  // it.
  EXPECT_EQ(log.codes(), (std::vector<u32>{259, 259, 259, 261, 274, 272, 258}));
  // 2001-06-15 00:00 in UTC-5 (the daylight-saving flag is 0), in seconds since 1904.
  EXPECT_EQ(manager->readExternalCalibrationTime(status), 3075426000);
  // The code is cut to a whole number: 25 gives 2457 on the sixteen-bit board and 153 on the
  // twelve-bit one, from 2457.6 and 153.6, the codes that both stand for 0.75 V.
  EXPECT_EQ(d.eeprom().infoField(tLayout::kFieldExternalTemperature), c.field40);
  // The old fields stay, so an upgrade run again computes the same.
  EXPECT_EQ(d.eeprom().infoField(tLayout::kFieldYear), 2001u);
  EXPECT_EQ(d.eeprom().workingConstant(tLayout::kConstantOldTemperature), c.constant10);
  EXPECT_EQ(d.eeprom().externalConstant(20), 128u);
  // The whole contents are compared, so a second run may not alter a single byte. That lets a
  // bring-up repeat an upgrade that was interrupted.
  const auto once = d.eeprom().contents();
  manager->upgradeCalibrationFormat(status);
  EXPECT_EQ(d.eeprom().contents(), once);
}

// 0x0119 is 281, but its low byte is 0x19, or 25, so the third case must give the same 2457 as the
// first.
INSTANTIATE_TEST_SUITE_P(Boards, LayoutUpgrade,
                         testing::Values(tUpgradeCase{"SixteenBit", 0x2890, 25, 2457},
                                         tUpgradeCase{"TwelveBit", 0x2A70, 25, 153},
                                         tUpgradeCase{"OnlyTheLowByteCounts", 0x2890, 0x0119, 2457}));

// Fields beyond the range of int, as an EEPROM may hold them, count on from the dates before them:
// 400 years are 146097 days, whichever field holds them.
TEST_F(LayoutUpgrade, OldDatesBeyondTheRangeOfIntCountOn) {
  // The product is 12622780800 and does not fit in 32 bits, hence the ll.
  constexpr i64 k400Years = 146097ll * 86400;
  struct tCase {
    u32 year, month, day, earlierYear, earlierMonth;
  };
  // 0x80000000 is one more than the largest int and 0xFFFFFFFF the largest u32. In the last case
  // the month carries the distance: 4800 months are 400 years.
  const tCase cases[] = {
      {0x80000000u, 6, 15, 0x80000000u - 400, 6},
      {0xFFFFFFFFu, 6, 15, 0xFFFFFFFFu - 400, 6},
      {2001, 0x80000000u, 15, 2001, 0x80000000u - 4800},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    tStatus2 status;
    const i64 later = nQVTNR100::oldCalibrationSeconds(c.year, c.month, c.day, status);
    const i64 earlier = nQVTNR100::oldCalibrationSeconds(c.earlierYear, c.earlierMonth, c.day, status);
    EXPECT_EQ(status.getCode(), 0);
    // Only the difference is compared. Both dates fall on the same day of the year in the same
    // zone, so the offset cancels out.
    EXPECT_EQ(later - earlier, k400Years);
  }
}

// The manager starts even with a product it does not know, since the ID matters only when the
// board's resolution is needed for the sensor code. That lookup comes after the four reads and
// before 274, 272 and 258, so a failure leaves the EEPROM unwritten. Being a TEST_F, this runs
// once and must not call GetParam.
TEST_F(LayoutUpgrade, UnknownProductSendsNoUpgradeRequest) {
  auto& d = oldBoard(0x2890, 25);
  tStatus2 status;
  tEEPROMRuntimeManager manager("", d.board().deviceGUID(), 0xBEEF, status);
  manager.open(kEEPROMModeOrdinary, status);
  manager.start(status);
  tRequestLog log(d.board().deviceGUID());
  manager.upgradeCalibrationFormat(status);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_EQ(log.codes(), (std::vector<u32>{259, 259, 259, 261}));
}
