/*
 * Serves runtimes to other processes over a Unix socket. open prepares a private directory and the
 * listening socket, run accepts connections until stop writes to the wake-up pipe, and each
 * connection gets a thread with a runtime of its own. A session must greet before anything else is
 * served; after that each request is decoded, run on its runtime and answered with a status and
 * results. Slots, session flags and the open count are shared under lock_, and a session's end
 * takes its primitives down before its slot is freed.
 */
#include "framework/mrl/tRuntimeServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/remoteProtocol.h"
#include "framework/mrl/tDriverBroker.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRuntime.h"
#include "framework/mrl/tRuntimeChangeList.h"
#include "framework/orb/streamValues.h"
#include "framework/pal/clock.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tDeviceNode.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tPrimitiveStreamReader.h"
#include "framework/supervisors/frameworkSupervisors.h"

namespace nQVMRL110 {
namespace {
using nQVMDBG100::tStatus2;
using nQVORB100::iObjectReader;
using nQVORB100::tBufferObjectWriter;

constexpr u32 kAwaitLimitMs = 60'000;

// Raised where the check failed.
#define QV_SERVER_RAISE(status, code) QV_RAISE((status), (code), nQVMRL100::kRuntimeComponent, nullptr)
// open() refused: why (with the text of `error` when it is not 0), and -88705.
#define QV_SERVER_REFUSE(status, what, error)                   \
  do {                                                          \
    const int error_ = (error);                                 \
    fail((what), error_);                                       \
    QV_SERVER_RAISE(status, nQVMRL100::kStatusHostUnreachable); \
  } while (false)

// Settings as they arrive: a new instance of the named class (registered, or one of the
// framework's own) that read the bytes; null with the status set when the class is unknown, is no
// settings class or cannot read them.
nQVMRL100::iPrimitiveSettings* rebuildSettings(iObjectReader& r, tStatus2& status) {
  // The bytes are read completely before the class is looked up, so an unknown class still leaves
  // the reader at the next item of the request.
  nQVPAL100::tString className;
  nQVORB100::readNarrowText(r, className, status);
  tBytes bytes;
  const u32 size = r.readU32(status);
  if (status.isFatal()) return nullptr;
  // Checks the announced size against what is left in the message before allocating, so a large
  // number in a short message costs no memory.
  if (!r.canHold(size, nQVORB100::eValueKind::kU8)) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return nullptr;
  }
  bytes.resize(size);
  for (u8& b : bytes) b = r.readU8(status);
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className.c_str(), code);
  // The broker comes first. A match among the framework's own classes then clears the error of the
  // failed lookup, which would otherwise stop the creation below.
  if (!c && (c = findFrameworkSettings(className.c_str()))) code = 0;
  nQVORB100::tObject* object = c && code >= 0 ? c->newInstance(code) : nullptr;
  auto* settings = nQVORB100::castTo<nQVMRL100::iPrimitiveSettings>(object);
  if (!settings) {
    nQVMRL100::deleteThroughClass(object);
    status.setCode(code < 0 ? code : nQVORB100::kStatusWrongClass);
    return nullptr;
  }
  nQVORB100::tBufferObjectReader settingsReader(bytes.data(), bytes.size());
  settings->readExternal(settingsReader, status);
  if (status.isFatal()) {
    nQVMRL100::deleteThroughClass(settings);
    return nullptr;
  }
  return settings;
}

// The change list of an apply request, rebuilt.
void readChanges(iObjectReader& r, nQVMRL100::iRuntimeSpecificationChangeList& list, tStatus2& status) {
  using eChange = nQVMRL100::iRuntimeSpecificationChangeList::eChange;
  // The count is not checked against the message; a list that ends early makes a read fail and the
  // loop stops there.
  const u32 count = r.readU32(status);
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) {
    const u32 kind = r.readU32(status);
    const u32 primitiveID = r.readU32(status);
    // A flag of 0 means no settings follow, which is valid for a removal. An add or modify without
    // settings falls to the error branch below.
    nQVMRL100::iPrimitiveSettings* settings = r.readU32(status) ? rebuildSettings(r, status) : nullptr;
    nQVPAL100::tString supervisorClass;
    nQVORB100::readNarrowText(r, supervisorClass, status);
    nQVMRL100::tEnvironmentID environment;
    environment.readExternal(r, status);
    const u32 flag = r.readU32(status);
    if (status.isNotFatal()) {
      if (kind == static_cast<u32>(eChange::remove)) {
        list.remove(primitiveID, environment, status);
      } else if (settings && kind == static_cast<u32>(eChange::add)) {
        list.add(*settings, supervisorClass.c_str(), environment, status);
      } else if (settings && kind == static_cast<u32>(eChange::modify)) {
        list.modify(*settings, environment, flag, status);
      } else {
        status.setCode(nQVORB100::kStatusEndOfInput);
      }
    }
    // The list made its own copy, so this one is deleted on success and on failure alike.
    nQVMRL100::deleteThroughClass(settings);
  }
}

// Blocks over the request's bytes; the output goes back in the reply.
struct tBlocks {
  // The blocks are built over these vectors' data, so the vectors must not be resized once read
  // has run and must live as long as the blocks.
  tBytes inputBytes, outputBytes;
  bool hasInput = false, hasOutput = false;
  std::unique_ptr<nQVMRL100::tFixedSizeControlParameterBlock> input, output;

  // An absent block leaves its pointer null, and null is then what the control receives.
  void read(iObjectReader& r, tStatus2& status) {
    hasInput = readBlock(r, inputBytes, status);
    hasOutput = readBlock(r, outputBytes, status);
    if (hasInput)
      input = std::make_unique<nQVMRL100::tFixedSizeControlParameterBlock>(inputBytes.data(),
                                                                            static_cast<u32>(inputBytes.size()));
    if (hasOutput)
      output = std::make_unique<nQVMRL100::tFixedSizeControlParameterBlock>(outputBytes.data(),
                                                                             static_cast<u32>(outputBytes.size()));
  }
  void writeOutput(tBufferObjectWriter& w, tStatus2& status) const { writeBlock(w, output.get(), status); }
};
// A read of the stream that a primitive of the session's runtime serves: the scans that fit a
// message, their stamps with the acquisition start taken from the last start request.
void readStream(iObjectReader& r, tRuntime& runtime, u64 startedNs, tBufferObjectWriter& results, tStatus2& result,
                tStatus2& wire) {
  const u32 primitiveID = r.readU32(result);
  u32 scans = r.readU32(result);
  const u32 scanBytes = r.readU32(result);
  const u32 timeoutMs = r.readU32(result);
  constexpr u32 kRoom = kRemoteMessageLimit - 4096;  // what the reply holds besides its scans
  // Cuts the request to whole scans that fit one reply. With room for 1000 bytes, 300 scans of 4
  // bytes become 250. The test on scanBytes also keeps a zero out of the division.
  if (scanBytes && scans > kRoom / scanBytes) scans = kRoom / scanBytes;
  nQVMSRL100::tPrimitiveStreamReader reader;
  reader.attach(runtime.getPrimitiveSupervisor(primitiveID, result), result);
  if (result.isNotFatal() && !reader.found()) QV_SERVER_RAISE(result, nQVMSRL100::kStatusNoStream);
  // Nothing is allocated once an argument or the lookup has failed.
  tBytes bytes(result.isNotFatal() ? std::size_t{scans} * scanBytes : 0);
  nQVMSRL100::tStreamStamps stamps;
  const u32 n = reader.read(scans, scanBytes, timeoutMs, bytes.data(), stamps, result);
  bytes.resize(std::size_t{n} * scanBytes);
  // A start stamp not later than the last start request belongs to no acquisition of that start
  // and is reported as not started.
  const bool started = stamps.started && stamps.acquisitionStartNs > startedNs;
  results.writeU32(n, wire);
  results.writeU32(stamps.buffered ? 1 : 0, wire);
  results.writeF64(stamps.rate, wire);
  results.writeU32(started ? 1 : 0, wire);
  // Sent as a difference, because the two hosts' clocks share no zero: a request at 5000 ns and a
  // start at 5200 ns cross as 200, which the other side can add to its own time of sending.
  results.write64(started ? stamps.acquisitionStartNs - startedNs : 0, wire);
  for (const nQVPAL100::tSSTimeAbsolute& t : {stamps.t0, stamps.dt}) {
    results.write64(t.low, wire);
    results.write64(t.high, wire);
  }
  results.writeU32(1, wire);
  results.writeU32(static_cast<u32>(bytes.size()), wire);
  for (const u8 b : bytes) results.writeU8(b, wire);
}

// A write to the output stream that a primitive of the session's runtime serves.
void writeStream(iObjectReader& r, tRuntime& runtime, tBufferObjectWriter& results, tStatus2& result, tStatus2& wire) {
  const u32 primitiveID = r.readU32(result);
  const u32 count = r.readU32(result);
  const u32 channelCount = r.readU32(result);
  tBytes data;
  readBlock(r, data, result);
  // The stream reads count codes from the data.
  if (result.isNotFatal() && data.size() != std::size_t{count} * 2) result.setCode(nQVORB100::kStatusEndOfInput);
  // The count is written even on failure, here as 0, so the results keep the same layout.
  if (result.isFatal()) {
    results.writeU32(0, wire);
    return;
  }
  // A missing primitive and one that serves no output stream both give null here. The first
  // already has an error in result, so the no-stream status is raised for the second alone.
  auto* supervisor = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(
      runtime.getPrimitiveSupervisor(primitiveID, result));
  nQVMSRL100::iOutputStream* stream = supervisor ? supervisor->getStream(result) : nullptr;
  if (result.isNotFatal() && !stream) QV_SERVER_RAISE(result, nQVMSRL100::kStatusNoStream);
  const u32 written = stream ? stream->write(count, channelCount, data.data(), nullptr, result) : 0;
  results.writeU32(written, wire);
}

// What a served device's DACs received since the last request, and its update engine's state.
void readDACs(iObjectReader& r, iServedOutputs* outputs, tBufferObjectWriter& results, tStatus2& result,
              tStatus2& wire) {
  const nQVORB100::tGUID device = nQVORB100::readGUID(r, result);
  if (result.isFatal()) return;
  std::vector<tServedDACWrite> writes;
  tServedEngineState state;
  // A server without served outputs refuses the request. Both refusals write no results, so the
  // reply is the status alone.
  if (!outputs) {
    QV_SERVER_RAISE(result, nQVMRL100::kStatusNotOffered);
    return;
  }
  if (!outputs->takeDACWrites(device, writes, state)) {
    QV_SERVER_RAISE(result, nQVMSRL100::kStatusNoStream);
    return;
  }
  results.writeU32(state.running ? 1 : 0, wire);
  results.writeU32(state.underflow ? 1 : 0, wire);
  results.write64(state.updates, wire);
  results.writeU32(static_cast<u32>(writes.size()), wire);
  // The length was written before the entries, which is how the reader knows where they end.
  for (const tServedDACWrite& w : writes) {
    results.writeU32(w.dac, wire);
    results.writeU32(w.code, wire);
    results.write64(w.update, wire);
    results.write64(w.time, wire);
    results.writeF64(w.volts, wire);
  }
}

// The devices of this host's device tree.
void listDevices(tBufferObjectWriter& results, tStatus2& wire) {
  // Gathered first because the count precedes the devices in the reply. The walk asks for the node
  // after the last number seen and ends on null.
  std::vector<const nQVPAL100::tDeviceNode*> nodes;
  nQVPAL100::iDeviceTree& tree = nQVPAL100::iDeviceTree::instance();
  for (const nQVPAL100::tDeviceNode* n = tree.nextDeviceNode(0); n; n = tree.nextDeviceNode(n->getDeviceNumber()))
    nodes.push_back(n);
  results.writeU32(static_cast<u32>(nodes.size()), wire);
  for (const nQVPAL100::tDeviceNode* n : nodes) {
    i32 code = 0;
    results.writeU32(n->getDeviceNumber(), wire);
    results.writeU32(n->getAttribute(nQVPAL100::tDeviceNode::kAttributeProductID, &code), wire);
    nQVORB100::writeGUID(results, n->getDeviceGUID(), wire);
  }
}
}  // namespace

// Kept behind a unique_ptr, so the reference its thread holds stays valid while sessions_ grows or
// shrinks.
struct tRuntimeServer::tSession {
  // Closed by the session's own thread in endSession; -1 from then on, which the others test
  // before they shut it down.
  int fd = -1;
  std::thread thread;
  std::atomic<bool> ended{false};
  // Under lock_:
  bool greeted = false;       // holds a slot
  bool dropped = false;       // shut down by the server: its hello overdue, or its slot given away
  bool busy = false;          // a request is being served
  bool holdsNothing = true;   // its runtime has no primitives
  // Decides which of several idle sessions gives up its slot: the one with the earliest time.
  std::chrono::steady_clock::time_point quietSince = std::chrono::steady_clock::now();
};

// A constructor has no status to report through, so a failure leaves -1 and open refuses later.
// The pipe does not block, so stop cannot hang on a full one.
tRuntimeServer::tRuntimeServer() {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

// Sessions are joined before the descriptors close. The listener is still open here when run was
// not reached; run closes it itself.
tRuntimeServer::~tRuntimeServer() {
  stop();
  reap(true);
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(path_.c_str());
  }
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void tRuntimeServer::fail(const std::string& what, int error) {
  reason_ = error ? what + ": " + std::strerror(error) : what;
}

void tRuntimeServer::open(const char* directory, tStatus2& status) {
  if (status.isFatal()) return;
  // The text describes the latest open, so an earlier refusal does not linger.
  reason_.clear();
  if (!directory || !*directory) {
    QV_SERVER_REFUSE(status, "no socket directory given", 0);
    return;
  }
  const std::string dir(directory);
  if (wake_[0] < 0) {
    QV_SERVER_REFUSE(status, "cannot make the server's wake-up pipe", 0);
    return;
  }
  // The directory: made private to this user, or refused when it is not this user's own.
  if (::mkdir(directory, 0700) != 0 && errno != EEXIST) {
    // The macro copies errno before it builds the text, as string work could change it.
    QV_SERVER_REFUSE(status, "cannot make " + dir, errno);
    return;
  }
  struct stat st {};
  // lstat describes a link itself, so a link to a directory fails the directory test below.
  if (::lstat(directory, &st) != 0) {
    QV_SERVER_REFUSE(status, "cannot look at " + dir, errno);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    QV_SERVER_REFUSE(status, dir + " is not a directory (a link is not followed)", 0);
    return;
  }
  if (st.st_uid != ::geteuid()) {
    QV_SERVER_REFUSE(status, dir + " belongs to another user", 0);
    return;
  }
  // mkdir leaves an existing directory's mode alone, so it is narrowed here, after the owner has
  // been checked.
  if (::chmod(directory, 0700) != 0) {
    QV_SERVER_REFUSE(status, "cannot make " + dir + " private", errno);
    return;
  }
  path_ = dir + "/" + kRuntimeSocketName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is too long as well, since the terminating zero needs a byte: on Linux, with 108
  // bytes, a path may have 107 characters.
  if (path_.size() >= sizeof address.sun_path) {
    QV_SERVER_REFUSE(status, path_ + " is too long for a socket path", 0);
    return;
  }
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  // A socket left behind is replaced; one that a server still answers on is not.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // An accepted connection proves a living server, whose socket must stay. Otherwise the name is
  // removed below, because bind fails on an existing one.
  if (probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    ::close(probe);
    QV_SERVER_REFUSE(status, "another server answers on " + path_, 0);
    return;
  }
  if (probe >= 0) ::close(probe);
  ::unlink(path_.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    QV_SERVER_REFUSE(status, "cannot make a socket", errno);
    return;
  }
  // Makes bind create the socket with mode 0600 (0777 without 0177), so there is no moment at
  // which others could connect. The mask belongs to the whole process and is put back at once.
  const mode_t mask = ::umask(0177);
  const bool bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Saved now, because the calls that follow may overwrite errno.
  const int bindError = errno;
  ::umask(mask);
  auto closeListener = [this, bound] {
    ::close(listener_);
    // Removes the name just when this bind created it; after a failed bind it may be someone
    // else's.
    if (bound) ::unlink(path_.c_str());
    listener_ = -1;
  };
  if (!bound) {
    closeListener();
    QV_SERVER_REFUSE(status, "cannot bind " + path_, bindError);
    return;
  }
  if (::chmod(path_.c_str(), 0600) != 0) {
    const int error = errno;
    closeListener();
    QV_SERVER_REFUSE(status, "cannot make " + path_ + " private", error);
    return;
  }
  // From here clients can connect, but they wait in the backlog until run accepts them.
  if (::listen(listener_, 16) != 0) {
    const int error = errno;
    closeListener();
    QV_SERVER_REFUSE(status, "cannot listen on " + path_, error);
  }
}

// Callable from another thread; it does nothing but write a byte. Nobody reads the byte, so a stop
// before run makes run leave at its first poll. A write that fails on a full pipe loses nothing,
// as bytes are already waiting.
void tRuntimeServer::stop() {
  if (wake_[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
  }
}

// Ended sessions, or all of them, are moved out under the lock and joined outside it: a thread on
// its way out needs lock_ in endSession, and joining while holding it would deadlock.
void tRuntimeServer::reap(bool all) {
  std::vector<std::unique_ptr<tSession>> finished;
  {
    std::unique_lock<std::mutex> guard(lock_);
    // Closing the reading side wakes threads that wait for a message, while the replies can still
    // be sent.
    if (all)
      for (auto& s : sessions_)
        if (s->fd >= 0) ::shutdown(s->fd, SHUT_RD);  // a request in progress still finishes
    for (std::size_t i = sessions_.size(); i-- > 0;) {
      if (all || sessions_[i]->ended) {
        finished.push_back(std::move(sessions_[i]));
        sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  for (auto& s : finished)
    if (s->thread.joinable()) s->thread.join();
}

void tRuntimeServer::run(tStatus2& status) {
  if (status.isFatal()) return;
  if (listener_ < 0) {
    QV_SERVER_RAISE(status, nQVMRL100::kStatusHostUnreachable);
    return;
  }
  for (;;) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Looked at before the listener, so a stop wins over connections that are waiting.
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Called before lock_ is taken, since reap locks it itself. This is also where ended sessions
    // are cleared while the server runs.
    reap(false);
    std::lock_guard<std::mutex> guard(lock_);
    dropLongestSilent();
    auto session = std::make_unique<tSession>();
    session->fd = fd;
    tSession& s = *session;
    // The session is listed and its thread stored under one lock. A thread that finishes at once
    // waits in endSession, so reap cannot see it ended before the thread member is set.
    sessions_.push_back(std::move(session));
    s.thread = std::thread([this, &s] { serve(s); });
  }
  ::close(listener_);
  ::unlink(path_.c_str());
  listener_ = -1;
  reap(true);
}

// Call with lock_ held. sessions_ is in order of acceptance, so the first ungreeted entry is the
// oldest. With a limit of 4 and 4 silent sessions, one is shut down and the newcomer makes 4
// again.
void tRuntimeServer::dropLongestSilent() {
  u32 silent = 0;
  tSession* longest = nullptr;
  for (const auto& s : sessions_) {
    if (s->greeted || s->dropped || s->fd < 0) continue;
    if (!longest) longest = s.get();
    ++silent;
  }
  if (silent < kGreetingLimit || !longest) return;
  ::shutdown(longest->fd, SHUT_RDWR);
  // Keeps it out of the next count, although its thread may take a while to end and close the
  // descriptor.
  longest->dropped = true;
}

// Call with lock_ held. Below the limit a slot is simply taken; at the limit the idle session that
// has been quiet longest gives up its own, provided it has no primitives and no request in
// progress.
bool tRuntimeServer::takeSlot(tSession& session) {
  if (open_ >= kSessionLimit) {
    tSession* idlest = nullptr;
    for (const auto& s : sessions_) {
      if (!s->greeted || s->dropped || s->busy || !s->holdsNothing || s->fd < 0) continue;
      if (!idlest || s->quietSince < idlest->quietSince) idlest = s.get();
    }
    if (!idlest) return false;
    // It holds nothing to take down: its slot is free at once, and a request of its that arrives
    // meanwhile is not served.
    ::shutdown(idlest->fd, SHUT_RDWR);
    idlest->dropped = true;
    // Cleared so that endSession does not give the same slot back again. With a limit of 8, the
    // count goes from 8 to 7 here and to 8 below.
    idlest->greeted = false;
    --open_;
  }
  ++open_;
  session.greeted = true;
  return true;
}

void tRuntimeServer::serve(tSession& session) {
  tRuntime runtime("");
  // This thread's own copy, read without the lock. It stays true when takeSlot clears the
  // session's flag, and `dropped` is what ends the loop then.
  bool greeted = false;
  u64 startedNs = 0;  // the last start request, on the platform clock
  for (;;) {
    tBytes request;
    // Inside the loop, so each message has a share of its own that ends with the round.
    tReceiveBudget::tShare share(budget_);
    // A peer that has greeted may stay quiet between its requests; before that, it has a deadline.
    if (receiveMessage(session.fd, request, greeted ? -1 : deadlines_.helloMs, deadlines_.messageMs, &share) !=
        eReceive::kMessage)
      break;
    {
      // One lock covers the test and the flag: takeSlot either dropped the session before this, or
      // sees it busy and leaves it alone.
      std::lock_guard<std::mutex> guard(lock_);
      if (session.dropped) break;
      session.busy = true;
    }
    nQVORB100::tBufferObjectReader r(request.data(), request.size());
    // `result` is the outcome of the operation and goes to the peer; `wire` follows the operation
    // code and the writing of the reply.
    tStatus2 wire, result;
    const auto op = static_cast<eRemoteOp>(r.readU32(wire));
    tBufferObjectWriter results;
    if (!greeted) {
      // Nothing is served before a hello of this version.
      const bool hello = op == eRemoteOp::kHello && r.readU32(wire) == kRemoteMagic &&
                         r.readU32(wire) == kRemoteVersion && wire.isNotFatal();
      if (!hello) {
        // The refusal is still sent; the loop then ends because `greeted` is false.
        QV_SERVER_RAISE(result, nQVMRL100::kStatusNotOffered);
      } else {
        std::lock_guard<std::mutex> guard(lock_);
        if (takeSlot(session))
          greeted = true;
        else
          QV_SERVER_RAISE(result, nQVMRL100::kStatusHostUnreachable);
      }
    } else {
      switch (op) {
        case eRemoteOp::kApply: {
          nQVMRL100::tRuntimeSpecificationChangeList list;
          readChanges(r, list, result);
          // Does nothing when the list could not be read to its end, as apply stops on a fatal
          // status. The first part of a damaged list is therefore not applied.
          runtime.apply(list, result);
          break;
        }
        case eRemoteOp::kReserve:
          runtime.reserve(result);
          break;
        case eRemoteOp::kCommit:
          runtime.commit(result);
          break;
        case eRemoteOp::kUncommit:
          runtime.uncommit(result);
          break;
        case eRemoteOp::kUnreserve:
          runtime.unreserve(result);
          break;
        case eRemoteOp::kStart:
          // Taken before the start, so an acquisition that it begins carries a later stamp, as
          // readStream requires.
          startedNs = nQVPAL100::currentClock().nowNanoseconds();
          runtime.start(result);
          break;
        case eRemoteOp::kStop:
          runtime.stop(result);
          break;
        case eRemoteOp::kSynchronize:
          runtime.synchronize(result);
          break;
        case eRemoteOp::kControl: {
          const u32 primitiveID = r.readU32(result);
          const u32 code = r.readU32(result);
          tBlocks blocks;
          blocks.read(r, result);
          // A request that could not be read leaves `result` fatal, and control then returns
          // before it reaches a supervisor.
          runtime.control(tPrimitiveControl{primitiveID, code}, blocks.input.get(), blocks.output.get(), result);
          blocks.writeOutput(results, wire);
          break;
        }
        case eRemoteOp::kGetState:
          results.writeU32(runtime.getState(result), wire);
          break;
        case eRemoteOp::kNewPrimitiveID:
          results.writeU32(runtime.newPrimitiveID(result), wire);
          break;
        case eRemoteOp::kRemovePrimitive:
          runtime.removePrimitive(r.readU32(result), result);
          break;
        case eRemoteOp::kRemoveAll:
          runtime.removeAll(result);
          break;
        case eRemoteOp::kDriverControl: {
          const nQVORB100::tGUID device = nQVORB100::readGUID(r, result);
          const u32 code = r.readU32(result);
          tBlocks blocks;
          blocks.read(r, result);
          // Goes to the device's driver directly; the session's runtime and its primitives take no
          // part.
          nQVMRL120::tDriverBroker::controlDriver(device, code, blocks.input.get(), blocks.output.get(), result);
          blocks.writeOutput(results, wire);
          break;
        }
        case eRemoteOp::kAwaitIdle: {
          // Caps what the peer asks for: 100000 ms becomes 60000.
          const u32 ms = std::min(r.readU32(result), kAwaitLimitMs);
          std::unique_lock<std::mutex> guard(lock_);
          // The wait gives up the lock, so other sessions can end meanwhile. The session that asks
          // holds a slot and is busy, so it cannot be dropped and open_ stays at least 1; the
          // subtraction below cannot wrap.
          changed_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return open_ <= 1; });
          results.writeU32(open_ - 1, wire);
          break;
        }
        case eRemoteOp::kReadStream:
          readStream(r, runtime, startedNs, results, result, wire);
          break;
        case eRemoteOp::kWriteStream:
          writeStream(r, runtime, results, result, wire);
          break;
        case eRemoteOp::kReadDACs:
          readDACs(r, outputs_, results, result, wire);
          break;
        case eRemoteOp::kListDevices:
          listDevices(results, wire);
          break;
        default:
          QV_SERVER_RAISE(result, nQVMRL100::kStatusNotOffered);
      }
    }
    {
      // getState answers 0 on a fatal status, so passing a failed `result` would make an empty
      // session look as if it held something.
      tStatus2 none;
      std::lock_guard<std::mutex> guard(lock_);
      // Updated before the reply goes out, so a peer that has its answer already counts as idle.
      session.busy = false;
      session.holdsNothing = runtime.getState(none) == kStateNoPrimitives;
      session.quietSince = std::chrono::steady_clock::now();
    }
    tBufferObjectWriter reply;
    writeStatus(reply, result, wire);
    for (std::size_t i = 0; i < results.size(); ++i) reply.writeU8(results.data()[i], wire);
    // The results may be cut short, so the reply is begun again with the wire error alone.
    if (wire.isFatal()) {
      reply.clear();
      tStatus2 none;
      writeStatus(reply, wire, none);
    }
    // A peer that went away does not hear the result; the session ends here.
    if (!sendMessage(session.fd, reply.data(), reply.size()) || !greeted) break;
  }
  // A waiting peer hears of the end only once the session's primitives are gone.
  tStatus2 discarded;
  runtime.removeAll(discarded);
  endSession(session);
}

// The last step of a session's thread. The descriptor closes under the lock, so no other thread
// shuts down a number that the system has since given to another connection.
void tRuntimeServer::endSession(tSession& session) {
  std::lock_guard<std::mutex> guard(lock_);
  ::close(session.fd);
  session.fd = -1;
  // False for a session that did not get a slot or gave it away, which takeSlot has then already
  // subtracted.
  if (session.greeted) --open_;
  // Set under the lock as the last change to the session: from here reap may join the thread and
  // destroy the session.
  session.ended = true;
  changed_.notify_all();
}
}  // namespace nQVMRL110
