#pragma once
// Runs a shell command and gives its output lines and exit code.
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
}  // namespace nTestSupport
