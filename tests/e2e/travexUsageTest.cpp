// What travex says when it is not used as its help describes: one line on standard error that
// says what is wrong and where, nothing else, and exit code 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"

TEST(TravexUsage, EachMistakeIsOneLineAndExitCodeTwo) {
  nQVTest::tTempDir dir;
  const std::string missing = dir.path() + "/missing", file = dir.path() + "/file",
                    locked = dir.path() + "/locked";
  { std::ofstream(file) << "x"; }
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  struct tCase {
    std::string arguments, says;
  };
  std::vector<tCase> cases = {
      {"demo --board PCI-0000", "travex demo: no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"demo --board", "travex demo: --board needs a value"},
      {"demo --state", "travex demo: --state needs a value"},
      {"demo --board PCI-7566T extra",
       "travex demo: unknown argument 'extra' ('travex demo --help' lists the options)"},
      {"demo --state " + missing, "travex demo: the state directory " + missing + " does not exist"},
      {"demo --state " + file, "travex demo: the state directory " + file + " is not a directory"},
      {"serve --state", "travex serve: --state needs a value"},
      {"serve --state " + missing, "travex serve: the state directory " + missing + " does not exist"},
      {"serve --virtual-clock", "travex serve: --state DIR is required"},
      {"version 2", "travex version: unknown argument '2' ('travex version --help' lists the options)"},
      {"classes --all", "travex classes: unknown argument '--all' ('travex classes --help' lists the options)"},
      {"boards PCI-7566T", "travex boards: unknown argument 'PCI-7566T' ('travex boards --help' lists the options)"},
  };
  // Permissions do not hold the superuser back.
  if (::geteuid() != 0)
    cases.push_back({"demo --state " + locked,
                     "travex demo: the state directory " + locked + " is not writable: Permission denied"});
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    int status = -1;
    const auto lines = nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " " + c.arguments + " 2>&1", status);
    EXPECT_EQ(lines, std::vector<std::string>{c.says});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}
