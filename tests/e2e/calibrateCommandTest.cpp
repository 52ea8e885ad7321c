// travex calibrate and travex calinfo as a user runs them on a state directory: what a calibration
// writes stays in the board's EEPROM image, where calinfo in another process and the next demo find
// it; mistaken arguments and failures are one line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEEPROMImage.h"
#include "framework/host/tCalibrationBench.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tools/travex/timeText.h"

namespace {
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
constexpr u32 kProduct = 0x2890;  // PCI-7566T

// Unix time shifted to seconds since 1904, the scale on which the EEPROM image keeps its
// calibration times, so the two can be compared directly.
u64 nowSince1904() { return static_cast<u64>(std::time(nullptr)) + nQVPAL100::kSecondsFrom1904To1970; }

// Each test has its own temporary state directory, so no image or stored calibration carries over
// from one test to another. Device 1 of kProduct is the board the helpers work on.
class TravexCalibrate : public testing::Test {
 protected:
  // The board's readings as a bench on its image has them (a new factory image where there is none).
  std::string benchReadings(bool* calibrated = nullptr) {
    // The bench is local and gone on return, so a travex process started afterwards does not share
    // the image with it. Calling this on an empty directory is also how tests create device 1.
    nQVMHST100::tCalibrationBench bench;
    std::string failure;
    EXPECT_TRUE(bench.open({kProduct, 1}, dir_.path(), failure)) << failure;
    if (calibrated) *calibrated = bench.check().calibrated();
    return bench.check().readings();
  }
  std::unique_ptr<nTarnEmu::tEEPROMImage> image() {
    std::string error;
    // The contents passed here matter only for a new image; tests call this once one exists, to
    // see what a travex process stored. A null result is already recorded as a failure, but
    // callers still assert before using it.
    auto image = nTarnEmu::tEEPROMImage::open(nTarnEmu::tEEPROMImage::pathFor(dir_.path(), kProduct, 1),
                                              nTarnEmu::tEEPROMContents(), error);
    EXPECT_NE(image, nullptr) << error;
    return image;
  }
  // calinfo's "  working constants 9=... 20=..." (or external) line as the image holds them.
  static std::string constantsLine(nTarnEmu::tEEPROMImage& image, bool external) {
    auto constant = [&](u32 k) { return external ? image.externalConstant(k) : image.workingConstant(k); };
    // The reference constant is printed as a signed 16-bit number, so a stored 0xFFFF reads -1,
    // while the constants after it are printed as they are held.
    std::string text = std::string("  ") + (external ? "external" : "working") + " constants 9=" +
                       std::to_string(static_cast<i16>(constant(tLayout::kConstantReference)));
    for (u32 k = tLayout::kFirstCaldacConstant; k <= tLayout::kLastCaldacConstant; ++k)
      text += " " + std::to_string(k) + "=" + std::to_string(constant(k));
    return text;
  }
  // Seconds since 1904, read as 8 bytes straight into the integer; external picks the time of the
  // external calibration over that of the self-calibration.
  static u64 storedTime(nTarnEmu::tEEPROMImage& image, bool external) {
    u64 seconds = 0;
    nQVMDBG100::tStatus2 status;
    image.read(external ? tLayout::kExternalCalibrationTime : tLayout::kSelfCalibrationTime, &seconds, 8, status);
    return seconds;
  }
  // Adds the test's own state directory to every command; cases about a missing or different
  // directory call runTravex directly.
  std::vector<std::string> travex(const std::string& arguments, int& exitCode) {
    return nTestSupport::runTravex(arguments + " --state " + dir_.path(), exitCode);
  }

  nQVTest::tTempDir dir_;
};
}  // namespace

TEST_F(TravexCalibrate, ASelfCalibrationStaysForCalinfoAndTheNextDemo) {
  bool calibrated = true;
  // Also creates the image, so the calinfo call below finds exactly one board without being given
  // a device.
  const std::string factory = benchReadings(&calibrated);
  ASSERT_FALSE(calibrated) << "the board leaves the factory calibrated: " << factory;
  int exitCode = -1;
  std::vector<std::string> info = travex("calinfo", exitCode);
  ASSERT_EQ(exitCode, 0);
  // Each board takes five lines: its heading, the self and external calibration times, and the
  // working and external constants.
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[0], "PCI-7566T device 1 (0x2890)");
  EXPECT_EQ(info[1], "  self-calibration 2001-06-15 00:00:00 UTC at 25.0 C");

  // Taken before the process starts, as the lower bound for the time it stores.
  const u64 started = nowSince1904();
  const std::vector<std::string> said = travex("calibrate --device 1 --self", exitCode);
  ASSERT_EQ(exitCode, 0) << testing::PrintToString(said);
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test.
  EXPECT_EQ(said[0].rfind("PCI-7566T device 1: self-calibration stored ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("; constants written 20="), std::string::npos) << said[0];

  // Another process reads what the image holds now.
  auto stored = image();
  ASSERT_NE(stored, nullptr);
  const u64 self = storedTime(*stored, false);
  // Allows the stored time to be one second early: with started at 1000, a stored 999 passes and
  // 998 fails.
  EXPECT_GE(self + 1, started);
  info = travex("calinfo --device 1", exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[1], "  self-calibration " + nTravex::utcText(self) + " at 25.0 C");
  // A self-calibration must leave the external calibration's time at its factory value.
  EXPECT_EQ(info[2], "  external calibration 2001-06-15 00:00:00 UTC at 25.0 C");
  EXPECT_EQ(info[3], constantsLine(*stored, false));
  EXPECT_EQ(info[4], constantsLine(*stored, true));
  // Lets go of the image before a bench and another process open it again.
  stored.reset();

  // The next demo starts from the stored constants, with which the board reads true.
  const std::string before = benchReadings(&calibrated);
  EXPECT_TRUE(calibrated) << before;
  EXPECT_NE(before, factory);
  std::string line;
  // A failed step is picked up as well, so the assertion can print its line; if the step is
  // absent, line stays empty and the prefix check fails.
  for (const std::string& l : travex("demo --board PCI-7566T", exitCode))
    if (l.rfind("ok self-calibration: ", 0) == 0 || l.rfind("FAILED self-calibration: ", 0) == 0) line = l;
  EXPECT_EQ(exitCode, 0);
  // The demo's readings before calibrating equal the bench's, and it writes no constants because
  // the stored ones already make the board read true.
  EXPECT_EQ(line.rfind("ok self-calibration: PCI-7566T: before " + before + "; constants written none;", 0), 0u)
      << line;
}

TEST_F(TravexCalibrate, AnExternalCalibrationIsRecordedAsTheWorkingSet) {
  // The session opens with the password the board's image holds.
  {
    // The directory is still empty, so these contents become device 1's image. The password has to
    // be in place before travex runs, since the command has no option for one and must take it
    // from the image.
    nTarnEmu::tEEPROMContents contents = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(kProduct));
    const std::u16string password = u"k3Zq";
    std::copy(password.begin(), password.end(), contents.password.begin());
    std::string error;
    ASSERT_NE(nTarnEmu::tEEPROMImage::open(nTarnEmu::tEEPROMImage::pathFor(dir_.path(), kProduct, 1), contents, error),
              nullptr)
        << error;
  }
  const u64 started = nowSince1904();
  int exitCode = -1;
  // 7.5 V lies within the 6 V to 9.998 V that this board accepts as a reference.
  const std::vector<std::string> said = travex("calibrate --device 1 --external 7.5", exitCode);
  ASSERT_EQ(exitCode, 0) << testing::PrintToString(said);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("PCI-7566T device 1: external calibration against 7.500 V stored ", 0), 0u) << said[0];
  auto stored = image();
  ASSERT_NE(stored, nullptr);
  EXPECT_GE(storedTime(*stored, true) + 1, started);
  // Both ends are included, so the reference constant and each one up to the last caldac constant
  // must agree in the two sets.
  for (u32 k = tLayout::kConstantReference; k <= tLayout::kLastCaldacConstant; ++k)
    EXPECT_EQ(stored->workingConstant(k), stored->externalConstant(k)) << "constant " << k;
  const std::vector<std::string> info = travex("calinfo", exitCode);
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[2], "  external calibration " + nTravex::utcText(storedTime(*stored, true)) + " at 25.0 C");
  EXPECT_EQ(info[4], constantsLine(*stored, true));
}

TEST_F(TravexCalibrate, CalinfoPrintsEveryBoardOfTheDirectoryOrTheOneNamed) {
  // Device 2 is on the old layout, which stores no calibration times.
  for (const auto& [product, device] : {std::pair<u32, u32>{kProduct, 1}, {0x18B0, 2}}) {  // PCI-7432T
    // Starts from the contents for the given model and changes only the layout level of device 2,
    // so the missing times come from the layout alone.
    nTarnEmu::tEEPROMContents contents = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(product));
    if (device == 2) contents.layoutLevel = 10;
    std::string error;
    ASSERT_NE(nTarnEmu::tEEPROMImage::open(nTarnEmu::tEEPROMImage::pathFor(dir_.path(), product, device), contents,
                                           error),
              nullptr)
        << error;
  }
  int exitCode = -1;
  std::vector<std::string> info = travex("calinfo", exitCode);
  EXPECT_EQ(exitCode, 0);
  // Two boards of five lines each, so the second board's block starts at index 5.
  ASSERT_EQ(info.size(), 10u) << testing::PrintToString(info);
  EXPECT_EQ(info[0], "PCI-7566T device 1 (0x2890)");
  EXPECT_EQ(info[5], "PCI-7432T device 2 (0x18B0)");
  EXPECT_EQ(info[6], "  self-calibration none stored");
  EXPECT_EQ(info[7], "  external calibration none stored");
  // Kept to compare with the run for device 2 alone, which must print the same block and nothing
  // else.
  const std::vector<std::string> second(info.begin() + 5, info.end());
  info = travex("calinfo --device 2", exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(info, second);
}

TEST_F(TravexCalibrate, MistakesAreOneLineAndExitCodeTwo) {
  benchReadings();  // device 1
  // One directory without boards and one with two, for the cases where leaving out the device
  // cannot be resolved to a single board.
  nQVTest::tTempDir empty, two;
  for (u32 device : {1u, 2u}) {
    std::string error;
    ASSERT_NE(nTarnEmu::tEEPROMImage::open(nTarnEmu::tEEPROMImage::pathFor(two.path(), kProduct, device),
                                           nTarnEmu::tEEPROMContents(), error),
              nullptr)
        << error;
  }
  // The missing directory is deliberately never created.
  const std::string d = dir_.path(), missing = d + "/missing";
  // The hint that ends the messages about which boards a directory holds, repeated with the
  // directory the user gave.
  const auto lists = [](const std::string& directory) {
    return " ('travex devices --state " + directory + "' lists its boards)";
  };
  struct tCase {
    std::string arguments, says;
  };
  const tCase cases[] = {
      {"calibrate", "travex calibrate: --self or --external VOLTS is required"},
      {"calibrate --self --external 7", "travex calibrate: --self and --external exclude each other"},
      {"calibrate --external 7V", "travex calibrate: --external: '7V' is not a positive number of volts"},
      {"calibrate --external -7", "travex calibrate: --external: '-7' is not a positive number of volts"},
      {"calibrate --external", "travex calibrate: --external needs a value"},
      {"calibrate --self", "travex calibrate: --state DIR is required"},
      {"calibrate --self --state " + two.path(),
       "travex calibrate: --state: " + two.path() + " holds 2 boards: devices 1 and 2" + lists(two.path())},
      {"calibrate --self --state " + d + " --device one",
       "travex calibrate: --device: 'one' is not a device number (1, 2, ...)"},
      {"calibrate --self --state " + d + " --device 2",
       "travex calibrate: --device: " + d + " holds no device 2" + lists(d)},
      {"calibrate --self --state " + missing + " --device 1",
       "travex calibrate: the state directory " + missing + " does not exist"},
      {"calibrate --self --state " + d + " --device 1 --password x",
       "travex calibrate: unknown argument '--password' ('travex calibrate --help' lists the options)"},
      {"calinfo", "travex calinfo: --state DIR is required"},
      {"calinfo --state " + empty.path(),
       "travex calinfo: --state: " + empty.path() + " holds no board" + lists(empty.path())},
      {"calinfo --state " + d + " --device 0", "travex calinfo: --device: '0' is not a device number (1, 2, ...)"},
      {"calinfo --state " + d + " --device 3", "travex calinfo: --device: " + d + " holds no device 3" + lists(d)},
      {"calinfo --state " + d + " 1",
       "travex calinfo: unknown argument '1' ('travex calinfo --help' lists the options)"},
  };
  // Runs the arguments exactly as listed, without the fixture's helper, because that would add a
  // state directory to the cases that test its absence. The whole output must be the single
  // expected line.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    int exitCode = -1;
    EXPECT_EQ(nTestSupport::runTravex(c.arguments, exitCode), std::vector<std::string>{c.says});
    EXPECT_EQ(exitCode, 2);
  }
}

// These commands are well formed but cannot be carried out, which gives exit code 1, where
// mistaken arguments give 2.
TEST_F(TravexCalibrate, FailuresAreOneLineInWordsAndExitCodeOne) {
  benchReadings();
  // A library path inside the test's own directory where no file exists, so loading is bound to
  // fail.
  const std::string d = dir_.path(), none = d + "/none.so";
  struct tCase {
    std::string arguments, starts;
    const char* library = nullptr;  // QVTNRU_LIBRARY for the run
    bool cutImage = false;          // the board's image cut short first
  };
  // The order matters: a cut image is not restored, so the case that cuts it comes last, after
  // those that need the board intact.
  const tCase cases[] = {
      // The library refuses a reference outside what the board takes, and says which limits.
      {"calibrate --device 1 --external 3",
       "travex calibrate: PCI-7566T device 1: external calibration: the calibration reference is outside the range "
       "the board accepts: reference lower limit 6, reference upper limit 9.998 (-200153 "},
      {"calibrate --device 1 --self", "travex calibrate: cannot load " + none + ": ", none.c_str()},
      {"calinfo", "travex calinfo: cannot load " + none + ": ", none.c_str()},
      {"calinfo", "travex calinfo: cannot emulate the PCI-7566T: ", nullptr, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The temporary stream closes at the end of the statement, so the shortened file is on disk
    // before travex starts.
    if (c.cutImage) std::ofstream(nTarnEmu::tEEPROMImage::pathFor(d, kProduct, 1), std::ios::trunc) << "short";
    // Set in the test process because the travex process inherits its environment.
    if (c.library) ::setenv("QVTNRU_LIBRARY", c.library, 1);
    int exitCode = -1;
    const std::vector<std::string> said = travex(c.arguments, exitCode);
    // Removed before any assertion, since a failing ASSERT would return and leave the variable set
    // for later tests.
    if (c.library) ::unsetenv("QVTNRU_LIBRARY");
    ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
    // Only the start is compared, because what follows, such as the loader's own message, is not
    // fixed by the test.
    EXPECT_EQ(said[0].rfind(c.starts, 0), 0u) << said[0];
    EXPECT_EQ(exitCode, 1);
  }
}
