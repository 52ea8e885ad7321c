#pragma once
// The owning host's side of remote runtimes: a Unix-domain socket server whose file permissions
// decide who may connect (the socket directory 0700, the socket 0600: only the user who runs the
// server). Peers are not authenticated beyond that. Each connection is a session on a thread of its
// own with a runtime of its own: its requests run one at a time and to their end, and when the
// connection ends (closed, dropped or the server stopping) the session takes its primitives down
// after the request in progress has finished. A new connection has a deadline for its hello, and
// every message one for its whole once its first byte has arrived; a session slot is taken only by
// a peer that has greeted, so connections that stay silent cannot lock the others out. A greeted
// peer may stay quiet for as long as its session holds primitives; when a hello finds every slot
// taken, the session that has held none for longest between its requests is closed to make room.
// A message's buffer grows as its bytes arrive, and all that the sessions' messages hold at once is
// bounded; what a session held is given back to the system when it ends.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/dbg/tStatus2.h"
#include "framework/mrl/iServedOutputs.h"
#include "framework/mrl/remoteProtocol.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API tRuntimeServer {
 public:
  // Sessions beyond this many, when each holds primitives or a request is in progress, are refused
  // (their hello is answered with -88705).
  static constexpr u32 kSessionLimit = 32;
  // What the messages being received by all sessions may hold at once; a message that would take
  // more ends its session.
  static constexpr std::size_t kReceiveLimit = 4 * std::size_t{kRemoteMessageLimit};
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
  // Before run(): what kReadDACs answers from (none: it is not offered).
  void setServedOutputs(iServedOutputs* outputs) { outputs_ = outputs; }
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
  // Under lock_: a slot for a session that has just greeted, made by closing the session that has
  // held nothing for longest when none is free; false when every slot's session holds something.
  bool takeSlot(tSession& session);
  // The end of a session: its slot given back and the waiters told, after its primitives are gone.
  void endSession(tSession& session);

  std::string path_, reason_;
  tDeadlines deadlines_;
  iServedOutputs* outputs_ = nullptr;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<tSession>> sessions_;
  u32 open_ = 0;  // sessions holding a slot: greeted and not yet ended or closed for another
  tReceiveBudget budget_{kReceiveLimit};
};
}  // namespace nQVMRL110
