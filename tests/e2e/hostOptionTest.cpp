// --host NAME of acquire, generate, calibrate and calinfo: the task runs on the runtime of the host that
// `travex serve` makes of a state directory, its records crossing to the server and its scans read
// from the served board, or its values written to the served board's DACs and what they received
// read back from the server; a calibration reaches the served board; a host that cannot be reached is
// one line in words.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/signalStop.h"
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
class HostOption : public testing::Test {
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

TEST_F(HostOption, ReadsTheScansOfTheServedBoardThroughTheServersRuntime) {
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
    // 0 V within ten LSBs of the ±10 V range: the served board is mis-calibrated as it left the
    // factory (see CalibrateAndCalinfoReachTheServedBoard).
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

TEST_F(HostOption, AHostItCannotReachOrABoardItDoesNotServeIsOneLine) {
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7562T --channels 0 --host owning-host", code),
            std::vector<std::string>{"travex acquire: host owning-host serves no PCI-7562T"});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --host elsewhere", code),
            std::vector<std::string>{"travex acquire: host elsewhere has no entry in TRAVEX_REMOTE_HOSTS: operation or "
                                     "control code not offered (-50256 qvvxdfu framework/mrl/tRemoteConnection.cpp:28)"});
  EXPECT_EQ(code, 1);
  // What the served boards are the host's own to say.
  const struct {
    std::string arguments, says;
  } refused[] = {
      {"acquire PCI-7566T --channels 0 --host owning-host --state /tmp",
       "travex acquire: --state: not with --host (the host's server serves its own boards)"},
      {"acquire PCI-7566T --channels 0 --host owning-host --input ai0=1",
       "travex acquire: --input: not with --host (a signal goes on an input of a board emulated here)"},
      {"generate PCI-7566T --channels 0 --volts 1 --host owning-host --device 2",
       "travex generate: --device: not with --host (the host's server serves its own boards)"},
      {"calibrate --external 5 --host owning-host",
       "travex calibrate: --external: not with --host (the remoting calibration manager self-calibrates only)"},
      {"calinfo --host owning-host --device x", "travex calinfo: --device: 'x' is not a device number"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.arguments);
    EXPECT_EQ(nTestSupport::runTravex(r.arguments, code), std::vector<std::string>{r.says});
    EXPECT_EQ(code, 2);
  }
  // The names of this machine reach no server: the board is emulated here.
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --samples 2 --output /dev/null --host localhost",
                                    code),
            std::vector<std::string>{"2 scans read"});
  EXPECT_EQ(code, 0);
}
// The DACs of the served board receive the task's values, on demand and from the served board's
// update engine: each line's codes within one code of the value's on the ±10 V range, the volts
// within the served board's factory error.
TEST_F(HostOption, GenerateWritesTheServedBoardsDACs) {
  const auto codeOf = [](double volts) { return std::lround(volts / 10.0 * 32768.0) & 0xFFFF; };
  // The fields of a line of what the DACs received: update, time, then volts and code per channel.
  const auto fields = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
  };
  const std::string received = dir_.path() + "/received.tsv";
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("generate PCI-7566T --channels 0,1 --volts 1.25,-2.5 --output " + received +
                                        " --host " + kHost,
                                    code),
            std::vector<std::string>{"1 update generated"});
  EXPECT_EQ(code, 0);
  auto lines = fileLines(received);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "update\ttime_s\tDev1/ao0 (V)\tDev1/ao0 (code)\tDev1/ao1 (V)\tDev1/ao1 (code)");
  auto row = fields(lines[1]);
  ASSERT_EQ(row.size(), 6u) << lines[1];
  EXPECT_EQ(row[0], 0.0);
  const double volts[] = {1.25, -2.5};
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(row[2 + 2 * c], volts[c], 0.02);
    EXPECT_NEAR(row[3 + 2 * c], static_cast<double>(codeOf(volts[c])), 1.0);
  }

  // A buffered sine regenerated by the served board's update engine at 1 kHz.
  EXPECT_EQ(nTestSupport::runTravex("generate PCI-7566T --channels 0 --sine 2:50 --rate 1000 --updates 40 --output " +
                                        received + " --host " + kHost,
                                    code),
            std::vector<std::string>{"40 updates generated"});
  EXPECT_EQ(code, 0);
  lines = fileLines(received);
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[0], "update\ttime_s\tDev1/ao0 (V)\tDev1/ao0 (code)");
  double first = 0.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    row = fields(lines[i]);
    ASSERT_EQ(row.size(), 4u) << lines[i];
    EXPECT_EQ(row[0], static_cast<double>(i - 1));
    if (i == 1) first = row[1];
    // The updates' times are the served engine's, 1 ms apart.
    EXPECT_NEAR(row[1] - first, 0.001 * static_cast<double>(i - 1), 1e-6);
    const double value = 2.0 * std::sin(2.0 * M_PI * 50.0 * static_cast<double>(i - 1) / 1000.0);
    EXPECT_NEAR(row[2], value, 0.02) << lines[i];
    const double expected = static_cast<double>(codeOf(value));
    // Codes wrap at 0: one code below 0 is 65535.
    const double apart = std::abs(row[3] - expected);
    EXPECT_TRUE(apart <= 1.0 || apart >= 65535.0) << lines[i];
  }
}

// SIGINT and SIGTERM stop generate --host as they stop a local one, every update the served DACs
// received written; the session takes the served task down and the next run is served.
TEST_F(HostOption, ASignalStopsGenerateThroughTheHost) {
  nTestSupport::expectStoppedBySignals({"generate", "PCI-7566T", "--channels", "0", "--sine", "2:50", "--rate", "200",
                                        "--seconds", "1000", "--host", kHost},
                                       "update\ttime_s\tDev1/ao0 (V)\tDev1/ao0 (code)", "updates generated",
                                       dir_.path());
  nQVMDBG100::tStatus2 idle;
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex(
                std::string("generate PCI-7566T --channels 0 --volts 1 --output /dev/null --host ") + kHost, code),
            std::vector<std::string>{"1 update generated"});
  EXPECT_EQ(code, 0);
}

// calibrate --host self-calibrates the served board through the remoting calibration manager;
// calinfo --host in another process reads it back, and so does calinfo on the state directory
// once its server is gone: the calibration is in the served board's EEPROM image.
TEST_F(HostOption, CalibrateAndCalinfoReachTheServedBoard) {
  // Its calibration's settle times pass on a virtual clock.
  ASSERT_EQ(server_.stop(), 0);
  ASSERT_TRUE(server_.start({QV_TRAVEX_PATH, "serve", "--state", dir_.path(), "--virtual-clock"}));
  int code = -1;
  // The mean of ai0 at 0 V over 50 scans read through --host, in LSBs of the ±10 V range.
  const auto meanLSBs = [&] {
    const std::string scans = dir_.path() + "/mean.tsv";
    EXPECT_EQ(acquire("--channels 0 --samples 50 --output " + scans, code), std::vector<std::string>{"50 scans read"});
    const auto lines = fileLines(scans);
    double sum = 0.0;
    for (std::size_t i = 1; i < lines.size(); ++i) sum += std::stod(lines[i].substr(lines[i].rfind('\t') + 1));
    return sum / 50 / (20.0 / 65536);
  };
  // Mis-calibrated as it left the factory, then true to within its noise once calibrated: the
  // scans are the served board's.
  EXPECT_GT(std::abs(meanLSBs()), 2.0);
  const auto calibrated = nTestSupport::runTravex(std::string("calibrate --self --host ") + kHost, code);
  ASSERT_EQ(calibrated.size(), 1u);
  EXPECT_EQ(code, 0) << calibrated[0];
  const std::string prefix = "PCI-7566T device 2 on owning-host: self-calibration stored ";
  ASSERT_EQ(calibrated[0].rfind(prefix, 0), 0u) << calibrated[0];
  const std::string stored = calibrated[0].substr(prefix.size());
  EXPECT_EQ(nTestSupport::runTravex(std::string("calinfo --host ") + kHost + " --device 2", code)[1],
            "  self-calibration " + stored);
  EXPECT_EQ(code, 0);
  EXPECT_LT(std::abs(meanLSBs()), 1.0);
  ASSERT_EQ(server_.stop(), 0);
  const auto local = nTestSupport::runTravex("calinfo --state " + dir_.path() + " --device 2", code);
  EXPECT_EQ(code, 0);
  ASSERT_GE(local.size(), 2u);
  EXPECT_EQ(local[1], "  self-calibration " + stored);
}
}  // namespace
