// travex serve as the owning host of a state directory's boards, and the demo's remote-calibration
// step, which starts it as a second process.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

#include "emulator/tEEPROMImage.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/host/brokerObjects.h"
#include "framework/mrl/iDriverClient.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/orb/tClass.h"
#include "framework/os/loader.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/tRemotingSupervisorRuntime.h"
#include "tests/helpers/tServerProcess.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tChildProcess.h"

using nQVMDBG100::tStatus2;

// A board is created and destroyed first, so that only its image stays in the directory; the
// server process must then find it, announce it and answer for it. The GUID ties these together:
// it is copied from the board, expected in the banner and used to address the remote call.
TEST(TravexServe, ServesTheBoardsOfItsStateUntilStopped) {
  nQVTest::tTempDir dir;
  nQVORB100::tGUID guid;
  {
    // A board brought up before: its EEPROM image is what makes it a board of the state.
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 2;
    options.stateDirectory = dir.path();
    std::string error;
    auto device = nTarnEmu::tEmulatedDevice::create(0x18B0, options, error);
    ASSERT_NE(device, nullptr) << error;
    guid = device->board().deviceGUID();
  }
  nQVTest::tServerProcess server;
  ASSERT_TRUE(server.start({QV_TRAVEX_PATH, "serve", "--state", dir.path()}));
  char text[40];
  guid.toText(text);
  EXPECT_EQ(server.banner(), std::vector<std::string>{std::string("serving PCI-7432T (0x18B0) device 2 ") + text});

  nQVTest::mapRemoteHost("owning-host", dir.path() + "/remote");
  tStatus2 status;
  u8 bytes[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock out(bytes, 4);
  // Code 11 goes out with no input block and fills the four bytes behind out; read as a u32 they
  // must be 0x18B0, the product ID the board was created with.
  nQVMRL110::controlRemoteDriver("owning-host", guid, 11, nullptr, &out, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(nQVMRL100::tDelegatingControlParameterBlock(out).readU32(status), 0x18B0u);

  EXPECT_EQ(server.stop(), 0);
  EXPECT_EQ(server.rest(), std::vector<std::string>{"stopped"});
  // stat fails once the socket file is gone, so a nonzero result is the expected one: an orderly
  // stop removes the socket.
  struct stat st {};
  EXPECT_NE(::stat((dir.path() + "/remote/runtime.sock").c_str(), &st), 0);
  ::unsetenv(nQVMRL110::kRemoteHostsVariable);
}

// The calibration is driven from this process and its result is checked twice: through the manager
// while the server runs, and in the EEPROM image after the server has stopped.
TEST(TravexServe, ARemoteSelfCalibrationLeavesTheServedBoardCalibrated) {
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  i32 lookup = 0;
  // The lookup needs the library loaded first. GTEST_SKIP returns from the test, so the library is
  // freed before it.
  if (!nQVORB100::tClass::forName("nQVTNR100::tTarnSeriesCalibrationManager", lookup)) {
    nQVOS::freeLibrary(library);
    GTEST_SKIP() << "the local calibration manager is not built";
  }
  using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
  nQVTest::tTempDir dir;
  // Nothing is created in the directory beforehand, so the board comes from the server itself:
  // product 0x2890 as device 1, which the banner check below confirms.
  const std::string image = nTarnEmu::tEEPROMImage::pathFor(dir.path(), 0x2890, 1);
  nQVTest::tServerProcess server;
  ASSERT_TRUE(server.start({QV_TRAVEX_PATH, "serve", "--state", dir.path(), "--virtual-clock"}));
  std::string error;
  u32 runsBefore = 0;
  {
    // Read while the server holds the image: it is written atomically, so a copy is consistent.
    auto before = nTarnEmu::tEEPROMImage::open(image, nTarnEmu::tEEPROMContents(), error);
    ASSERT_NE(before, nullptr) << error;
    runsBefore = before->infoField(tLayout::kFieldRunCount);
  }
  nQVTest::mapRemoteHost("owning-host", dir.path() + "/remote");
  const std::string& banner = server.banner().at(0);
  // rfind with start position 0 matches only at the beginning, which makes this a prefix test. The
  // GUID is left out because the test learns it from this same line, parsing from the brace on.
  ASSERT_EQ(banner.rfind("serving PCI-7566T (0x2890) device 1 {", 0), 0u) << banner;
  nQVORB100::tGUID guid{};
  ASSERT_TRUE(nQVORB100::tGUID::fromText(banner.c_str() + banner.find('{'), guid));

  tStatus2 status;
  auto* client = nQVMHST100::newObjectAs<nQVMRL120::iDriverClient>("nQVTNR100::tDriverClient", status);
  ASSERT_NE(client, nullptr);
  nQVMRL120::tDriverProxy proxy(guid, "owning-host", status);
  client->initialize(proxy, status);
  auto* broker = nQVORB100::castTo<nQVCAL100::iCalibrationManagerBroker>(
      client->getInterface(&nQVCAL100::iCalibrationManagerBroker::___classID, status));
  ASSERT_NE(broker, nullptr);
  nQVCAL100::iCalibrationManager* manager = broker->getCalibrationManager(status);
  ASSERT_NE(manager, nullptr);
  // Calibration times count seconds from 1904 while std::time counts from 1970, so the start is
  // shifted before the two are compared.
  const u64 started = static_cast<u64>(std::time(nullptr)) + nQVPAL100::kSecondsFrom1904To1970;
  manager->selfCalibrate(status);
  EXPECT_EQ(status.getCode(), 0);
  const u64 recorded = manager->getCalibrationTime(0, status).high;
  // The recorded second may be one behind: with started at 1000, a recorded 999 passes and 998
  // fails.
  EXPECT_GE(recorded + 1, started);
  // Teardown runs in reverse order of use: the manager goes back to its broker, then the client is
  // deleted, and the library is freed only after the last use of its objects.
  broker->releaseCalibrationManager();
  nQVMRL100::deleteThroughClass(client);
  EXPECT_EQ(server.stop(), 0);

  // The run is recorded in the board's EEPROM on the owning host.
  auto after = nTarnEmu::tEEPROMImage::open(image, nTarnEmu::tEEPROMContents(), error);
  ASSERT_NE(after, nullptr) << error;
  EXPECT_EQ(after->infoField(tLayout::kFieldRunCount), runsBefore + 1);
  i64 seconds = 0;
  after->read(tLayout::kSelfCalibrationTime, &seconds, 8, status);
  EXPECT_EQ(static_cast<u64>(seconds), recorded);
  nQVOS::freeLibrary(library);
  ::unsetenv(nQVMRL110::kRemoteHostsVariable);
}

// One peer's restores and runs, in any order, leave the server serving: 510 twice, then 508.
TEST(TravexServe, RestoresAndRunsOfOnePeerInAnyOrder) {
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  nQVTest::tTempDir dir;
  nQVTest::tServerProcess server;
  ASSERT_TRUE(server.start({QV_TRAVEX_PATH, "serve", "--state", dir.path(), "--virtual-clock"}));
  nQVTest::mapRemoteHost("owning-host", dir.path() + "/remote");
  const std::string& banner = server.banner().at(0);
  nQVORB100::tGUID guid{};
  ASSERT_TRUE(nQVORB100::tGUID::fromText(banner.c_str() + banner.find('{'), guid));
  {
    tStatus2 status;
    // The peer is confined to this block, so it is destroyed before the last call checks that the
    // server still answers.
    nTestSupport::tRemotingSupervisorRuntime peer("owning-host", 0x2890, guid, "nQVTNR100::tTarnSeriesCalibrationManager",
                                                  status);
    for (u32 code : {510u, 510u, 508u, 510u}) {
      peer.control(code, status);
      EXPECT_EQ(status.getCode(), 0) << code;
    }
  }
  // Another session is served after them.
  tStatus2 status;
  u8 bytes[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock out(bytes, 4);
  nQVMRL110::controlRemoteDriver("owning-host", guid, 11, nullptr, &out, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(server.stop(), 0);
  nQVOS::freeLibrary(library);
  ::unsetenv(nQVMRL110::kRemoteHostsVariable);
}

TEST(TravexServe, GoesWithTheProgramThatStartedIt) {
  nQVTest::tTempDir dir;
  nTravex::tChildProcess parent;
  ASSERT_TRUE(parent.start({QV_ORPHAN_PARENT, QV_TRAVEX_PATH, "serve", "--state", dir.path()}));
  std::string line;
  ASSERT_TRUE(parent.waitFor("child ", line, nullptr, 30'000));
  // The prefix has six characters, so "child 4321" yields 4321.
  const pid_t server = static_cast<pid_t>(std::stol(line.substr(6)));
  // The server is a grandchild, so waitpid cannot watch it. A pidfd can: it becomes readable when
  // the process exits, and it keeps meaning this process even if the number is reused. It is
  // opened before the parent is killed, while the server is still expected to run.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, server, 0));
  ASSERT_GE(exited, 0);
  ::kill(parent.pid(), SIGKILL);
  pollfd p{exited, POLLIN, 0};
  // poll returns 1 when the server has exited and 0 when 20 seconds pass without that; in the
  // second case the server is killed below so that the test leaves no process behind.
  const bool gone = ::poll(&p, 1, 20'000) == 1;
  EXPECT_TRUE(gone) << "travex serve (pid " << server << ") outlived its parent";
  if (!gone) ::kill(server, SIGKILL);
  ::close(exited);
  // It stopped as a server stops: its socket is gone with it.
  struct stat st {};
  EXPECT_NE(::stat((dir.path() + "/remote/runtime.sock").c_str(), &st), 0);
}

TEST(TravexServe, SaysWhyItCannotListenAndWhichCheckFailed) {
  nQVTest::tTempDir dir;
  const std::string socketDir = dir.path() + "/remote";
  { std::ofstream(socketDir) << "not a directory"; }
  int status = -1;
  // The redirections apply from left to right: standard error goes to the captured output first,
  // then standard output is discarded, so lines holds errors alone.
  const auto lines =
      nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " serve --state " + dir.path() + " 2>&1 >/dev/null", status);
  ASSERT_EQ(lines.size(), 1u);
  // The expected text ends at the colon after the source path, so whatever follows it may change
  // without failing the test.
  EXPECT_EQ(lines[0].rfind("travex serve: cannot listen in " + socketDir + ": " + socketDir +
                               " is not a directory (a link is not followed) (-88705 qvvxdfu "
                               "framework/mrl/tRuntimeServer.cpp:",
                           0),
            0u)
      << lines[0];
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(TravexServe, NeedsAStateDirectory) {
  int exitCode = 0;
  nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " serve 2>/dev/null", exitCode);
  EXPECT_NE(exitCode, 0);
}

// The step runs: a skip (or a failure) of it fails here.
TEST(DemoRemoteCalibration, CalibratesThroughTravexServe) {
  nQVTest::tTempDir dir;
  int exitCode = -1;
  std::string line;
  // Only the line of this step is kept. If the demo prints none, line stays empty and the prefix
  // check below fails.
  for (const std::string& l : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --state " + dir.path(), exitCode))
    if (l.find(" remote-calibration:") != std::string::npos) line = l;
  EXPECT_EQ(line.rfind("ok remote-calibration: PCI-7566T self-calibrated on owning-host through the remoting proxy", 0), 0u)
      << line;
  EXPECT_TRUE(WIFEXITED(exitCode) && WEXITSTATUS(exitCode) == 0) << exitCode;
}

// A server that TRAVEX_REMOTE_HOSTS names is used when it answers (the first entry's does not): the
// demo starts none of its own and leaves that one serving.
TEST(DemoRemoteCalibration, UsesAServerTheVariableNames) {
  // Two directories keep the server's state apart from the demo's, so a remote directory under
  // demo would point to a server the demo started itself.
  nQVTest::tTempDir served, demo;
  nQVTest::tServerProcess server;
  ASSERT_TRUE(server.start({QV_TRAVEX_PATH, "serve", "--state", served.path(), "--virtual-clock"}));
  // The variable set below holds name=directory pairs separated by colons. The directory for gone
  // does not exist, so the demo has to go on to lab, whose directory holds this server's socket.
  const std::string socketDirectory = served.path() + "/remote";
  ::setenv(nQVMRL110::kRemoteHostsVariable, ("gone=" + demo.path() + "/none:lab=" + socketDirectory).c_str(), 1);
  int exitCode = -1;
  std::string line;
  for (const std::string& l : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo --state " + demo.path(), exitCode))
    if (l.find(" remote-calibration:") != std::string::npos) line = l;
  EXPECT_EQ(line.rfind("ok remote-calibration: PCI-7566T self-calibrated on lab through the remoting proxy (the server "
                       "that TRAVEX_REMOTE_HOSTS names, " + socketDirectory + "/runtime.sock); code 502: self-calibration time ",
                       0),
            0u)
      << line;
  EXPECT_TRUE(WIFEXITED(exitCode) && WEXITSTATUS(exitCode) == 0) << exitCode;
  struct stat st {};
  EXPECT_NE(::stat((demo.path() + "/remote").c_str(), &st), 0);
  tStatus2 idle;
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle("lab", 20'000, idle), 0u);
  EXPECT_EQ(idle.getCode(), 0);
  EXPECT_EQ(server.stop(), 0);
  ::unsetenv(nQVMRL110::kRemoteHostsVariable);
}
