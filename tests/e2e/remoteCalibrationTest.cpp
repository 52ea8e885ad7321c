// Remote calibration across two processes: this process loads the library and calibrates an
// emulated board of a second process (the test server, which loads the library too and serves the
// board with the test calibration manager registered under the local manager's name) through the
// remoting calibration manager.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "emulator/tEEPROMImage.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/mrl/iDriverClient.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/runtimeStatus.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/orb/streamValues.h"
#include "framework/os/loader.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "qvtnru/device/iRemoteManagerClass.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/tRemotingSupervisorRuntime.h"
#include "tests/helpers/tServerProcess.h"

using nQVMDBG100::tStatus2;

namespace {
constexpr const char* kHost = "owning-host";
constexpr const char* kLocalManager = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr u32 kProduct = 0x2890;  // PCI-7566T

u64 nowSince1904() { return static_cast<u64>(std::time(nullptr)) + nQVPAL100::kSecondsFrom1904To1970; }

// Deletes a manager created by name through its class.
struct tManagerDeleter {
  void operator()(nQVCAL110::iCalibrationManager* m) const { nQVMRL100::deleteThroughClass(m); }
};
using tManager = std::unique_ptr<nQVCAL110::iCalibrationManager, tManagerDeleter>;

class RemoteCalibration : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
    // The same board in this process, in memory: its GUID, and a lower driver for local proxies.
    std::string error;
    local_ = nTarnEmu::tEmulatedDevice::create(kProduct, nTarnEmu::tEmulatedDeviceOptions{}, error);
    ASSERT_NE(local_, nullptr) << error;
    socketDir_ = dir_.path() + "/remote";
    nQVTest::mapRemoteHost(kHost, socketDir_);
    nQVMRL110::remoteDropConnectionAfter(0);
  }
  void TearDown() override {
    nQVMRL110::remoteDropConnectionAfter(0);
    if (server_.pid() > 0) {
      EXPECT_EQ(server_.stop(), 0);
    }
    local_.reset();
    if (library_) nQVOS::freeLibrary(library_);
  }
  void startServer(bool localCalibration = false) {
    std::vector<std::string> argv{QV_REMOTE_TEST_SERVER, "--dir", socketDir_, "--gate-fd", "3", "--report-fd", "4",
                                  "--library", QV_LIBRARY_PATH, "--state", dir_.path(), "--board", "0x2890"};
    if (localCalibration) argv.push_back("--local-calibration");
    ASSERT_TRUE(server_.start(argv, true));
  }
  nQVORB100::tGUID device() const { return local_->board().deviceGUID(); }

  // The library's remoting manager attached to a proxy of the board on `host`, asking for `remoteClass`.
  tManager manager(const char* host, const char* remoteClass = kLocalManager) {
    tStatus2 status;
    tManager m(nQVMHST100::newObjectAs<nQVCAL110::iCalibrationManager>("nQVTNR100::tRemotingCalibrationManager", status));
    EXPECT_NE(m, nullptr);
    nQVMRL120::tDriverProxy proxy(device(), host, status);
    m->attach(proxy, status);
    auto* remote = nQVORB100::castTo<nQVTNR100::iRemoteManagerClass>(m.get());
    EXPECT_NE(remote, nullptr);
    if (remote) remote->setRemoteManagerClass(remoteClass, status);
    EXPECT_EQ(status.getCode(), 0);
    return m;
  }
  // The self-calibration time in the server's EEPROM image (read once the server has stopped).
  i64 storedSelfCalibrationTime() {
    EXPECT_EQ(server_.stop(), 0);
    std::string error;
    auto image = nTarnEmu::tEEPROMImage::open(nTarnEmu::tEEPROMImage::pathFor(dir_.path(), kProduct, 1),
                                              nTarnEmu::tEEPROMContents(), error);
    EXPECT_NE(image, nullptr) << error;
    i64 seconds = 0;
    tStatus2 status;
    if (image) image->read(nQVTNR100::tTarnSeriesEEPROMLayout::kSelfCalibrationTime, &seconds, 8, status);
    return seconds;
  }

  nQVTest::tTempDir dir_;
  std::string socketDir_;
  nQVOS::tModule* library_ = nullptr;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> local_;
  nQVTest::tServerProcess server_;
};
}  // namespace

TEST_F(RemoteCalibration, ARemoteSelfCalibrationThroughTheDeviceClientCalibratesTheServersBoard) {
  startServer();
  const u64 started = nowSince1904();
  ASSERT_TRUE(server_.openGate());
  tStatus2 status;
  auto* client = nQVMHST100::newObjectAs<nQVMRL120::iDriverClient>("nQVTNR100::tDriverClient", status);
  ASSERT_NE(client, nullptr);
  nQVMRL120::tDriverProxy proxy(device(), kHost, status);
  client->initialize(proxy, status);
  client->checkDevice(status);  // the EEPROM of the server's board, through a remote runtime
  auto* broker = nQVORB100::castTo<nQVCAL100::iCalibrationManagerBroker>(
      client->getInterface(&nQVCAL100::iCalibrationManagerBroker::___classID, status));
  ASSERT_NE(broker, nullptr);
  nQVCAL100::iCalibrationManager* m = broker->getCalibrationManager(status);
  ASSERT_NE(m, nullptr);
  m->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(server_.nextReport(), 'S');
  EXPECT_EQ(server_.nextReport(), 'E');
  const u64 recorded = m->getCalibrationTime(0, status).high;
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_GE(recorded, started);
  broker->releaseCalibrationManager();
  nQVMRL100::deleteThroughClass(client);
  EXPECT_EQ(static_cast<u64>(storedSelfCalibrationTime()), recorded);
}

TEST_F(RemoteCalibration, EachCodeRoundTripsWithItsBlocks) {
  startServer();
  tManager m = manager(kHost);
  tStatus2 status;
  EXPECT_EQ(m->getCalibrationTemperature(0, status), 20.25);  // 503
  EXPECT_EQ(m->getCalibrationTemperature(1, status), 21.25);
  EXPECT_EQ(m->getMaximumTextLength(status), 5u);         // 506
  EXPECT_EQ(m->isSelfCalibrationSupported(status), 1u);   // 507
  EXPECT_EQ(m->getCalibrationDescriptorWord(status), 12u);  // 509
  m->writeTextRecord(u"cal 7", status);                   // 513
  EXPECT_TRUE(m->readTextRecord(status) == u"cal 7");      // 506, then 505
  const nQVPAL100::tSSTimeAbsolute factory = m->getCalibrationTime(1, status);  // 502
  EXPECT_GT(factory.high, 0u);
  EXPECT_EQ(factory.low, 0u);
  EXPECT_EQ(status.getCode(), 0);

  // Code 510, which the proxy never sends, is served: sent here through a runtime of the host.
  nTestSupport::tRemotingSupervisorRuntime runtime(kHost, kProduct, device(), kLocalManager, status);
  runtime.control(510, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(server_.nextReport(), 'R');
}

TEST_F(RemoteCalibration, ARemoteAndALocalCalibrationOfOneBoardConflict) {
  startServer(true);
  // The server's own self-calibration holds the board.
  ASSERT_EQ(server_.nextReport(), 'S');
  tManager m = manager(kHost);
  tStatus2 conflict;
  m->selfCalibrate(conflict);
  EXPECT_EQ(conflict.getCode(), -200324);
  ASSERT_TRUE(server_.openGate());
  EXPECT_EQ(server_.nextReport(), 'E');
  // Once the local one has ended, the remote one runs.
  ASSERT_TRUE(server_.openGate());
  tStatus2 status;
  m->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(server_.nextReport(), 'S');
  EXPECT_EQ(server_.nextReport(), 'E');
}

TEST_F(RemoteCalibration, AProxyOnTheLoopbackAddressIsOnTheLocalHost) {
  tManager m = manager("127.0.0.1");
  tStatus2 s1, s2, s3;
  m->selfCalibrate(s1);
  m->getCalibrationTime(0, s2);
  m->writeTextRecord(u"x", s3);
  for (tStatus2* s : {&s1, &s2, &s3}) EXPECT_EQ(s->getCode(), -50150);
}

TEST_F(RemoteCalibration, ADroppedConnectionFailsTheClientWhileTheServersCalibrationRunsToItsEnd) {
  startServer();
  tManager m = manager(kHost);
  const u64 started = nowSince1904();
  // The fourth request of the self-calibration is its control (after apply, reserve and commit).
  nQVMRL110::remoteDropConnectionAfter(4);
  tStatus2 status;
  m->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), nQVMRL100::kStatusConnectionLost);
  // The calibration started on the server after the client heard of the drop, and ends there.
  EXPECT_EQ(server_.nextReport(), 'S');
  ASSERT_TRUE(server_.openGate());
  EXPECT_EQ(server_.nextReport(), 'E');
  // The session ends after it, and with it the supervisor and its manager.
  tStatus2 idle;
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  EXPECT_EQ(idle.getCode(), 0);
  // The board is free again and shows that calibration.
  ASSERT_TRUE(server_.openGate());
  tManager again = manager(kHost);
  tStatus2 next;
  again->selfCalibrate(next);
  EXPECT_EQ(next.getCode(), 0);
  m.reset();
  again.reset();
  EXPECT_GE(static_cast<u64>(storedSelfCalibrationTime()), started);
}

TEST_F(RemoteCalibration, APeerNamingAnotherClassIsRefusedWithoutCreatingIt) {
  startServer();
  tManager probe = manager(kHost, "nRemoteTest::tProbeManager");
  tStatus2 refused;
  probe->selfCalibrate(refused);
  EXPECT_EQ(refused.getCode(), -89000);
  EXPECT_STREQ(refused.getComponent(), "qvtnru");
  // The next thing the server reports is the offered manager's calibration, not the probe's birth.
  ASSERT_TRUE(server_.openGate());
  tManager m = manager(kHost);
  tStatus2 status;
  m->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(server_.nextReport(), 'S');
}
