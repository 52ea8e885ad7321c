// tools/includeLayers.py over small trees of its own: what it lists, and the folders that include
// each other and the include cycles between files that fail it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"

namespace {
namespace fs = std::filesystem;
// A file of the tree and what it includes (paths from the tree's root's parent, as the tree's own
// includes are written).
using tFile = std::pair<std::string, std::vector<std::string>>;

// The script's lines for the tree "t" made of `files`, and its exit code.
std::vector<std::string> check(const std::vector<tFile>& files, int& exitCode) {
  const nQVTest::tTempDir root;
  for (const auto& [path, includes] : files) {
    const fs::path file = fs::path(root.path()) / path;
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    for (const std::string& included : includes) out << "#include \"" << included << "\"\n";
    out << "#include <vector>\n";
  }
  std::vector<std::string> lines = nTestSupport::runLines(
      std::string(QV_PYTHON) + " " + QV_SOURCE_DIR + "/tools/includeLayers.py --root " + root.path() + " t 2>&1", exitCode);
  exitCode = WIFEXITED(exitCode) ? WEXITSTATUS(exitCode) : -1;
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}
}  // namespace

TEST(IncludeLayers, FailsOnFoldersThatIncludeEachOtherAndOnCycles) {
  struct tCase {
    const char* what;
    std::vector<tFile> files;
    int exitCode;
    const char* line;  // a line the output starts with
  };
  const tCase cases[] = {
      {"one way",
       {{"t/a/x.cpp", {"t/a/x.h", "t/b/y.h"}}, {"t/a/x.h", {}}, {"t/b/y.h", {"t/c/z.h"}}, {"t/c/z.h", {}}},
       0,
       "a -> b: 1"},
      {"both ways through other files",
       {{"t/a/x.cpp", {"t/b/y.h"}}, {"t/b/y.h", {}}, {"t/b/w.cpp", {"t/a/v.h"}}, {"t/a/v.h", {}}},
       1,
       "FAILED t: a and b include each other"},
      {"a cycle through a header and another unit's source",
       {{"t/p.h", {"t/q.h"}}, {"t/q.h", {}}, {"t/q.cpp", {"t/q.h", "t/p.h"}}},
       1,
       "FAILED t: an include cycle of 2 units: t/p, t/q"},
      {"a header and its source are one unit",
       {{"t/p.h", {}}, {"t/p.cpp", {"t/p.h", "t/q.h"}}, {"t/q.h", {}}},
       0,
       "== t"},
      {"a longer cycle",
       {{"t/a.h", {"t/b.h"}}, {"t/b.h", {"t/c.h"}}, {"t/c.cpp", {"t/a.h"}}, {"t/c.h", {}}},
       1,
       "FAILED t: an include cycle of 3 units: t/a, t/b, t/c"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    int exitCode = -1;
    const std::vector<std::string> lines = check(c.files, exitCode);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_TRUE(has(lines, c.line)) << testing::PrintToString(lines);
  }
}
