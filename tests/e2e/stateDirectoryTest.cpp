// The state directory of travex demo and travex serve as outside input: held by one host at a
// time, private to its user, and anything but a regular file where a file belongs refused at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/host/tHostStore.h"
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
  // The later steps' roads enter their boards and carriers into stores of their own: the state
  // directory's holds what bring-up entered alone.
  EXPECT_EQ(travex("accessories --state " + dir.path(), exitCode),
            std::vector<std::string>{"no carriers in the configuration store"});
  EXPECT_EQ(exitCode, 0);
}

TEST(StateDirectory, AnythingButARegularFileIsRefusedAtOnce) {
  struct tCase {
    const char* what;
    const char* name;
    bool link;  // else a FIFO
    std::string says;
  };
  const std::string link = " is a link; the database must be a regular file";
  const tCase cases[] = {
      {"a FIFO as the EEPROM image", "eeprom-2890-1.bin", false, " is not a regular file"},
      {"a link as the EEPROM image", "eeprom-2890-1.bin", true, " is a link; an EEPROM image must be a regular file"},
      {"a FIFO as the database", "configuration.db", false, " (it must be a regular file of this user, not a link)"},
      {"a link as the database", "configuration.db", true, link},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    nQVTest::tTempDir dir;
    const std::string path = dir.path() + "/" + c.name, victim = dir.path() + "/victim";
    { std::ofstream(victim) << "victim"; }
    ASSERT_EQ(c.link ? ::symlink(victim.c_str(), path.c_str()) : ::mkfifo(path.c_str(), 0600), 0);
    const std::string database = dir.path() + "/configuration.db";
    const bool store = std::string(c.name) == "configuration.db";
    const std::string failed = store ? "FAILED bring-up: cannot open the configuration store's database " +
                                           (c.link ? database + ": " : std::string())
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

TEST(StateDirectory, ReachedThroughALinkServesAsTheDirectoryItself) {
  nQVTest::tTempDir dir;
  const std::string real = dir.path() + "/real", link = dir.path() + "/link";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  nTravex::tChildProcess demo;
  ASSERT_TRUE(demo.start({QV_TRAVEX_PATH, "demo", "--state", link}));
  std::string line;
  EXPECT_TRUE(demo.waitFor("ok bring-up", line, nullptr, 30'000)) << line;
  demo.stop();
  // The database is a regular file in the directory the link names.
  struct stat st {};
  ASSERT_EQ(::lstat((real + "/configuration.db").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_GT(st.st_size, 0);
}

TEST(StateDirectory, TheNextHolderRemovesTheTemporaryImagesAKilledWriterLeft) {
  nQVTest::tTempDir dir;
  const std::vector<std::string> strays = {"eeprom-2890-1.bin.tmp-0a1b2c3d", "eeprom-18B0-12.bin.tmp-ffffffff"};
  // Names of another making stay: a tag of other length or case, another name, the image itself.
  const std::vector<std::string> kept = {"eeprom-2890-1.bin.tmp-0a1b2c3", "eeprom-2890-1.bin.tmp-0A1B2C3D",
                                         "eeprom-2890-1.bin.tmp-0a1b2c3d.x", "notes.tmp-0a1b2c3d",
                                         "eeprom-2890-1.bin"};
  for (const auto& names : {strays, kept})
    for (const std::string& name : names) std::ofstream(dir.path() + "/" + name) << "x";
  int exitCode = -1;
  nTestSupport::runTravex("accessories --state " + dir.path(), exitCode);
  EXPECT_EQ(exitCode, 0);
  for (const std::string& name : strays) {
    struct stat st {};
    EXPECT_NE(::lstat((dir.path() + "/" + name).c_str(), &st), 0) << name;
  }
  for (const std::string& name : kept) EXPECT_EQ(firstLineOf(dir.path() + "/" + name), "x") << name;
}

TEST(StateDirectory, AKillDuringTheAccessoriesStepLeavesAStoreThatOpensWithWhatBringUpEntered) {
  for (int delayMs : {0, 200, 600}) {
    SCOPED_TRACE(delayMs);
    nQVTest::tTempDir dir;
    nTravex::tChildProcess demo;
    ASSERT_TRUE(demo.start({QV_TRAVEX_PATH, "demo", "--state", dir.path()}));
    std::string line;
    ASSERT_TRUE(demo.waitFor("ok analog-trigger", line, nullptr, 60'000));
    ::usleep(delayMs * 1000);
    ::kill(demo.pid(), SIGKILL);
    demo.stop();
    int exitCode = -1;
    EXPECT_EQ(nTestSupport::runTravex("accessories --state " + dir.path(), exitCode),
              std::vector<std::string>{"no carriers in the configuration store"});
    EXPECT_EQ(exitCode, 0);
    // The board's device as bring-up entered it, with the product ID the library stored.
    nQVMHST100::tHostStore host;
    std::string failure;
    ASSERT_TRUE(host.open(dir.path(), failure)) << failure;
    nPRD::IprdObject* devices[2] = {};
    u32 count = 0;
    ASSERT_EQ(host.store().listObjectsOfKind(nPRD::kKindDevice, 2, devices, &count), nPRD::kS_OK);
    ASSERT_EQ(count, 1u);
    u32 product = 0;
    EXPECT_EQ(devices[0]->getU32Property(0x58C00010, &product), nPRD::kS_OK);
    EXPECT_EQ(product, 0x2890u);
    devices[0]->release();
  }
}
