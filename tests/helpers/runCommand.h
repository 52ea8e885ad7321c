#pragma once
// Runs a shell command and gives its output lines and exit code.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace nTestSupport {
inline std::vector<std::string> runLines(const std::string& command, int& exitCode) {
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  std::string line;
  while (std::fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  exitCode = pclose(p);
  return lines;
}

// The lines of the file at `path` (none when it cannot be read).
inline std::vector<std::string> fileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

#ifdef QV_TRAVEX_PATH
// travex with `arguments`: its output and standard error together, and its exit code (-1 when it
// did not exit).
inline std::vector<std::string> runTravex(const std::string& arguments, int& exitCode) {
  int status = -1;
  auto lines = runLines(std::string(QV_TRAVEX_PATH) + " " + arguments + " 2>&1", status);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return lines;
}

// travex with `arguments`, its standard error to `errors`; signalled with `signal` once `output`
// holds `lines` lines. The exit code, or -1 when it did not exit.
inline int runUntilLines(const std::vector<std::string>& arguments, const std::string& output, std::size_t lines,
                         int signal, const std::string& errors) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(QV_TRAVEX_PATH)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (fileLines(output).size() < lines && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif
}  // namespace nTestSupport
