#pragma once
// A second process of the host (travex serve, a test's server): started with fork and exec, its
// standard output read line by line. On request it gets two more pipes: one the parent writes
// (descriptor 3 in the child) and one the child writes (descriptor 4). Every wait is bounded; stop
// sends SIGTERM, waits for the exit through a process descriptor and kills what is left. The child
// gets SIGTERM when the thread that started it ends (with its process, killed or not), so it never
// outlives its parent; start from a thread that lives as long as the child is wanted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace nTravex {
class tChildProcess {
 public:
  static constexpr int kChildInputFd = 3;
  static constexpr int kChildOutputFd = 4;

  tChildProcess() = default;
  ~tChildProcess() {
    stop();
    if (out_ >= 0) ::close(out_);
  }
  tChildProcess(const tChildProcess&) = delete;
  tChildProcess& operator=(const tChildProcess&) = delete;

  // argv[0] is the program's path.
  bool start(const std::vector<std::string>& argv, bool withPipes = false) {
    int out[2], in[2] = {-1, -1}, back[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    if (withPipes && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(back, O_CLOEXEC) != 0)) return false;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A parent that is already gone before the death signal was set would go unnoticed.
      if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
      ::dup2(out[1], 1);
      if (withPipes) {
        ::dup2(in[0], kChildInputFd);
        ::dup2(back[1], kChildOutputFd);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    if (withPipes) {
      ::close(in[0]);
      ::close(back[1]);
      input_ = in[1];
      output_ = back[0];
    }
    return pid_ > 0;
  }

  // The next line of the child's output; false at its end or after `timeoutMs` without one.
  bool readLine(std::string& line, int timeoutMs) {
    line.clear();
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      char c;
      if (out_ < 0 || ::poll(&p, 1, timeoutMs) != 1 || ::read(out_, &c, 1) != 1) return false;
      if (c == '\n') return true;
      line.push_back(c);
    }
  }
  // Reads lines until one begins with `prefix` (into `found`); the lines before it go to `earlier`.
  bool waitFor(const std::string& prefix, std::string& found, std::vector<std::string>* earlier, int timeoutMs) {
    while (readLine(found, timeoutMs)) {
      if (found.rfind(prefix, 0) == 0) return true;
      if (earlier) earlier->push_back(found);
    }
    return false;
  }

  bool writeByte(char c) { return input_ >= 0 && ::write(input_, &c, 1) == 1; }
  // The next byte the child writes, or 0 when none comes within `timeoutMs`.
  char readByte(int timeoutMs) {
    pollfd p{output_, POLLIN, 0};
    char c = 0;
    if (output_ < 0 || ::poll(&p, 1, timeoutMs) != 1 || ::read(output_, &c, 1) != 1) return 0;
    return c;
  }

  // SIGTERM without waiting.
  void terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  // SIGTERM and a bounded wait: the exit code, or -1 when it had to be killed (also when it never ran).
  int stop(int timeoutMs = 20'000) {
    if (pid_ <= 0) return exit_;
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ::kill(pid_, SIGTERM);
    pollfd p{exited, POLLIN, 0};
    if (exited < 0 || ::poll(&p, 1, timeoutMs) != 1) ::kill(pid_, SIGKILL);
    if (exited >= 0) ::close(exited);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    for (int* fd : {&input_, &output_})
      if (*fd >= 0) ::close(*fd), *fd = -1;
    return exit_;
  }
  // What the child still wrote before its output ended (after stop).
  std::vector<std::string> rest(int timeoutMs = 1'000) {
    std::vector<std::string> lines;
    std::string line;
    while (readLine(line, timeoutMs)) lines.push_back(line);
    if (out_ >= 0) ::close(out_), out_ = -1;
    return lines;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int exit_ = -1;
  int out_ = -1, input_ = -1, output_ = -1;
};
}  // namespace nTravex
