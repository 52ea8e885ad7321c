/*
 * Carries requests to a runtime server over a Unix stream socket and brings back the replies. The
 * host name is looked up in the environment list to get a directory, open connects to the socket
 * there and exchanges a greeting, and call then sends one request and waits for one reply. A mutex
 * covers both, so replies cannot be matched to the wrong request. An exchange that breaks off
 * closes the descriptor, and calls fail from then on until open succeeds again.
 */
#include "framework/mrl/tRemoteConnection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/mrl/runtimeStatus.h"

namespace nQVMRL110 {
namespace {
using nQVMDBG100::tStatus2;

std::atomic<u32> gDropCountdown{0};

// True for the request that the injected fault drops.
bool takeInjectedDrop() {
  u32 left = gDropCountdown.load();
  // A failed exchange reloads left, and a successful one keeps the value before the decrement. A
  // countdown of 3 therefore gives 3, 2 and 1 to three requests, and only the one that saw 1
  // drops, even with several threads.
  while (left != 0 && !gDropCountdown.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

void raise(tStatus2& status, i32 code) { QV_RAISE(status, code, nQVMRL100::kRuntimeComponent, nullptr); }
}  // namespace

void remoteDropConnectionAfter(u32 requests) { gDropCountdown.store(requests); }

bool isLocalHostName(const char* host) {
  return !host || !*host || !std::strcmp(host, "localhost") || !std::strcmp(host, "127.0.0.1");
}

namespace {
// Calls `each`(name, directory) for the entries of TRAVEX_REMOTE_HOSTS in order, until it answers
// true; entries without a name or a directory are passed over.
template <class F>
void forEachRemoteHost(F each) {
  const char* list = std::getenv(kRemoteHostsVariable);
  if (!list) return;
  const std::string entries(list);
  std::size_t at = 0;
  // For "a=/x:b=/y" (9 characters) at goes 0, 5, 10 and the loop ends. A trailing ':' gives one
  // more, empty entry, which is skipped.
  while (at <= entries.size()) {
    std::size_t end = entries.find(':', at);
    if (end == std::string::npos) end = entries.size();
    const std::string entry = entries.substr(at, end - at);
    // The first '=' splits the entry, so a directory may itself contain one.
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < entry.size() && each(entry.substr(0, eq), entry.substr(eq + 1)))
      return;
    at = end + 1;
  }
}
}  // namespace

bool findRemoteSocketDirectory(const char* host, std::string& directory) {
  if (!host || !*host) return false;
  bool found = false;
  forEachRemoteHost([&](const std::string& name, const std::string& socketDirectory) {
    if (name != host) return false;
    directory = socketDirectory;
    // Assigns and answers true, which ends the walk: the first entry wins when a host is listed
    // twice.
    return found = true;
  });
  return found;
}

std::vector<std::string> remoteHostNames() {
  std::vector<std::string> names;
  forEachRemoteHost([&](const std::string& name, const std::string&) {
    names.push_back(name);
    return false;
  });
  return names;
}

void tRemoteConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting the descriptor makes a second close harmless; otherwise it could close a number the
  // process has since reused.
  fd_ = -1;
}

void tRemoteConnection::lost(tStatus2& status) {
  // The stream must not be used again: a late reply would be taken for the answer to the next
  // request.
  close();
  raise(status, nQVMRL100::kStatusConnectionLost);
}

void tRemoteConnection::open(const char* host, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  close();
  std::string directory;
  if (!findRemoteSocketDirectory(host, directory)) {
    raise(status, nQVMRL100::kStatusNotOffered);
    return;
  }
  const std::string path = directory + "/" + kRuntimeSocketName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too, so a path as long as sun_path is already refused.
  if (path.size() >= sizeof address.sun_path) {
    raise(status, nQVMRL100::kStatusHostUnreachable);
    return;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Starting at -1 lets a failed socket call take the same error path as a failed connect.
  int rc = -1;
  if (fd_ >= 0) {
    do {
      rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
  }
  if (rc < 0) {
    close();
    raise(status, nQVMRL100::kStatusHostUnreachable);
    return;
  }
  // The greeting: a server of another version answers with an error and closes.
  nQVORB100::tBufferObjectWriter hello;
  // Holds the greeting's outcome apart from the caller's status, so that a refusal by the server
  // can close the connection before it is merged.
  tStatus2 local;
  hello.writeU32(static_cast<u32>(eRemoteOp::kHello), local);
  hello.writeU32(kRemoteMagic, local);
  hello.writeU32(kRemoteVersion, local);
  if (local.isFatal()) {  // the greeting could not be built: no memory
    close();
    status.merge(local);
    return;
  }
  tBytes reply;
  if (!sendMessage(fd_, hello.data(), hello.size()) ||
      receiveMessage(fd_, reply, kRemoteConnectTimeoutMs) != eReceive::kMessage) {
    close();
    raise(status, nQVMRL100::kStatusHostUnreachable);
    return;
  }
  nQVORB100::tBufferObjectReader reader(reply.data(), reply.size());
  readStatus(reader, local);
  if (local.isFatal()) close();
  status.merge(local);
}

// `results` runs with the lock held, so it must not call back into this connection.
void tRemoteConnection::call(const nQVORB100::tBufferObjectWriter& request,
                             const std::function<void(nQVORB100::iObjectReader&, tStatus2&)>& results, tStatus2& status,
                             i32 timeoutMs) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (fd_ < 0) {
    raise(status, nQVMRL100::kStatusConnectionLost);
    return;
  }
  if (!sendMessage(fd_, request.data(), request.size())) {
    lost(status);
    return;
  }
  if (takeInjectedDrop()) {
    ::shutdown(fd_, SHUT_RDWR);
    lost(status);
    return;
  }
  tBytes reply;
  if (receiveMessage(fd_, reply, timeoutMs) != eReceive::kMessage) {
    lost(status);
    return;
  }
  nQVORB100::tBufferObjectReader reader(reply.data(), reply.size());
  readStatus(reader, status);
  tStatus2 wire;
  // Runs even when the server reported an error, so results sent along with one still reach the
  // caller. Decoding errors go to a status of their own: a fatal one means the reply was
  // malformed, and the caller gets a lost connection instead of that code.
  if (results) results(reader, wire);
  if (wire.isFatal()) lost(status);
}
}  // namespace nQVMRL110
