/*
 * Runs a socket server on a thread of its own, sets up an in-process runtime server with an
 * emulated device, and drives a remoting client. The peer's thread alone handles its connections
 * and calls both callbacks, so these must tolerate running outside the thread that made the peer;
 * the destructor reaches it through a pipe. runRemotingScenario goes wherever kRemoteHost is
 * mapped at the time, while awaitIdle connects to the bench server's own directory.
 */
#include "tests/fuzz/fuzzPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/remoteProtocol.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/mrl/tDriverProxy.h"
#include "qvtnru/calibration/tRemotingCalibrationManager.h"

namespace nFuzz {
namespace {
constexpr i32 kAnswerTimeoutMs = 5'000;
constexpr u32 kCalibrationHoldCode = 5;
constexpr i32 kHoldRefused = -50103;

bool socketAddress(const std::string& directory, sockaddr_un& address) {
  const std::string path = directory + "/" + nQVMRL110::kRuntimeSocketName;
  address = {};
  address.sun_family = AF_UNIX;
  // The copy below includes the terminating null, so a path that exactly fills sun_path is refused
  // too.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

// The caller owns the returned descriptor and must close it; a failed connect closes it here.
int connectTo(const std::string& directory) {
  sockaddr_un address;
  if (!socketAddress(directory, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

std::optional<tBytes> askPeer(int fd, const tBytes& request) {
  nQVMRL110::tBytes reply;
  if (!nQVMRL110::sendMessage(fd, request.data(), request.size()) ||
      nQVMRL110::receiveMessage(fd, reply, kAnswerTimeoutMs) != nQVMRL110::eReceive::kMessage)
    return std::nullopt;
  return tBytes(reply.begin(), reply.end());
}

// The order matters: the socket listens before the host name is mapped to it, and the thread
// starts last because serve() reads both wake_ and listener_.
tFuzzPeer::tFuzzPeer(tAnswer answer, tClosed closed) : answer_(std::move(answer)), closed_(std::move(closed)) {
  const std::string directory = dir_.path() + "/remote";
  check(::mkdir(directory.c_str(), 0700) == 0 && ::pipe2(wake_, O_CLOEXEC) == 0, "no socket directory");
  sockaddr_un address;
  check(socketAddress(directory, address), "a socket path too long");
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check(listener_ >= 0 && ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 16) == 0,
        "cannot listen");
  nQVTest::mapRemoteHost(kRemoteHost, directory);
  thread_ = std::thread([this] { serve(); });
}

// The thread waits in poll without a timeout, so a byte in the pipe is what ends it. The join must
// come before the descriptors are closed, as the thread polls them until then.
tFuzzPeer::~tFuzzPeer() {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
  thread_.join();
  ::close(listener_);
  for (int fd : wake_) ::close(fd);
  ::unsetenv(nQVMRL110::kRemoteHostsVariable);
}

void tFuzzPeer::serve() {
  std::map<u32, int> connections;
  // Connection ids count up and are not the descriptors, which the system reuses after a close. A
  // callback can therefore tell a new connection from an earlier one.
  u32 next = 0;
  auto drop = [&](u32 id) {
    ::close(connections[id]);
    connections.erase(id);
    if (closed_) closed_(id);
  };
  for (;;) {
    // Rebuilt on each round: the pipe is entry 0, the listener entry 1 and the connections follow,
    // so ids[i] belongs to polled[i + 2].
    std::vector<pollfd> polled = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    std::vector<u32> ids;
    for (const auto& [id, fd] : connections) {
      polled.push_back({fd, POLLIN, 0});
      ids.push_back(id);
    }
    // A failed poll, for example one interrupted by a signal, leaves no results to use, so the
    // round starts again.
    if (::poll(polled.data(), polled.size(), -1) < 0) continue;
    if (polled[0].revents) break;
    if (polled[1].revents & POLLIN) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // This connection is not in ids yet; its messages are first looked at in the next round.
      if (fd >= 0) connections[next++] = fd;
    }
    // Walks the ids copied before the poll, because drop() erases from the map during the loop.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Any event counts, not just POLLIN, so a hang-up also reaches the receive below and ends in
      // a drop.
      if (!polled[i + 2].revents) continue;
      nQVMRL110::tBytes request;
      std::optional<tBytes> reply;
      if (nQVMRL110::receiveMessage(connections[ids[i]], request, 0) == nQVMRL110::eReceive::kMessage)
        reply = answer_(ids[i], tBytes(request.begin(), request.end()));
      // A failed receive, an answer function that returns none and a failed send all close the
      // connection and report it through closed_.
      if (!reply || !nQVMRL110::sendMessage(connections[ids[i]], reply->data(), reply->size())) drop(ids[i]);
    }
  }
  while (!connections.empty()) drop(connections.begin()->first);
}

// Members are destroyed in reverse order, so the server goes before the device it serves; keep the
// device first.
struct tRemoteBench::tParts {
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device;
  std::unique_ptr<nQVTest::tInProcessServer> server;
};

tRemoteBench::tRemoteBench() : parts_(new tParts) {
  startLibrary();
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = kDeviceNumber;
  std::string error;
  parts_->device = nTarnEmu::tEmulatedDevice::create(kProduct, options, error);
  check(parts_->device != nullptr, "no emulated device");
  // A calibration run takes seconds: the board refuses the hold that a run begins with, so that a
  // self-calibration a peer asks for ends at once.
  parts_->device->driver().failCode(kCalibrationHoldCode, kHoldRefused);
  parts_->server = std::make_unique<nQVTest::tInProcessServer>(kRemoteHost);
  check(parts_->server->ready(), "no runtime server");
}

tRemoteBench::~tRemoteBench() { delete parts_; }

const nQVORB100::tGUID& tRemoteBench::device() const { return parts_->device->board().deviceGUID(); }
const std::string& tRemoteBench::socketDirectory() const { return parts_->server->socketDirectory(); }

void tRemoteBench::awaitIdle() {
  // Straight to the server's socket: the host's name may map to a peer in front of it.
  const int fd = connectTo(socketDirectory());
  check(fd >= 0, "the runtime server does not answer");
  nQVMDBG100::tStatus2 status;
  nQVORB100::tBufferObjectWriter hello, await;
  hello.writeU32(static_cast<u32>(nQVMRL110::eRemoteOp::kHello), status);
  hello.writeU32(nQVMRL110::kRemoteMagic, status);
  hello.writeU32(nQVMRL110::kRemoteVersion, status);
  await.writeU32(static_cast<u32>(nQVMRL110::eRemoteOp::kAwaitIdle), status);
  await.writeU32(10'000, status);
  // The hello goes first on the same connection; if it gets no reply, the await is not sent.
  const bool idle = askPeer(fd, tBytes(hello.data(), hello.data() + hello.size())) &&
                    askPeer(fd, tBytes(await.data(), await.data() + await.size()));
  ::close(fd);
  check(idle, "the runtime server does not become idle");
  clearLogs();
}

void tRemoteBench::clearLogs() { clearDeviceLogs(*parts_->device); }

void runRemotingScenario(const nQVORB100::tGUID& device, const char* manager, bool selfCalibrate) {
  using nQVMDBG100::tStatus2;
  // Each time, temperature and text operation gets a status of its own, so that an error a peer
  // provokes in one is not carried into the next. The three word queries share one status.
  nQVTNR100::tRemotingCalibrationManager remoting;
  tStatus2 attach;
  nQVMRL120::tDriverProxy proxy(device, kRemoteHost, attach);
  remoting.attach(proxy, attach);
  remoting.setRemoteManagerClass(manager, attach);
  for (u32 external = 0; external < 2; ++external) {
    tStatus2 time, temperature;
    remoting.getCalibrationTime(external, time);
    remoting.getCalibrationTemperature(external, temperature);
  }
  tStatus2 read, write, words;
  remoting.readTextRecord(read);
  nQVPAL100::tWString text;
  text.assign(u"bench");
  remoting.writeTextRecord(text, write);
  remoting.getMaximumTextLength(words);
  remoting.isSelfCalibrationSupported(words);
  remoting.getCalibrationDescriptorWord(words);
  if (selfCalibrate) {
    tStatus2 self;
    remoting.selfCalibrate(self);
  }
}
}  // namespace nFuzz
