// The state directory of travex demo and travex serve as outside input: held by one host at a
// time, private to its user, and anything but a regular file where a file belongs refused at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/tServerProcess.h"

namespace {
using nTestSupport::runTravex;
constexpr auto travex = runTravex;

std::string firstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}
}  // namespace

TEST(StateDirectory, IsHeldByOneHostAtATime) {
  nQVTest::tTempDir dir;
  nQVTest::tServerProcess holder;
  ASSERT_TRUE(holder.start({QV_TRAVEX_PATH, "serve", "--state", dir.path()}));
  const std::string says = " the state directory " + dir.path() + " is in use by another host (travex, pid " +
                           std::to_string(holder.pid()) + "); wait for it to finish or give another --state";
  for (const char* command : {"demo", "serve"}) {
    SCOPED_TRACE(command);
    int exitCode = 0;
    EXPECT_EQ(travex(std::string(command) + " --state " + dir.path(), exitCode),
              std::vector<std::string>{std::string("travex ") + command + ":" + says});
    EXPECT_EQ(exitCode, 1);
  }
  EXPECT_EQ(holder.stop(), 0);
  // Once its holder has gone, another host takes it.
  nQVTest::tServerProcess next;
  EXPECT_TRUE(next.start({QV_TRAVEX_PATH, "serve", "--state", dir.path()}));
  EXPECT_EQ(next.stop(), 0);
}

TEST(StateDirectory, WhatARunLeavesIsPrivateToItsUser) {
  nQVTest::tTempDir dir;
  int exitCode = -1;
  travex("demo --state " + dir.path(), exitCode);
  EXPECT_EQ(exitCode, 0);
  u32 files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    SCOPED_TRACE(entry.path().string());
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      ++files;
    }
  }
  EXPECT_GE(files, 3u);  // the board's EEPROM image, the configuration database and the lock
}

TEST(StateDirectory, AnythingButARegularFileIsRefusedAtOnce) {
  struct tCase {
    const char* what;
    const char* name;
    bool link;  // else a FIFO
    std::string says;
  };
  const std::string database = " (it must be a regular file of this user, not a link)";
  const tCase cases[] = {
      {"a FIFO as the EEPROM image", "eeprom-2890-1.bin", false, " is not a regular file"},
      {"a link as the EEPROM image", "eeprom-2890-1.bin", true, " is a link; an EEPROM image must be a regular file"},
      {"a FIFO as the database", "configuration.db", false, database},
      {"a link as the database", "configuration.db", true, database},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    nQVTest::tTempDir dir;
    const std::string path = dir.path() + "/" + c.name, victim = dir.path() + "/victim";
    { std::ofstream(victim) << "victim"; }
    ASSERT_EQ(c.link ? ::symlink(victim.c_str(), path.c_str()) : ::mkfifo(path.c_str(), 0600), 0);
    const std::string failed = std::string(c.name) == "configuration.db"
                                   ? "FAILED bring-up: cannot open the configuration store's database "
                                   : "FAILED bring-up: cannot emulate PCI-7566T: ";
    // Bounded: a FIFO that is waited on shows as no answer.
    nTravex::tChildProcess demo;
    ASSERT_TRUE(demo.start({QV_TRAVEX_PATH, "demo", "--state", dir.path()}));
    std::string line;
    EXPECT_TRUE(demo.waitFor("FAILED bring-up", line, nullptr, 20'000));
    EXPECT_EQ(line, failed + path + c.says);
    demo.stop();
    EXPECT_EQ(firstLineOf(victim), "victim");
  }
}
