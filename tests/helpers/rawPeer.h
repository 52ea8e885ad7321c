#pragma once
// A peer of a runtime server that speaks the framing only, for requests a remote runtime never sends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "framework/mrl/remoteProtocol.h"

namespace nQVTest {
// A connection to the socket at `path`, or -1.
inline int rawConnect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline nQVORB100::tBufferObjectWriter words(std::initializer_list<u32> values) {
  nQVORB100::tBufferObjectWriter w;
  nQVMDBG100::tStatus2 s;
  for (u32 v : values) w.writeU32(v, s);
  return w;
}

inline nQVORB100::tBufferObjectWriter hello() {
  return words({static_cast<u32>(nQVMRL110::eRemoteOp::kHello), nQVMRL110::kRemoteMagic, nQVMRL110::kRemoteVersion});
}

// The reply's status code, or 1 when no reply came.
inline i32 exchange(int fd, const nQVORB100::tBufferObjectWriter& request) {
  nQVMRL110::tBytes reply;
  if (!nQVMRL110::sendMessage(fd, request.data(), request.size()) ||
      nQVMRL110::receiveMessage(fd, reply, 20'000) != nQVMRL110::eReceive::kMessage)
    return 1;
  nQVORB100::tBufferObjectReader r(reply.data(), reply.size());
  nQVMDBG100::tStatus2 s;
  nQVMRL110::readStatus(r, s);
  return s.getCode();
}
}  // namespace nQVTest
