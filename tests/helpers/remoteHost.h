#pragma once
// Remote hosts for tests: a private temporary directory, and a runtime server on a thread of the
// test process whose socket directory the host name maps to for as long as it lives.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRuntimeServer.h"

namespace nQVTest {
// A directory under /tmp (short enough for socket paths), removed with everything in it.
class tTempDir {
 public:
  tTempDir() {
    char pattern[] = "/tmp/qvrt.XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "";
  }
  ~tTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  tTempDir(const tTempDir&) = delete;
  tTempDir& operator=(const tTempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Maps `host` to DIR/remote through TRAVEX_REMOTE_HOSTS.
inline void mapRemoteHost(const std::string& host, const std::string& socketDirectory) {
  ::setenv(nQVMRL110::kRemoteHostsVariable, (host + "=" + socketDirectory).c_str(), 1);
}

class tInProcessServer {
 public:
  explicit tInProcessServer(const std::string& host) {
    socketDirectory_ = dir_.path() + "/remote";
    mapRemoteHost(host, socketDirectory_);
    server_.open(socketDirectory_.c_str(), status_);
    if (status_.isNotFatal()) thread_ = std::thread([this] { server_.run(status_); });
  }
  ~tInProcessServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
    ::unsetenv(nQVMRL110::kRemoteHostsVariable);
  }
  bool ready() const { return thread_.joinable(); }
  const std::string& socketDirectory() const { return socketDirectory_; }

 private:
  tTempDir dir_;
  std::string socketDirectory_;
  nQVMDBG100::tStatus2 status_;
  nQVMRL110::tRuntimeServer server_;
  std::thread thread_;
};
}  // namespace nQVTest
