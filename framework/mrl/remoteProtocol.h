#pragma once
// The wire between a remote runtime and the runtime server of the host that owns the devices: one
// request, then its reply, on a Unix-domain stream socket. Each message is framed as its byte count
// (u32, little-endian) and its payload, written with the broker's object writer. A request starts
// with its operation (u32); a reply starts with the status of the operation on the server (i32
// code; u32 1 and the component, file and line the status recorded, or u32 0), then the results.
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/mrl/tFixedSizeControlParameterBlock.h"

namespace nQVMRL110 {
// "TRVX" and the version of the request set below; the server answers a hello of another version
// with -50256 and closes.
inline constexpr u32 kRemoteMagic = 0x58565254;
inline constexpr u32 kRemoteVersion = 1;

// Requests and what follows their operation code:
enum class eRemoteOp : u32 {
  kHello = 1,        // magic, version
  kApply = 2,        // change count, then per change: kind, primitive ID, settings flag (1: settings
                     // class name and the bytes of its writeExternal), supervisor class name,
                     // environment (writeExternal), flag
  kReserve = 3,
  kCommit = 4,
  kUncommit = 5,
  kUnreserve = 6,
  kStart = 7,
  kStop = 8,
  kControl = 9,         // primitive ID, code, input block, output block; reply: output block
  kGetState = 10,       // reply: u32
  kSynchronize = 11,
  kNewPrimitiveID = 12,  // reply: u32
  kRemovePrimitive = 13,  // primitive ID
  kRemoveAll = 14,
  kDriverControl = 15,  // device GUID, code, input block, output block; reply: output block
  kAwaitIdle = 16,      // u32 milliseconds; reply: u32 sessions still open besides this one
  kReadStream = 17,     // primitive ID, scans, scan bytes, timeout (ms); reply: scans read, buffered,
                        // rate (f64), acquisition start known, its ns after the session's last
                        // start (u64), t0 and dt (u64 low, high each), the scans' bytes (a block)
  kListDevices = 18,    // reply: count, then per device: device number, product ID, GUID
  kWriteStream = 19,    // primitive ID, count, channel count, the data (a block of count u16 codes);
                        // reply: u32 written
  kReadDACs = 20,       // device GUID; reply: update engine running, underflow (u32 each), its
                        // updates (u64), count, then per DAC write since the last request: DAC,
                        // code (u32), update, time (u64), volts (f64)
};
// A block on the wire: u32 1, its size and its bytes; or u32 0 for none.

// The largest message either side accepts, and so the largest parameter block or settings record.
inline constexpr u32 kRemoteMessageLimit = 16u << 20;

// How long a side waits: for the server to accept and answer the hello (and the server for a new
// connection's hello); for the reply to any request (long enough for a whole self-calibration on the
// server); for the whole of a message once its first byte has arrived.
inline constexpr i32 kRemoteConnectTimeoutMs = 10'000;
inline constexpr i32 kRemoteReplyTimeoutMs = 15 * 60'000;
inline constexpr i32 kRemoteMessageTimeoutMs = 30'000;

// Takes large blocks from the system directly, so that they go back to it when freed: a heap of a
// session thread's own would keep them. Fails as std::allocator does.
template <class T>
struct tSystemAllocator {
  using value_type = T;
  static constexpr std::size_t kDirect = 64u << 10;
  tSystemAllocator() = default;
  template <class U>
  tSystemAllocator(const tSystemAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    void* p = bytes >= kDirect ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                               : std::malloc(bytes);
    if (p == MAP_FAILED || !p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) >= kDirect)
      ::munmap(p, n * sizeof(T));
    else
      std::free(p);
  }
  template <class U>
  bool operator==(const tSystemAllocator<U>&) const {
    return true;
  }
};
using tBytes = std::vector<u8, tSystemAllocator<u8>>;

// What the messages being received on all connections of one side may hold at once: each message's
// buffer takes its share as it grows and gives it back when it goes.
class QV_FRAMEWORK_API tReceiveBudget {
 public:
  explicit tReceiveBudget(std::size_t limit) : limit_(limit) {}
  tReceiveBudget(const tReceiveBudget&) = delete;
  tReceiveBudget& operator=(const tReceiveBudget&) = delete;

  class QV_FRAMEWORK_API tShare {
   public:
    explicit tShare(tReceiveBudget& budget) : budget_(budget) {}
    ~tShare() { budget_.held_ -= taken_; }
    tShare(const tShare&) = delete;
    tShare& operator=(const tShare&) = delete;
    // Takes what growing to `bytes` needs; false, and nothing taken, when the budget cannot spare it.
    bool growTo(std::size_t bytes);

   private:
    tReceiveBudget& budget_;
    std::size_t taken_ = 0;
  };

 private:
  std::atomic<std::size_t> held_{0};
  const std::size_t limit_;
};

// Sends one message whole; false when the peer is gone or the socket fails.
bool sendMessage(int fd, const u8* payload, std::size_t size);
enum class eReceive { kMessage, kClosed, kTimedOut, kFailed };
// Waits up to `firstByteTimeoutMs` (-1: for ever) for a message and reads it whole into `payload`,
// which grows as the bytes arrive (never ahead of them by more than it holds already), within
// `share` when one is given. A message beyond kRemoteMessageLimit, one not whole within
// `messageTimeoutMs` of its first byte, or one the share cannot grow for, fails.
eReceive receiveMessage(int fd, tBytes& payload, i32 firstByteTimeoutMs,
                        i32 messageTimeoutMs = kRemoteMessageTimeoutMs, tReceiveBudget::tShare* share = nullptr);

// The status part of a reply.
void writeStatus(nQVORB100::iObjectWriter& writer, const nQVMDBG100::tStatus2& remote, nQVMDBG100::tStatus2& status);
// Raises the status read into `status` with the location recorded on the server.
void readStatus(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status);

// A parameter block on the wire.
void writeBlock(nQVORB100::iObjectWriter& writer, const nQVMRL100::tFixedSizeControlParameterBlock* block,
                nQVMDBG100::tStatus2& status);
// Reads a block's bytes into `bytes`; false for none. Sizes beyond the message fail with -50003.
bool readBlock(nQVORB100::iObjectReader& reader, tBytes& bytes, nQVMDBG100::tStatus2& status);
// Narrow text on the wire (streamValues.h) from a C string.
void writeText(nQVORB100::iObjectWriter& writer, const char* text, nQVMDBG100::tStatus2& status);
}  // namespace nQVMRL110
