#pragma once
// Runs a shell command and gives its output lines and exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>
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

#ifdef QV_TRAVEX_PATH
// travex with `arguments`: its output and standard error together, and its exit code (-1 when it
// did not exit).
inline std::vector<std::string> runTravex(const std::string& arguments, int& exitCode) {
  int status = -1;
  auto lines = runLines(std::string(QV_TRAVEX_PATH) + " " + arguments + " 2>&1", status);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return lines;
}
#endif
}  // namespace nTestSupport
