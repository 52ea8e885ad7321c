#pragma once
// Runs a generator of tools/gen/ on copies of its data files, one of them altered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"

namespace nTestSupport {
// Runs tools/gen/SCRIPT on copies of `sources` (paths below the source tree, in the order given)
// in which the file named `altered` has its first `from` replaced by `to`; its output and exit code.
// "no 'from' in altered" when that text is not there (an empty `altered` changes nothing).
inline std::string runGeneratorOnCopies(const std::string& script, const std::vector<std::string>& sources,
                                        const std::string& altered, const std::string& from, const std::string& to,
                                        int& exitCode) {
  namespace fs = std::filesystem;
  const nQVTest::tTempDir dir;
  const fs::path root = QV_SOURCE_DIR;
  std::string command = std::string(QV_PYTHON) + " " + (root / "tools/gen" / script).string() + " --out-dir " +
                        dir.path() + " --name kTables";
  bool found = altered.empty();
  for (const std::string& source : sources) {
    std::ifstream in(root / source);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const std::string name = fs::path(source).filename().string();
    if (name == altered) {
      const size_t at = text.find(from);
      if (at == std::string::npos) break;
      text.replace(at, from.size(), to);
      found = true;
    }
    std::ofstream(fs::path(dir.path()) / name) << text;
    command += " " + (fs::path(dir.path()) / name).string();
  }
  if (!found) return "no '" + from + "' in " + altered;
  std::string output;
  for (const std::string& line : runLines(command + " 2>&1", exitCode)) output += line + "\n";
  return output;
}

// A change to one data file and what the generator must say about it.
struct tGeneratorRefusal {
  const char* file;
  const char* from;
  const char* to;
  const char* message;
};

// The generator refuses each change with its message.
inline void expectGeneratorRefusals(const std::string& script, const std::vector<std::string>& sources,
                                    const std::vector<tGeneratorRefusal>& refusals) {
  for (const tGeneratorRefusal& r : refusals) {
    int exitCode = 0;
    const std::string output = runGeneratorOnCopies(script, sources, r.file, r.from, r.to, exitCode);
    EXPECT_NE(exitCode, 0) << r.file << ": " << r.to;
    EXPECT_NE(output.find(r.message), std::string::npos) << r.file << ": " << r.to << "\n" << output;
  }
}
}  // namespace nTestSupport
