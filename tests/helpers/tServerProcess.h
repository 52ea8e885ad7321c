#pragma once
// A server started as a second process for a test: fork and exec with the given arguments, ready
// once it prints a line starting with "ready" on its standard output. Pipes for a gate (the test
// writes, the server reads) and a report (the server writes, the test reads) are handed to it as
// descriptors 3 and 4 when asked for. Every wait is bounded; the destructor sends SIGTERM, waits a
// bounded time and kills what is left.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace nQVTest {
class tServerProcess {
 public:
  static constexpr int kChildGateFd = 3;
  static constexpr int kChildReportFd = 4;

  tServerProcess() = default;
  ~tServerProcess() { stop(); }
  tServerProcess(const tServerProcess&) = delete;
  tServerProcess& operator=(const tServerProcess&) = delete;

  // Starts the program; false when it does not get ready within `timeoutMs`.
  bool start(const std::vector<std::string>& argv, bool withGate = false, int timeoutMs = 20'000) {
    int out[2], gate[2] = {-1, -1}, rep[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    if (withGate && (::pipe2(gate, O_CLOEXEC) != 0 || ::pipe2(rep, O_CLOEXEC) != 0)) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      if (withGate) {
        ::dup2(gate[0], kChildGateFd);
        ::dup2(rep[1], kChildReportFd);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    if (withGate) {
      ::close(gate[0]);
      ::close(rep[1]);
      gate_ = gate[1];
      report_ = rep[0];
    }
    if (pid_ < 0) return false;
    std::string line;
    while (readLine(line, timeoutMs))
      if (line.rfind("ready", 0) == 0) return true;
    return false;
  }

  // Opens the gate once.
  bool openGate() {
    const char c = 'g';
    return gate_ >= 0 && ::write(gate_, &c, 1) == 1;
  }
  // The next report character, or 0 when none comes within `timeoutMs`.
  char nextReport(int timeoutMs = 20'000) {
    pollfd p{report_, POLLIN, 0};
    char c = 0;
    if (report_ < 0 || ::poll(&p, 1, timeoutMs) != 1 || ::read(report_, &c, 1) != 1) return 0;
    return c;
  }

  // SIGTERM and a bounded wait; the exit code, or -1 when it had to be killed.
  int stop(int timeoutMs = 20'000) {
    if (pid_ <= 0) return exit_;
    // The child's exit, waited for through a process descriptor.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ::kill(pid_, SIGTERM);
    pollfd p{exited, POLLIN, 0};
    if (exited < 0 || ::poll(&p, 1, timeoutMs) != 1) ::kill(pid_, SIGKILL);
    if (exited >= 0) ::close(exited);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    for (int* fd : {&out_, &gate_, &report_})
      if (*fd >= 0) ::close(*fd), *fd = -1;
    return exit_;
  }
  // SIGTERM without waiting.
  void terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  pid_t pid() const { return pid_; }

 private:
  bool readLine(std::string& line, int timeoutMs) {
    line.clear();
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      char c;
      if (::poll(&p, 1, timeoutMs) != 1 || ::read(out_, &c, 1) != 1) return false;
      if (c == '\n') return true;
      line.push_back(c);
    }
  }
  pid_t pid_ = 0;
  int exit_ = -1;
  int out_ = -1, gate_ = -1, report_ = -1;
};
}  // namespace nQVTest
