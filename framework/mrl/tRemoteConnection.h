#pragma once
// The client end of the wire to the runtime server of another host. A host name reaches a server
// only through the environment variable TRAVEX_REMOTE_HOSTS, a list of HOST=DIRECTORY entries
// separated by ':' naming the directory that holds the host's socket (runtime.sock); the host name
// itself never becomes part of a path. Requests on one connection run one at a time.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/mrl/remoteProtocol.h"

namespace nQVMRL110 {
inline constexpr const char* kRemoteHostsVariable = "TRAVEX_REMOTE_HOSTS";
inline constexpr const char* kRuntimeSocketName = "runtime.sock";

// True for the names of this machine: null, empty, "localhost" and "127.0.0.1".
QV_FRAMEWORK_API bool isLocalHostName(const char* host);

// The socket directory configured for `host`; false when there is none.
QV_FRAMEWORK_API bool findRemoteSocketDirectory(const char* host, std::string& directory);
// The host names that TRAVEX_REMOTE_HOSTS maps, in its order.
QV_FRAMEWORK_API std::vector<std::string> remoteHostNames();

// Fault injection: the connection that sends the request `requests` requests from now (1: the next
// one, in any connection of the process) drops right after sending it, as if the network went away;
// 0 switches it off.
QV_FRAMEWORK_API void remoteDropConnectionAfter(u32 requests);

class QV_FRAMEWORK_API tRemoteConnection {
 public:
  tRemoteConnection() = default;
  ~tRemoteConnection() { close(); }
  tRemoteConnection(const tRemoteConnection&) = delete;
  tRemoteConnection& operator=(const tRemoteConnection&) = delete;

  // Connects to the host's server and greets it: -50256 when no directory is configured for the
  // host, -88705 when no server answers there.
  void open(const char* host, nQVMDBG100::tStatus2& status);
  // Sends the request and waits for its reply: the server's status is raised into `status`, then
  // `results` reads what follows it. A dropped connection, a timeout or a reply that cannot be read
  // raises -88706 and leaves the connection closed for good.
  void call(const nQVORB100::tBufferObjectWriter& request,
            const std::function<void(nQVORB100::iObjectReader&, nQVMDBG100::tStatus2&)>& results,
            nQVMDBG100::tStatus2& status, i32 timeoutMs = kRemoteReplyTimeoutMs);
  bool isOpen() const { return fd_ >= 0; }
  void close();

 private:
  void lost(nQVMDBG100::tStatus2& status);
  std::mutex lock_;
  int fd_ = -1;
};
}  // namespace nQVMRL110
