// travex acquire --host: the task runs on the runtime of the host that `travex serve` makes of a
// state directory, its records crossing to the server and its scans read from the served board;
// a host that cannot be reached is one line in words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/tServerProcess.h"

namespace {
constexpr const char* kHost = "owning-host";

std::vector<std::string> fileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// travex serve over a state directory holding a PCI-7566T as device 2 (a number no local board of
// the client would take), and the host name mapped to its socket.
class AcquireHost : public testing::Test {
 protected:
  void SetUp() override {
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 2;
    options.stateDirectory = dir_.path();
    std::string error;
    ASSERT_NE(nTarnEmu::tEmulatedDevice::create(0x2890, options, error), nullptr) << error;
    ASSERT_TRUE(server_.start({QV_TRAVEX_PATH, "serve", "--state", dir_.path()}));
    nQVTest::mapRemoteHost(kHost, dir_.path() + "/remote");
  }
  void TearDown() override {
    if (server_.pid() > 0) {
      EXPECT_EQ(server_.stop(), 0);
    }
    ::unsetenv(nQVMRL110::kRemoteHostsVariable);
  }
  std::vector<std::string> acquire(const std::string& arguments, int& code) {
    return nTestSupport::runTravex("acquire PCI-7566T " + arguments + " --host " + kHost, code);
  }

  nQVTest::tTempDir dir_;
  nQVTest::tServerProcess server_;
};

TEST_F(AcquireHost, ReadsTheScansOfTheServedBoardThroughTheServersRuntime) {
  const std::string scans = dir_.path() + "/scans.tsv";
  int code = -1;
  // Hardware-timed by DMA: every record of the task (the library's, the routing and the stream
  // records) is rebuilt on the server, whose board converts the scans.
  EXPECT_EQ(acquire("--channels 0,3 --rate 1000 --samples 50 --output " + scans, code),
            std::vector<std::string>{"50 scans read"});
  EXPECT_EQ(code, 0);
  const auto lines = fileLines(scans);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "scan\ttime_s\tDev1/ai0 (V)\tDev1/ai3 (V)");
  double first = -1.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    unsigned long long scan = 0;
    double time = 0.0, a = 1.0, b = 1.0;
    ASSERT_TRUE(in >> scan >> time >> a >> b) << lines[i];
    EXPECT_EQ(scan, i - 1);
    if (i == 1) first = time;
    // The stream's rate and its acquisition start come back from the server.
    EXPECT_NEAR(time - first, 0.001 * static_cast<double>(i - 1), 1e-9);
    // 0 V within ten LSBs of the ±10 V range.
    EXPECT_NEAR(a, 0.0, 10 * 20.0 / 65536);
    EXPECT_NEAR(b, 0.0, 10 * 20.0 / 65536);
  }
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 0.05);
  // The session ended with the command, its primitives down; the next run (on demand) is served.
  nQVMDBG100::tStatus2 idle;
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  EXPECT_EQ(idle.getCode(), 0);
  const auto onDemand = acquire("--channels 1 --on-demand --samples 2", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(onDemand.size(), 4u);
  EXPECT_EQ(onDemand[3], "2 scans read");

  // Once the server is gone, no server answers for the host.
  EXPECT_EQ(server_.stop(), 0);
  EXPECT_EQ(acquire("--channels 0", code),
            std::vector<std::string>{"travex acquire: no server answers for host owning-host: no runtime server "
                                     "answers for the host (-88705 qvvxdfu framework/mrl/tRemoteConnection.cpp:28)"});
  EXPECT_EQ(code, 1);
}

TEST_F(AcquireHost, AHostItCannotReachOrABoardItDoesNotServeIsOneLine) {
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7562T --channels 0 --host owning-host", code),
            std::vector<std::string>{"travex acquire: host owning-host serves no PCI-7562T"});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --host elsewhere", code),
            std::vector<std::string>{"travex acquire: host elsewhere has no entry in TRAVEX_REMOTE_HOSTS: operation or "
                                     "control code not offered (-50256 qvvxdfu framework/mrl/tRemoteConnection.cpp:28)"});
  EXPECT_EQ(code, 1);
  // The names of this machine reach no server: the board is emulated here.
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --samples 2 --output /dev/null --host localhost",
                                    code),
            std::vector<std::string>{"2 scans read"});
  EXPECT_EQ(code, 0);
}
}  // namespace
