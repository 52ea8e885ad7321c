#pragma once
// The remote side of the fuzz programs. tFuzzPeer stands in for the runtime server of a host: a
// thread that accepts connections on the host's socket and answers each message with what its
// answer function returns (none: that connection closes). The remoting scenario is what the
// library's remoting calibration manager asks of a device's host, operation by operation.
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "framework/orb/tGUID.h"
#include "tests/fuzz/fuzzSupport.h"
#include "tests/helpers/remoteHost.h"

namespace nFuzz {
inline constexpr const char* kRemoteHost = "fuzz-host";

// A stream socket connected to the server socket in `directory`; -1 when none answers.
int connectTo(const std::string& directory);
// One message each way on a connected socket; none when the peer closed or did not answer.
std::optional<tBytes> askPeer(int fd, const tBytes& request);

class tFuzzPeer {
 public:
  using tAnswer = std::function<std::optional<tBytes>(u32 connection, const tBytes& request)>;
  using tClosed = std::function<void(u32 connection)>;
  // Listens on the socket that kRemoteHost maps to (a directory of its own).
  tFuzzPeer(tAnswer answer, tClosed closed = {});
  ~tFuzzPeer();
  tFuzzPeer(const tFuzzPeer&) = delete;
  tFuzzPeer& operator=(const tFuzzPeer&) = delete;

 private:
  void serve();
  tAnswer answer_;
  tClosed closed_;
  nQVTest::tTempDir dir_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// The devices' host for the remoting scenario: the library with a 16-bit board in memory, the
// runtime server of this process on the socket `host` maps to.
class tRemoteBench {
 public:
  static constexpr u32 kProduct = 0x18B0;
  static constexpr u32 kDeviceNumber = 60;
  tRemoteBench();
  ~tRemoteBench();
  tRemoteBench(const tRemoteBench&) = delete;
  tRemoteBench& operator=(const tRemoteBench&) = delete;
  const nQVORB100::tGUID& device() const;
  const std::string& socketDirectory() const;
  // Waits until no session of the server is open, then clears the device's logs.
  void awaitIdle();
  void clearLogs();

 private:
  struct tParts;
  tParts* parts_;
};

// The managers a remoting manager may ask the device's host for.
inline constexpr const char* kRemoteManagerClasses[] = {"nQVTNR100::tTarnSeriesCalibrationManager",
                                                        "nQVTNR100::tSimulatedCalibrationManager"};
// Every remote operation of a remoting calibration manager for `device` on kRemoteHost, asking for
// the manager class `manager`: attach, both calibration times and temperatures, the text record
// read and written, the three words, and (when `selfCalibrate`) a self-calibration.
void runRemotingScenario(const nQVORB100::tGUID& device, const char* manager, bool selfCalibrate);
}  // namespace nFuzz
