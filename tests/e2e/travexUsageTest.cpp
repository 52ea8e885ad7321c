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

// Each row is run as a shell command of its own, and its whole output and exit code are checked.
// The three paths are wrong in different ways: missing is never created, file is a plain file, and
// locked is a directory without write permission.
TEST(TravexUsage, EachMistakeIsOneLineAndExitCodeTwo) {
  nQVTest::tTempDir dir;
  const std::string missing = dir.path() + "/missing", file = dir.path() + "/file",
                    locked = dir.path() + "/locked";
  { std::ofstream(file) << "x"; }
  // Mode 0500 lets the owner list and enter the directory but not write to it, which is what the
  // row for locked relies on.
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  struct tCase {
    std::string arguments, says;
  };
  // The rows also fix which mistake is reported when several could be. With no arguments route
  // asks for MODEL, and with a model and one terminal it asks for DESTINATION. A slot name has to
  // match in full: ai is refused although ai-device begins with it. A surplus argument is called
  // unknown even when it repeats a valid model. The row with empty arguments runs travex alone.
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
      {"attributes", "travex attributes: MODEL is required ('travex attributes --help' describes the command)"},
      {"attributes PCI-0000", "travex attributes: no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"attributes PCI-7566T PCI-7566T",
       "travex attributes: unknown argument 'PCI-7566T' ('travex attributes --help' lists the options)"},
      {"channels", "travex channels: MODEL is required ('travex channels --help' describes the command)"},
      {"channels PCI-0000", "travex channels: no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"channels PCI-7566T --all",
       "travex channels: unknown argument '--all' ('travex channels --help' lists the options)"},
      {"capabilities", "travex capabilities: MODEL is required ('travex capabilities --help' describes the command)"},
      {"capabilities PCI-0000",
       "travex capabilities: no board is named PCI-0000 in the catalogue ('travex boards' lists them)"},
      {"capabilities PCI-7566T ai",
       "travex capabilities: SLOT: no slot 'ai' (ai-device, ai-timing, ai-channel, ao-device, ao-timing, ao-channel)"},
      {"capabilities PCI-7566T ai-device x",
       "travex capabilities: unknown argument 'x' ('travex capabilities --help' lists the options)"},
      {"route PCI-7566T PFI1", "travex route: DESTINATION is required ('travex route --help' describes the command)"},
      {"route", "travex route: MODEL is required ('travex route --help' describes the command)"},
      {"route PCI-0000 PFI1 PFI2", "travex route: no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"route PCI-7566T PFI1 PFI2 --invert",
       "travex route: unknown argument '--invert' ('travex route --help' lists the options)"},
      {"accessories --state", "travex accessories: --state needs a value"},
      {"", "travex: COMMAND is required ('travex --help' lists the commands)"},
      {"bogus", "travex: unknown command 'bogus' ('travex --help' lists the commands)"},
  };
  // Permissions do not hold the superuser back.
  if (::geteuid() != 0)
    cases.push_back({"demo --state " + locked,
                     "travex demo: the state directory " + locked + " is not writable: Permission denied"});
  for (const tCase& c : cases) {
    // The trace adds the arguments to a failure message, since the checks below are shared by all
    // the rows.
    SCOPED_TRACE(c.arguments);
    int status = -1;
    // Standard error is merged into standard output, so anything printed besides the message, on
    // either stream, makes the comparison fail. The arguments reach the shell unquoted and are
    // split at spaces there.
    const auto lines = nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " " + c.arguments + " 2>&1", status);
    EXPECT_EQ(lines, std::vector<std::string>{c.says});
    // status is a wait status, not an exit code: WIFEXITED rules out death by a signal before
    // WEXITSTATUS is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}
