/*
 * Frames messages over a socket and encodes the statuses, parameter blocks and text they carry.
 * Receiving waits for the first byte, reads the four-byte size, then grows the buffer in steps,
 * charging each step to the share before memory is taken. The write and read functions come in
 * pairs that must keep the same field order, because the wire has no field tags.
 */
#include "framework/mrl/remoteProtocol.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "framework/mrl/runtimeStatus.h"
#include "framework/orb/streamValues.h"

namespace nQVMRL110 {
namespace {
using tDeadline = std::chrono::steady_clock::time_point;

// Waits until fd is readable; false on timeout or failure.
bool waitReadable(int fd, i32 timeoutMs, bool& timedOut) {
  timedOut = false;
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeoutMs);
    if (n > 0) return true;
    if (n == 0) {
      timedOut = true;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

// Milliseconds left until `deadline`, rounded up; 0 once it has passed.
i32 msLeft(tDeadline deadline) {
  // Rounding up matters: 0.3 ms left becomes 1, while 0 would make poll return at once and end the
  // wait before the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<i32>(left) : 0;
}

// Reads exactly size bytes before `deadline`; kClosed when the peer closed before the first of them
// and `first` (nothing of the message has arrived yet).
eReceive readExactly(int fd, u8* data, std::size_t size, tDeadline deadline, bool first) {
  std::size_t done = 0;
  while (done < size) {
    bool timedOut = false;
    // With the deadline passed the wait is 0 ms, which still picks up bytes that have already
    // arrived and fails only when there are none.
    if (!waitReadable(fd, msLeft(deadline), timedOut)) return eReceive::kFailed;
    const ssize_t n = ::recv(fd, data + done, size - done, 0);
    // A close between messages is an orderly end; a close after part of the header, or anywhere in
    // the payload, leaves a torn message and is a failure.
    if (n == 0) return first && done == 0 ? eReceive::kClosed : eReceive::kFailed;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return eReceive::kFailed;
    }
    done += static_cast<std::size_t>(n);
  }
  return eReceive::kMessage;
}
}  // namespace

bool sendMessage(int fd, const u8* payload, std::size_t size) {
  if (size > kRemoteMessageLimit) return false;
  u8 head[4];
  // Lowest byte first: a size of 300 (0x12C) goes out as 2C 01 00 00.
  for (u32 i = 0; i < 4; ++i) head[i] = static_cast<u8>(size >> (8 * i));
  const u8* parts[2] = {head, payload};
  const std::size_t sizes[2] = {sizeof head, size};
  for (u32 part = 0; part < 2; ++part) {
    std::size_t done = 0;
    while (done < sizes[part]) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
      // into an error return; otherwise SIGPIPE could end the process.
      const ssize_t n = ::send(fd, parts[part] + done, sizes[part] - done, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  return true;
}

bool tReceiveBudget::tShare::growTo(std::size_t bytes) {
  // A share never shrinks while it lives; taken_ is the largest size granted so far, and the
  // destructor returns all of it.
  if (bytes <= taken_) return true;
  const std::size_t more = bytes - taken_;
  std::size_t held = budget_.held_.load();
  do {
    // Comparing with the remainder avoids a sum that could wrap. With a limit of 100 and 90 held,
    // 20 more is refused because only 10 are left. A failed exchange reloads held, so the test
    // runs again on the current value.
    if (held > budget_.limit_ || more > budget_.limit_ - held) return false;
  } while (!budget_.held_.compare_exchange_weak(held, held + more));
  taken_ = bytes;
  return true;
}

eReceive receiveMessage(int fd, tBytes& payload, i32 firstByteTimeoutMs, i32 messageTimeoutMs,
                        tReceiveBudget::tShare* share) {
  payload.clear();
  bool timedOut = false;
  // Only this wait reports kTimedOut, when nothing has been consumed and the stream is still at a
  // message boundary. Running out of time later gives kFailed.
  if (!waitReadable(fd, firstByteTimeoutMs, timedOut)) return timedOut ? eReceive::kTimedOut : eReceive::kFailed;
  // The whole message has one deadline: a peer cannot keep it open by trickling its bytes.
  const tDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(messageTimeoutMs);
  u8 head[4];
  const eReceive r = readExactly(fd, head, sizeof head, deadline, true);
  if (r != eReceive::kMessage) return r;
  const u32 size = static_cast<u32>(head[0]) | static_cast<u32>(head[1]) << 8 | static_cast<u32>(head[2]) << 16 |
                   static_cast<u32>(head[3]) << 24;
  if (size > kRemoteMessageLimit) return eReceive::kFailed;
  // The header alone is no reason to hold its size: the buffer doubles as the bytes fill it.
  constexpr std::size_t kFirstPart = 64u << 10;
  std::size_t filled = 0;
  while (filled < size) {
    // A message of 200 KiB is read up to 64, 128 and then 200 KiB. A size of 0 skips the loop and
    // yields an empty payload.
    const std::size_t next = std::min<std::size_t>(size, std::max(kFirstPart, 2 * filled));
    if (share && !share->growTo(next)) return eReceive::kFailed;
    // Reserving first asks for just the size the share was charged for, rather than leaving the
    // vector to pick a larger capacity.
    payload.reserve(next);
    payload.resize(next);
    if (readExactly(fd, payload.data() + filled, next - filled, deadline, false) != eReceive::kMessage)
      return eReceive::kFailed;
    filled = next;
  }
  return eReceive::kMessage;
}

void writeText(nQVORB100::iObjectWriter& writer, const char* text, nQVMDBG100::tStatus2& status) {
  // A null text travels as an empty one, so the reader cannot tell them apart.
  const nQVPAL100::tString copy(text ? text : "");
  if (copy.failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  nQVORB100::writeNarrowText(writer, copy, status);
}

void writeStatus(nQVORB100::iObjectWriter& writer, const nQVMDBG100::tStatus2& remote, nQVMDBG100::tStatus2& status) {
  writer.writeI32(remote.getCode(), status);
  const bool located = remote.hasImplementationObject();
  // The flag tells the reader whether component, file and line follow.
  writer.writeU32(located ? 1 : 0, status);
  if (!located) return;
  writeText(writer, remote.getComponent(), status);
  writeText(writer, remote.getFile(), status);
  writer.writeI32(remote.getLine(), status);
}

void readStatus(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  // Decoding errors collect in a status of their own, so that a damaged reply is not mistaken for
  // an error the server reported.
  nQVMDBG100::tStatus2 wire;
  const i32 code = reader.readI32(wire);
  const u32 located = reader.readU32(wire);
  nQVPAL100::tString component, file;
  i32 line = 0;
  if (located) {
    nQVORB100::readNarrowText(reader, component, wire);
    nQVORB100::readNarrowText(reader, file, wire);
    line = reader.readI32(wire);
  }
  if (wire.isFatal()) {
    QV_RAISE(status, nQVMRL100::kStatusConnectionLost, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  // A code of 0 leaves the caller's status as it was.
  if (code == 0) return;
  if (located)
    status._allocateImplementationObject(code, component.c_str(), file.c_str(), line);
  else
    status.setCode(code);
}

void writeBlock(nQVORB100::iObjectWriter& writer, const nQVMRL100::tFixedSizeControlParameterBlock* block,
                nQVMDBG100::tStatus2& status) {
  // A null block is a single 0, while a block of no bytes is 1 followed by size 0, so the two stay
  // distinct.
  writer.writeU32(block ? 1 : 0, status);
  if (!block) return;
  writer.writeU32(block->getSize(), status);
  for (u32 i = 0; i < block->getSize(); ++i) writer.writeU8(block->getData()[i], status);
}

bool readBlock(nQVORB100::iObjectReader& reader, tBytes& bytes, nQVMDBG100::tStatus2& status) {
  bytes.clear();
  // False without a fatal status means that no block was sent; false with one means that the input
  // was bad. Callers need the status to tell which.
  if (!reader.readU32(status) || status.isFatal()) return false;
  const u32 size = reader.readU32(status);
  if (status.isFatal()) return false;
  // The size comes from the wire, so it is checked against what the reader still has before any
  // memory is sized by it.
  if (!reader.canHold(size, nQVORB100::eValueKind::kU8)) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return false;
  }
  bytes.resize(size);
  for (u8& b : bytes) b = reader.readU8(status);
  return status.isNotFatal();
}
}  // namespace nQVMRL110
