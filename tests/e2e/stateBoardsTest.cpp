// Several boards in one state directory as travex meets them: each at a device number of its own,
// kept across runs, listed by travex devices, served together by travex serve and named by
// --device (or their model) in the commands that act on one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/host/stateBoards.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/tServerProcess.h"

namespace {
using nTestSupport::runTravex;
using nQVMHST100::tStateBoard;

constexpr u32 kPCI7562T = 0x1270, kPXI3824 = 0x7142, kPCI7566T = 0x2890;

// A board entered into `directory` before: its EEPROM image (on `layout`), as a host leaves it.
std::string enterBoard(const std::string& directory, u32 product, u32 device, u32 layout = 11) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = device;
  options.stateDirectory = directory;
  options.eeprom = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(product));
  options.eeprom->layoutLevel = layout;
  std::string error;
  auto emulated = nTarnEmu::tEmulatedDevice::create(product, options, error);
  if (!emulated) return "";
  char text[40];
  emulated->board().deviceGUID().toText(text);
  return text;
}

std::vector<u32> devicesOf(const std::string& directory) {
  std::vector<u32> numbers;
  for (const tStateBoard& b : nQVMHST100::boardsInStateDirectory(directory)) numbers.push_back(b.deviceNumber);
  return numbers;
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}
}  // namespace

TEST(TravexStateBoards, MistakenBoardArgumentsAreOneLineAndExitTwo) {
  nQVTest::tTempDir dir;
  const std::string& d = dir.path();
  ASSERT_FALSE(enterBoard(d, kPCI7562T, 1).empty());
  ASSERT_FALSE(enterBoard(d, kPXI3824, 2).empty());
  const std::string lists = " ('travex devices --state " + d + "' lists its boards)";
  struct tCase {
    std::string command, says;
  };
  const std::vector<tCase> cases = {
      {"acquire --device 1 --channels 0", "acquire: --device: needs --state DIR (the directory whose board it names)"},
      {"acquire --state " + d + " --device x --channels 0",
       "acquire: --device: 'x' is not a device number (1, 2, ...)"},
      {"acquire --state " + d + " --device 0 --channels 0",
       "acquire: --device: '0' is not a device number (1, 2, ...)"},
      {"acquire --state " + d + " --device 3 --channels 0", "acquire: --device: " + d + " holds no device 3" + lists},
      {"acquire PCI-7566T --state " + d + " --channels 0", "acquire: --state: " + d + " holds no PCI-7566T" + lists},
      {"acquire PCI-7566T --state " + d + " --device 1 --channels 0",
       "acquire: --device: device 1 of " + d + " is a PCI-7562T, not a PCI-7566T" + lists},
      {"acquire --state " + d + " --channels 0",
       "acquire: MODEL or --device N is required ('travex devices --state " + d + "' lists the boards there)"},
      {"acquire --state /nonexistent --device 1 --channels 0",
       "acquire: --state: cannot read /nonexistent: No such file or directory"},
      {"acquire --state " + d + " --device 1 --channels 16",
       "acquire: --channels: channel 16 is not an analog input of the PCI-7562T (0 to 15)"},
      {"acquire --state " + d + " --device", "acquire: --device needs a value"},
      {"demo --device 1", "demo: --device: needs --state DIR (the directory whose board it names)"},
      {"demo --state " + d + " --device 5", "demo: --device: " + d + " holds no device 5" + lists},
      {"demo --board PCI-7566T --state " + d + " --device 2",
       "demo: --device: device 2 of " + d + " is a PXI-3824, not a PCI-7566T" + lists},
      {"devices", "devices: --state DIR is required"},
      {"devices --state /nonexistent", "devices: --state: cannot read /nonexistent: No such file or directory"},
      {"devices --state " + d + " --device 1",
       "devices: unknown argument '--device' ('travex devices --help' lists the options)"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.command);
    int code = -1;
    EXPECT_EQ(runTravex(c.command, code), std::vector<std::string>{"travex " + c.says});
    EXPECT_EQ(code, 2);
  }
  EXPECT_EQ(devicesOf(d), (std::vector<u32>{1, 2}));  // no mistake entered a board
}

TEST(TravexStateBoards, ImagesThatShareADeviceNumberAreListedButNotServed) {
  // What hosts that entered every board as device 1 left, one image on the old layout.
  nQVTest::tTempDir dir;
  const std::string& d = dir.path();
  const std::string guids[] = {enterBoard(d, kPCI7566T, 1, 10), enterBoard(d, kPXI3824, 1)};
  int code = -1;
  EXPECT_EQ(runTravex("devices --state " + d, code),
            (std::vector<std::string>{"1\tPCI-7566T\t0x2890\t" + guids[0] + "\tself none\texternal 2001-06-15 "
                                      "(EEPROM layout 10)",
                                      "1\tPXI-3824\t0x7142\t" + guids[1] + "\tself 2001-06-15 00:00:00 UTC\texternal "
                                      "2001-06-15 00:00:00 UTC"}));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runTravex("serve --state " + d, code),
            std::vector<std::string>{"travex serve: device 1 of " + d +
                                     " has two EEPROM images, eeprom-2890-1.bin and eeprom-7142-1.bin: rename one to "
                                     "a device number that no image holds"});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(runTravex("acquire --state " + d + " --device 1 --channels 0", code),
            std::vector<std::string>{"travex acquire: --device: device 1 of " + d + " has 2 EEPROM images ('travex "
                                     "devices --state " + d + "' lists its boards)"});
  EXPECT_EQ(code, 2);
  // A board of another model still takes a number of its own.
  EXPECT_EQ(nQVMHST100::nextStateDeviceNumber(d), 2u);
}

TEST(TravexStateBoards, TwoBoardsAreListedServedAndAcquiredFromByDeviceNumber) {
  nQVTest::tTempDir dir;
  const std::string& d = dir.path();
  int code = -1;
  EXPECT_EQ(runTravex("devices --state " + d, code), std::vector<std::string>{"no boards in " + d});
  EXPECT_EQ(code, 0);
  // The first demo enters its board as device 1, the second another model as device 2; both run
  // every step, remote calibration on the served state included.
  for (const char* model : {"PCI-7562T", "PXI-3824"}) {
    SCOPED_TRACE(model);
    const std::vector<std::string> lines = runTravex(std::string("demo --board ") + model + " --state " + d, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(linesStartingWith(lines, "FAILED"), std::vector<std::string>{});
    EXPECT_EQ(linesStartingWith(lines, "ok remote-calibration: ").size(), 1u);
  }
  EXPECT_EQ(devicesOf(d), (std::vector<u32>{1, 2}));
  // A board that is there keeps its number on the next run, named by its model or its number.
  runTravex("demo --board pci-7562t --state " + d, code);
  EXPECT_EQ(code, 0);
  const std::vector<std::string> second = runTravex("demo --state " + d + " --device 2", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(linesStartingWith(second, "ok bring-up: ").size(), 1u);
  EXPECT_EQ(linesStartingWith(second, "ok bring-up: ")[0].rfind("ok bring-up: PXI-3824 (0x7142): ", 0), 0u);
  EXPECT_NE(linesStartingWith(second, "ok bring-up: ")[0].find("EEPROM layout 11 -> 11"), std::string::npos);
  EXPECT_EQ(devicesOf(d), (std::vector<u32>{1, 2}));

  std::string guids[2];
  {
    nQVTest::tServerProcess server;
    ASSERT_TRUE(server.start({QV_TRAVEX_PATH, "serve", "--state", d}));
    ASSERT_EQ(server.banner().size(), 2u);
    const char* served[] = {"serving PCI-7562T (0x1270) device 1 {", "serving PXI-3824 (0x7142) device 2 {"};
    for (u32 i = 0; i < 2; ++i) {
      EXPECT_EQ(server.banner()[i].rfind(served[i], 0), 0u) << server.banner()[i];
      guids[i] = server.banner()[i].substr(server.banner()[i].find('{'));
    }
    EXPECT_EQ(server.stop(), 0);
  }
  // The list: number, model, product, GUID, and both calibration times (the self-calibrations and
  // the remote one wrote them).
  const std::vector<std::string> listed = runTravex("devices --state " + d, code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(listed.size(), 2u);
  const std::string starts[] = {"1\tPCI-7562T\t0x1270\t" + guids[0] + "\tself 20",
                                "2\tPXI-3824\t0x7142\t" + guids[1] + "\tself 20"};
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(listed[i].rfind(starts[i], 0), 0u) << listed[i];
    EXPECT_NE(listed[i].find(" UTC\texternal 20"), std::string::npos) << listed[i];
  }

  // Acquired from by number, the model left out, and by the model that only one board has.
  for (const std::string& named : {std::string("--device 2"), std::string("PXI-3824")}) {
    SCOPED_TRACE(named);
    const std::vector<std::string> scans =
        runTravex("acquire " + named + " --state " + d + " --channels 0:1 --samples 5 --rate 1000", code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(scans.size(), 7u);
    EXPECT_EQ(scans[0], "scan\ttime_s\tDev2/ai0 (V)\tDev2/ai1 (V)");
    EXPECT_EQ(scans[6], "5 scans read");
  }
  EXPECT_EQ(devicesOf(d), (std::vector<u32>{1, 2}));
}
