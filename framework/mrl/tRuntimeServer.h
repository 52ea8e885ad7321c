#pragma once
// The owning host's side of remote runtimes: a Unix-domain socket server whose file permissions
// decide who may connect (the socket directory 0700, the socket 0600: only the user who runs the
// server). Peers are not authenticated beyond that. Each connection is a session on a thread of its
// own with a runtime of its own: its requests run one at a time and to their end, and when the
// connection ends (closed, dropped or the server stopping) the session takes its primitives down
// after the request in progress has finished. A new connection has a deadline for its hello, and
// every message one for its whole once its first byte has arrived; a session slot is taken only by
// a peer that has greeted, so connections that stay silent cannot lock the others out.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/dbg/tStatus2.h"
#include "framework/mrl/remoteProtocol.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API tRuntimeServer {
 public:
  // Sessions beyond this many are refused (their hello is answered with -88705).
  static constexpr u32 kSessionLimit = 32;
  // Connections still waiting for their hello beyond this many: the one waiting longest is closed.
  static constexpr u32 kGreetingLimit = 32;
  struct tDeadlines {
    i32 helloMs = kRemoteConnectTimeoutMs;    // from the connection to the hello's first byte
    i32 messageMs = kRemoteMessageTimeoutMs;  // from a message's first byte to its last
  };

  tRuntimeServer();
  ~tRuntimeServer();  // stops and waits for the sessions
  tRuntimeServer(const tRuntimeServer&) = delete;
  tRuntimeServer& operator=(const tRuntimeServer&) = delete;

  // Makes the socket directory (mode 0700; one that exists must be a directory of this user, not a
  // link, and is set to 0700), binds runtime.sock in it (mode 0600) and listens. -88705 when that
  // fails or another server already answers on the socket; reason() then says why.
  void open(const char* directory, nQVMDBG100::tStatus2& status);
  // Before run().
  void setDeadlines(const tDeadlines& deadlines) { deadlines_ = deadlines; }
  // Serves until stop(), then closes the socket, waits for every session to end and returns.
  void run(nQVMDBG100::tStatus2& status);
  // From any thread, or from a signal handler.
  void stop();
  const std::string& socketPath() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  struct tSession;
  void serve(tSession& session);
  void reap(bool all);

  void fail(const std::string& what, int error);
  void dropLongestSilent();

  std::string path_, reason_;
  tDeadlines deadlines_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<tSession>> sessions_;
  u32 open_ = 0;  // greeted sessions whose primitives are not yet taken down
};
}  // namespace nQVMRL110
