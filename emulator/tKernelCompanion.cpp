/*
 * Plays the kernel side for analog-input tasks on emulated boards. tKernelCompanion enters itself
 * as a service, and findListener() leads a caller by name to one of the listeners of a board's
 * tCompanionDevice, whose calls end in answer(). Tap and ring replies follow the host's settings
 * or, without those, the task's own records, which an observer feeds through recordDelivered() to
 * taskRecord(). The companion's lock_ guards its device list and a device's lock_ that device's
 * state; where both are held, the companion's is taken first.
 */
#include "emulator/tKernelCompanion.h"

#include <cstdio>
#include <cstring>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/pal/event.h"
#include "framework/pal/memory.h"

namespace nTarnEmu {
namespace {
constexpr i32 kStatusBadCall = -50003;
constexpr i32 kStatusOpNotOffered = -50256;

// Request and reply sizes by listener and op (1, 2, 3); 0: no such op.
struct tBlockSizes {
  u32 request;
  u32 reply;  // for the tap's op 2: the fixed part
};
// Rows follow tListener, columns are op - 1. The tap's op 2 adds 4 bytes per count to its 32, so
// one count makes a 36-byte reply.
constexpr tBlockSizes kBlocks[kListenerCount][3] = {
    {{8, 12}, {0, 0}, {0, 0}},
    {{16, 36}, {16, 32}, {16, 36}},
    {{24, 16}, {24, 16}, {24, 16}},
};

// Assembles the number lowest byte first, so neither the buffer's alignment nor the host's byte
// order matters: 01 02 and six zero bytes give 0x201.
u64 readU64(const u8* p) {
  u64 v = 0;
  for (u32 i = 0; i < 8; ++i) v |= static_cast<u64>(p[i]) << (8 * i);
  return v;
}
u32 readU32(const u8* p) {
  u32 v = 0;
  for (u32 i = 0; i < 4; ++i) v |= static_cast<u32>(p[i]) << (8 * i);
  return v;
}
void writeU32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void writeU64(u8* p, u64 v) {
  for (u32 i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

std::string busPrefix(tBoard& board) {
  std::string prefix;
  for (u32 i = 0; i < 3; ++i) {
    char text[16];
    // Attributes 1, 0 and 15 give "0x1::0x0::0xF::". The longest piece, with eight hex digits,
    // takes 13 bytes including its terminator.
    std::snprintf(text, sizeof text, "0x%X::", board.bus().getAttribute(i, nullptr));
    prefix += text;
  }
  return prefix;
}

tKernelCompanion* gCompanion = nullptr;
}  // namespace

// Adds the listener's identity to a call, so that one answer() serves them all. It refers to its
// device and must not outlive it.
class tCompanionDevice::tListenerImpl final : public nQVPAL100::iKernelListener {
 public:
  tListenerImpl(tCompanionDevice& device, tListener which) : device_(device), which_(which) {}
  i32 onCall(u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize, u64* returned) override {
    return device_.answer(which_, op, request, requestSize, reply, replySize, returned);
  }

 private:
  tCompanionDevice& device_;
  tListener which_;
};

tCompanionDevice::tCompanionDevice(tBoard& board, const std::atomic<i32>& lost) : board_(board), lost_(lost) {
  char guid[40];
  board.deviceGUID().toText(guid);
  const std::string prefix = busPrefix(board);
  // The order must match tListener, whose values index names_, listeners_, missing_ and errors_.
  // The first two names start with the bus attributes, the third with the device GUID.
  names_[0] = prefix + "tBaseAITimingControllerPrimitive::tLibSocketListener";
  names_[1] = prefix + "tBaseAIImmediateTap::tLibSocketListener";
  names_[2] = std::string(guid) + "::tBaseAIImmediateDMATap::tLibSocketListener";
  for (u32 i = 0; i < kListenerCount; ++i) listeners_[i] = std::make_unique<tListenerImpl>(*this, tListener(i));
}

void tCompanionDevice::setTimingReply(const tTimingReply& reply) {
  std::lock_guard<std::mutex> g(lock_);
  timing_ = reply;
}

void tCompanionDevice::setTapSettings(const tTapSettings& settings) {
  std::lock_guard<std::mutex> g(lock_);
  tap_ = settings;
  hostTap_ = true;
}

void tCompanionDevice::setRingSettings(const tRingSettings& settings) {
  std::lock_guard<std::mutex> g(lock_);
  ring_ = settings;
  // Besides replacing the settings, this turns off what answerRing() takes from the task: the
  // newest-scan mode and the automatic run.
  hostRing_ = true;
}

bool tCompanionDevice::hasTaskTap() const {
  std::lock_guard<std::mutex> g(lock_);
  return hasTaskTap_;
}

tTapSettings tCompanionDevice::taskTap() const {
  std::lock_guard<std::mutex> g(lock_);
  return taskTap_;
}

f64 tCompanionDevice::taskScanRate() const {
  std::lock_guard<std::mutex> g(lock_);
  return taskRate_;
}

// Words of the record after its process ID, up to its identifier.
void tCompanionDevice::taskRecord(const std::string& kind, const std::vector<u32>& words) {
  constexpr u32 kSampleWidth = 2;
  constexpr f64 kTimebaseHertz = 20e6;
  std::lock_guard<std::mutex> g(lock_);
  // The positions named below count the 64-bit process ID as two words, so position 22 is
  // words[20]. A scan of 8 bytes becomes a single count of 4.
  if (kind == "AIImmediateTap" && words.size() >= 21) {
    tTapSettings t;
    t.convertBeforeRead = words[0];
    t.keepUpCheck = words[1];
    t.keepUpGrace = words[2];
    t.keepUpReportKind = words[3];
    t.drainToNewest = words[4];
    t.waiterKind = words[5];
    t.timeout = words[6];
    t.timeUnit = words[7];
    t.counts = {words[20] / kSampleWidth};  // position 22: the scan's bytes
    taskTap_ = t;
    hasTaskTap_ = true;
  } else if (kind == "AIImmediateDMATap") {
    taskDMATap_ = true;
  } else if (kind == "AITimingController" && words.size() >= 26) {
    const u32 divisor = words[25];  // position 27
    // A divisor of 200 gives a rate of 100000; zero gives rate 0, at which answerRing() does not
    // start the ring.
    taskRate_ = divisor ? kTimebaseHertz / divisor : 0.0;
  }
}

tRingSettings tCompanionDevice::ringSettings() const {
  std::lock_guard<std::mutex> g(lock_);
  return ring_;
}

void tCompanionDevice::setListenerMissing(tListener listener, bool missing) {
  std::lock_guard<std::mutex> g(lock_);
  missing_[static_cast<u32>(listener)] = missing;
}

void tCompanionDevice::setOperationError(tListener listener, u32 op, i32 code) {
  std::lock_guard<std::mutex> g(lock_);
  auto& errors = errors_[static_cast<u32>(listener)];
  // Removing the old entry first keeps at most one error per op, and makes code 0 clear it.
  for (auto it = errors.begin(); it != errors.end(); ++it) {
    if (it->first == op) {
      errors.erase(it);
      break;
    }
  }
  if (code != 0) errors.push_back({op, code});
}

// answerRing() calls the hook with lock_ held, so the hook must not call methods of this device
// that take lock_.
void tCompanionDevice::setRingOpenedHook(std::function<void(tDMARing&)> hook) {
  std::lock_guard<std::mutex> g(lock_);
  ringOpened_ = std::move(hook);
}

tDMARing* tCompanionDevice::ring() {
  std::lock_guard<std::mutex> g(lock_);
  return rings_.empty() ? nullptr : rings_.back().ring.get();
}

u32 tCompanionDevice::openRingCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<u32>(rings_.size());
}

u64 tCompanionDevice::tapEventHandle() const {
  std::lock_guard<std::mutex> g(lock_);
  return tapEvent_;
}

std::vector<tCompanionCall> tCompanionDevice::calls() const {
  std::lock_guard<std::mutex> g(lock_);
  return calls_;
}

void tCompanionDevice::clearCalls() {
  std::lock_guard<std::mutex> g(lock_);
  calls_.clear();
}

std::string tCompanionDevice::listenerName(tListener listener) const { return names_[static_cast<u32>(listener)]; }

i32 tCompanionDevice::answer(tListener listener, u32 op, const u8* request, u32 requestSize, u8* reply,
                             u32 replySize, u64* returned) {
  std::lock_guard<std::mutex> g(lock_);
  const u32 which = static_cast<u32>(listener);
  // Logged before the checks, so calls that are refused below show up in calls() too.
  calls_.push_back({listener, op, std::vector<u8>(request, request + requestSize)});
  // A set error wins over the checks that follow, even for an op the listener does not offer.
  for (const auto& e : errors_[which])
    if (e.first == op) return e.second;
  // What the companion could not take leaves it without the task's answers: it says so to every
  // call but the one that closes a ring.
  if (const i32 lost = lost_.load(); lost && !(listener == tListener::kDMATap && op == 2)) return lost;
  // The range test comes first because op 0 would wrap op - 1 and index far outside the row.
  if (op < 1 || op > 3 || kBlocks[which][op - 1].request == 0) return kStatusOpNotOffered;
  const tBlockSizes& sizes = kBlocks[which][op - 1];
  // The tap's op 2 replies with N counts after its fixed part.
  const bool variable = listener == tListener::kImmediateTap && op == 2;
  // A variable reply is held only to its minimum here; answerTap() checks the exact size once it
  // knows the number of counts.
  const bool replyFits = variable ? replySize >= sizes.reply : replySize == sizes.reply;
  if (!request || requestSize != sizes.request || !reply || !replyFits) return kStatusBadCall;
  switch (listener) {
    case tListener::kTimingController:
      return answerTiming(op, requestSize, reply, replySize, returned);
    case tListener::kImmediateTap:
      return answerTap(op, request, requestSize, reply, replySize, returned);
    case tListener::kDMATap:
      return answerRing(op, request, requestSize, reply, replySize, returned);
  }
  return kStatusOpNotOffered;
}

i32 tCompanionDevice::answerTiming(u32, u32, u8* reply, u32, u64* returned) {
  writeU32(reply, timing_.convertMode);
  writeU32(reply + 4, timing_.finiteModeSelector);
  writeU32(reply + 8, timing_.scanLimit);
  *returned = 12;
  return 0;
}

i32 tCompanionDevice::answerTap(u32 op, const u8* request, u32, u8* reply, u32 replySize, u64* returned) {
  // The host's settings win over the task's record; with neither, tap_ still has its initial
  // values. The reference holds because answer() keeps lock_ for the whole call.
  const tTapSettings& answered = hasTaskTap_ && !hostTap_ ? taskTap_ : tap_;
  const u32 n = static_cast<u32>(answered.counts.size());
  switch (op) {
    case 1:
      std::memset(reply, 0, replySize);
      // The caller needs this number for op 2, where it must send it back and bring a reply buffer
      // of 32 + 4n bytes.
      writeU32(reply, n);
      *returned = replySize;
      return 0;
    case 2: {
      if (readU32(request + 8) != n || replySize != n * 4 + 32) return kStatusBadCall;
      const tTapSettings& tap = answered;
      const u32 words[8] = {tap.convertBeforeRead, tap.keepUpCheck, tap.keepUpGrace, tap.keepUpReportKind,
                            tap.drainToNewest,     tap.waiterKind,  tap.timeout,     tap.timeUnit};
      for (u32 i = 0; i < 8; ++i) writeU32(reply + 4 * i, words[i]);
      for (u32 i = 0; i < n; ++i) writeU32(reply + 32 + 4 * i, tap.counts[i]);
      *returned = replySize;
      return 0;
    }
    default: {
      // The hook below captures the handle by value and not the device, so a sample can signal the
      // event without lock_.
      const u64 handle = readU64(request + 8);
      tapEvent_ = handle;
      // The kernel side wakes the tap whenever a sample lands in the FIFO.
      board_.aiFrontEnd().setSampleHook([handle] { nQVPAL100::kernelSignalEvent(handle); });
      *returned = 0;
      return 0;
    }
  }
}

i32 tCompanionDevice::answerRing(u32 op, const u8* request, u32, u8* reply, u32 replySize, u64* returned) {
  switch (op) {
    case 1: {
      i32 code = 0;
      // A copy, so the mode taken from the task does not alter the stored settings.
      tRingSettings settings = ring_;
      if (taskDMATap_ && !hostRing_) settings.readMode = 1;  // the newest scan
      std::unique_ptr<tDMARing> ring = tDMARing::open(board_.aiFrontEnd(), settings, nextToken_++, &code);
      if (!ring) return code;
      std::memset(reply, 0, replySize);
      // The address handed out is shifted by addressOffset, and rings_ keeps the shifted value
      // because op 2 has to name it: a ring at 0x1000 with offset 0x10 is closed as 0x1010.
      const u64 answered = ring->address() + ring_.addressOffset;
      writeU64(reply, answered);
      writeU32(reply + 8, ring->token());
      rings_.push_back({std::move(ring), answered});
      // An installed hook replaces the automatic start, so with a hook the ring runs only if the
      // hook sees to it.
      if (ringOpened_) {
        ringOpened_(*rings_.back().ring);
      } else if (!hostRing_ && taskRate_ > 0.0) {
        rings_.back().ring->run(taskRate_);
      }
      *returned = 16;
      return 0;
    }
    case 2: {
      const u64 address = readU64(request + 8);
      const u32 token = readU32(request + 16);
      for (auto it = rings_.begin(); it != rings_.end(); ++it) {
        // Address and token must both match. Erasing the entry destroys the ring, and a pointer
        // got earlier from ring() is then dangling.
        if (it->answered == address && it->ring->token() == token) {
          rings_.erase(it);
          *returned = 0;
          return 0;
        }
      }
      return kStatusBadCall;
    }
    default:
      if (rings_.empty()) return kStatusBadCall;
      rings_.back().ring->setEvent(readU64(request + 8));
      *returned = 0;
      return 0;
  }
}

nQVPAL100::tKernelAddress tKernelCompanion::address() {
  nQVPAL100::tKernelAddress a{};
  std::snprintf(a.host, sizeof a.host, "%s", "localhost");
  std::snprintf(a.service, sizeof a.service, "%s", "qvtnrk");
  return a;
}

class tKernelCompanion::tRecords final : public nQVMRL110::iKernelRecordObserver {
 public:
  explicit tRecords(tKernelCompanion& companion) : companion_(companion) {}
  void recordDelivered(const nQVMRL100::iPrimitiveSettings& settings) override { companion_.recordDelivered(settings); }

 private:
  tKernelCompanion& companion_;
};

tKernelCompanion* tKernelCompanion::current() { return gCompanion; }

tKernelCompanion::tKernelCompanion() : records_(std::make_unique<tRecords>(*this)) {
  if (gCompanion) nQVPAL100::palHalt("a second kernel companion");
  gCompanion = this;
  i32 code = 0;
  nQVPAL100::kernelEnterService(address(), this, &code);
  // Without the observer the task's settings would never arrive, so lost_ makes the listeners
  // refuse calls with this code instead of answering from initial values.
  if (!nQVMRL110::addKernelRecordObserver(*records_)) lost_ = nQVPAL100::kStatusMemoryFull;
}

tKernelCompanion::~tKernelCompanion() {
  // Records stop first, then the service goes, and only after this body are the members that both
  // rely on destroyed.
  nQVMRL110::removeKernelRecordObserver(*records_);
  nQVPAL100::kernelWithdrawService(address());
  gCompanion = nullptr;
}

// The records it reads: the immediate taps' (23 words after the process ID) and the timing
// controller's (47), each followed by the identifier that names the board.
void tKernelCompanion::recordDelivered(const nQVMRL100::iPrimitiveSettings& settings) {
  nQVMDBG100::tStatus2 status;
  nQVORB100::tBufferObjectWriter writer;
  settings.writeExternal(writer, status);
  if (status.isFatal()) {
    i32 none = 0;
    // The exchange succeeds only while lost_ is 0, so the first failure is the one reported.
    lost_.compare_exchange_strong(none, status.getCode());
    return;
  }
  // The kind stands behind the words, so the length is found by trial: each pass reads from the
  // start with a fresh status, and one that fails or finds an unfitting kind gives way to the
  // next.
  for (u32 count : {23u, 47u}) {
    nQVMDBG100::tStatus2 s;
    nQVORB100::tBufferObjectReader r(writer.data(), writer.size());
    r.read64(s);
    std::vector<u32> words;
    for (u32 i = 0; i < count; ++i) words.push_back(r.readU32(s));
    nQVMRL100::tGeneralIdentifier identifier;
    identifier.readExternal(r, s);
    if (s.isFatal()) continue;
    const std::string kind = identifier.getKindName().c_str();
    const bool tap = kind == "AIImmediateTap" || kind == "AIImmediateDMATap";
    // A tap kind counts only when found after 23 words; taskRecord() ignores kinds it does not
    // know.
    if ((count == 23) != tap && !(count == 47 && kind == "AITimingController")) continue;
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
      if (d->board().deviceGUID() == identifier.getDevice()) d->taskRecord(kind, words);
    return;
  }
}

tCompanionDevice& tKernelCompanion::addBoard(tBoard& board) {
  std::lock_guard<std::mutex> g(lock_);
  // Devices are held by pointer, so the returned reference survives later additions. The board
  // must live until removeBoard(), as its device refers to it.
  devices_.push_back(std::unique_ptr<tCompanionDevice>(new tCompanionDevice(board, lost_)));
  return *devices_.back();
}

void tKernelCompanion::removeBoard(tBoard& board) {
  // Declared outside the block so that the device and its rings are destroyed after lock_ is
  // released and the sample hook is cleared.
  std::unique_ptr<tCompanionDevice> gone;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
      if (&(*it)->board() == &board) {
        gone = std::move(*it);
        devices_.erase(it);
        break;
      }
    }
  }
  if (gone) board.aiFrontEnd().setSampleHook(nullptr);
}

tCompanionDevice* tKernelCompanion::device(tBoard& board) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& d : devices_)
    if (&d->board() == &board) return d.get();
  return nullptr;
}

// A listener marked missing is passed over as if its name were unknown. The device owns the
// listener returned, so the pointer is good only until removeBoard().
nQVPAL100::iKernelListener* tKernelCompanion::findListener(const char* name) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto& d : devices_) {
    std::lock_guard<std::mutex> dg(d->lock_);
    for (u32 i = 0; i < kListenerCount; ++i)
      if (!d->missing_[i] && d->names_[i] == name) return d->listeners_[i].get();
  }
  return nullptr;
}
}  // namespace nTarnEmu
