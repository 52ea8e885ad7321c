// travex acquire as a user runs it: mistaken numbers refused before anything is built, failures and
// warnings in words, the inputs given read back, the header and every scan read kept in the file
// when a signal stops the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/signalStop.h"
#include "tests/helpers/usageCases.h"

namespace {
using nTestSupport::fileLines;

// A code's width on the PCI-7566T's +-10 V: 20 V over 16 bits.
constexpr double kLSB = 20.0 / 65536.0;

// The least-squares sine of `hz` through (times, volts): a sin + b cos + offset.
struct tSineFit {
  double amplitude = 0.0, offset = 0.0;
  double worst = 0.0;  // the largest distance of a point from it
};
tSineFit fitSine(const std::vector<double>& times, const std::vector<double>& volts, double hz) {
  // The normal equations of the three terms, solved by elimination.
  double m[3][4] = {};
  auto terms = [hz](double t) {
    const double w = 2.0 * M_PI * hz * t;
    return std::array<double, 3>{std::sin(w), std::cos(w), 1.0};
  };
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto f = terms(times[i]);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += f[r] * f[c];
      m[r][3] += f[r] * volts[i];
    }
  }
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 3; ++r) {
      if (r == p) continue;
      const double k = m[r][p] / m[p][p];
      for (int c = p; c < 4; ++c) m[r][c] -= k * m[p][c];
    }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], offset = m[2][3] / m[2][2];
  tSineFit fit{std::hypot(a, b), offset, 0.0};
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto f = terms(times[i]);
    fit.worst = std::max(fit.worst, std::fabs(a * f[0] + b * f[1] + offset - volts[i]));
  }
  return fit;
}
}  // namespace

TEST(AcquireCommand, MistakenArgumentsAreOneLineAndExitTwo) {
  nTestSupport::expectUsageErrors("acquire", {
      {"", "MODEL is required ('travex boards' lists them)"},
      {"PCI-0000 --channels 0", "no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"PCI-7566T", "--channels LIST is required"},
      {"PCI-7566T --channels", "--channels needs a value"},
      {"PCI-7566T --channels 0 --bogus", "unknown argument '--bogus' ('travex acquire --help' lists the options)"},
      {"PCI-7566T PCI-7566T --channels 0",
       "unknown argument 'PCI-7566T' ('travex acquire --help' lists the options)"},
      {"PCI-7566T --channels abc", "--channels: 'abc' is not a channel number or a range FIRST:LAST"},
      {"PCI-7566T --channels 0,", "--channels: '0,' has an empty item"},
      {"PCI-7566T --channels 1,,2", "--channels: '1,,2' has an empty item"},
      {"PCI-7566T --channels 3:1", "--channels: the range '3:1' runs backwards"},
      {"PCI-7566T --channels 0:x", "--channels: '0:x' is not a channel number or a range FIRST:LAST"},
      {"PCI-7566T --channels -1", "--channels: '-1' is not a channel number or a range FIRST:LAST"},
      {"PCI-7566T --channels 16", "--channels: channel 16 is not an analog input of the PCI-7566T (0 to 15)"},
      {"PCI-7566T --channels 99999999999", "--channels: '99999999999' is not a channel number or a range FIRST:LAST"},
      {"PCI-7566T --channels 0,0", "--channels: channel 0 is listed twice"},
      {"PCI-7566T --channels 0:2,1", "--channels: channel 1 is listed twice"},
      {"PCI-7566T --channels 0 --rate 0", "--rate: '0' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --rate 1k", "--rate: '1k' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --rate -5", "--rate: '-5' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --rate inf", "--rate: 'inf' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --rate nan", "--rate: 'nan' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --rate 1e12", "--rate: '1e12' is above 2e+07 Hz, the fastest timebase of any board"},
      {"PCI-7566T --channels 0 --samples 0", "--samples: '0' is not a whole positive number of samples"},
      {"PCI-7566T --channels 0 --samples 0.5", "--samples: '0.5' is not a whole positive number of samples"},
      {"PCI-7566T --channels 0 --samples 1e3", "--samples: '1e3' is not a whole positive number of samples"},
      {"PCI-7566T --channels 0 --samples 99999999999999999999",
       "--samples: '99999999999999999999' is more than 9007199254740992 samples"},
      {"PCI-7566T --channels 0 --seconds 0", "--seconds: '0' is not a positive number of seconds"},
      {"PCI-7566T --channels 0 --seconds inf", "--seconds: 'inf' is not a positive number of seconds"},
      {"PCI-7566T --channels 0 --seconds 1e30", "--seconds: '1e30' at 1000 Hz is more than 9007199254740992 scans"},
      {"PCI-7566T --channels 0 --seconds 1e-9", "--seconds: '1e-9' is shorter than one scan at 1000 Hz"},
      {"PCI-7566T --channels 0 --rate 10 --seconds 0.01", "--seconds: '0.01' is shorter than one scan at 10 Hz"},
      {"PCI-7566T --channels 0 --samples 10 --seconds 1",
       "--seconds: not with --samples (a task reads a number of samples or runs for a time)"},
      {"PCI-7566T --channels 0 --on-demand --seconds 1",
       "--seconds: not with --on-demand (--samples N sets the number of reads)"},
      {"PCI-7566T --channels 0 --on-demand --rate 10",
       "--rate: not with --on-demand (on-demand reads are timed by software)"},
      {"PCI-7566T --channels 0 --output /nonexistent/scans.tsv",
       "--output: cannot open /nonexistent/scans.tsv: No such file or directory"},
      {"PCI-7566T --channels 0 --input", "--input needs a value"},
      {"PCI-7566T --channels 0 --input ai0", "--input: 'ai0': CHANNEL=SIGNAL is wanted, as ai0=1.25 or ai1=sine:2:50"},
      {"PCI-7566T --channels 0 --input x=1", "--input: 'x=1': 'x' is not a channel (aiN or its number)"},
      {"PCI-7566T --channels 0 --input ai=1", "--input: 'ai=1': 'ai' is not a channel (aiN or its number)"},
      {"PCI-7566T --channels 0 --input ai-1=1", "--input: 'ai-1=1': 'ai-1' is not a channel (aiN or its number)"},
      {"PCI-7566T --channels 0 --input ai16=1",
       "--input: 'ai16=1': channel 16 is not an analog input of the PCI-7566T (0 to 15)"},
      {"PCI-7566T --channels 0,2 --input 1=1", "--input: '1=1': channel 1 is not in --channels"},
      {"PCI-7566T --channels 0 --input ai0=1 --input 0=2", "--input: '0=2': channel 0 is given an input twice"},
      {"PCI-7566T --channels 0 --input ai0=", "--input: 'ai0=': '' is not a signal: VOLTS or "
                                              "SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp"},
      {"PCI-7566T --channels 0 --input ai0=1V", "--input: 'ai0=1V': '1V' is not a signal: VOLTS or "
                                                "SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp"},
      {"PCI-7566T --channels 0:1 --input ai1=sine:x:5", "--input: 'ai1=sine:x:5': the amplitude 'x' is not a number of volts"},
      {"PCI-7566T --channels 0 --input ai0=sine:1:0", "--input: 'ai0=sine:1:0': the frequency '0' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --input ai0=saw:1:5", "--input: 'ai0=saw:1:5': 'saw' is not a shape (sine, square or ramp)"},
      {"PCI-7566T --channels 0 --input ai0=ramp:1", "--input: 'ai0=ramp:1': ramp takes AMPLITUDE:HZ[:OFFSET], 1 value given"},
  });
}

TEST(AcquireCommand, FailuresAndWarningsAreOneLineInWords) {
  int code = -1;
  // The library's range error, with the attribute's name and the items in words.
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --samples 1", code),
            std::vector<std::string>{"travex acquire: cannot verify the task: the value is not supported: attribute "
                                     "4880 (samples per channel): 1 is outside [2, 33554432] (-200077 qvtnru "
                                     "source/qvmfxx/ai/tAIConversionLevelTimingExpert:2282)"});
  EXPECT_EQ(code, 1);
  // One channel at 2 MHz asks more of the converter than its highest rate: the task runs and warns.
  nQVTest::tTempDir dir;
  const std::string scans = dir.path() + "/scans.tsv";
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --rate 2000000 --samples 5 --output " + scans, code),
            (std::vector<std::string>{"travex acquire: warning: the convert rate is above the converter's highest "
                                      "rate (200012 qvtnru source/qvmfxx/ai/tAIConversionLevelTimingExpert:1977)",
                                      "5 scans read"}));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fileLines(scans).size(), 6u);
  // A file that refuses the header: the write's own error, not one of what ran after it.
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0 --samples 2 --output /dev/full", code),
            std::vector<std::string>{"travex acquire: cannot write the scans: No space left on device (0 scans read)"});
  EXPECT_EQ(code, 1);
}

TEST(AcquireCommand, WritesTheHeaderAndAScanALineWithTimesFromTheStart) {
  nQVTest::tTempDir dir;
  const std::string scans = dir.path() + "/scans.tsv";
  int code = -1;
  // The model in any case.
  EXPECT_EQ(nTestSupport::runTravex("acquire pci-7566t --channels 0,2:3 --rate 100 --samples 4 --output " + scans,
                                    code),
            std::vector<std::string>{"4 scans read"});
  EXPECT_EQ(code, 0);
  const auto lines = fileLines(scans);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "scan\ttime_s\tDev1/ai0 (V)\tDev1/ai2 (V)\tDev1/ai3 (V)");
  double first = -1.0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    unsigned long long scan = 0;
    double time = 0.0, a = 1.0, b = 1.0, c = 1.0;
    ASSERT_TRUE(in >> scan >> time >> a >> b >> c) << lines[i];
    EXPECT_EQ(scan, i - 1);
    if (i == 1) first = time;
    // 10 ms apart, from the start (the engine converts within a millisecond of it).
    EXPECT_NEAR(time - first, 0.01 * static_cast<double>(i - 1), 1e-9);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.001);
    EXPECT_LE(std::fabs(c), kLSB + 1e-6) << lines[i];  // 0 V where no input is given, with the noise
  }
  // One on-demand read: "1 scan read".
  const auto onDemand = nTestSupport::runTravex("acquire PCI-7566T --channels 1 --samples 1 --on-demand", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(onDemand.size(), 3u);
  EXPECT_EQ(onDemand[0], "scan\ttime_s\tDev1/ai1 (V)");
  EXPECT_EQ(onDemand[1].rfind("0\t", 0), 0u);
  EXPECT_EQ(onDemand[2], "1 scan read");
}

TEST(AcquireCommand, InputsReadBackWithinTheResolutionAndTheNoise) {
  nQVTest::tTempDir dir;
  const std::string scans = dir.path() + "/scans.tsv";
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0:2 --input ai0=1.25 --input 2=-3.5 --input "
                                    "AI1=sine:2:10:0.5 --rate 1000 --samples 400 --output " + scans,
                                    code),
            std::vector<std::string>{"400 scans read"});
  EXPECT_EQ(code, 0);
  const auto lines = fileLines(scans);
  ASSERT_EQ(lines.size(), 401u);
  // Rounding to the code and the noise, and the six decimals printed.
  const double tolerance = 1.5 * kLSB + 1e-6;
  std::vector<double> times, sine;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    unsigned long long scan = 0;
    double time = 0.0, a = 0.0, b = 0.0, c = 0.0;
    ASSERT_TRUE(in >> scan >> time >> a >> b >> c) << lines[i];
    EXPECT_NEAR(a, 1.25, tolerance) << lines[i];
    EXPECT_NEAR(c, -3.5, tolerance) << lines[i];
    times.push_back(time);
    sine.push_back(b);
  }
  // The sine at 10 Hz in whatever phase the run started: its amplitude and offset, and every scan
  // on it (each channel converts at a fixed delay after its scan's sample clock).
  const tSineFit fit = fitSine(times, sine, 10.0);
  EXPECT_NEAR(fit.amplitude, 2.0, kLSB);
  EXPECT_NEAR(fit.offset, 0.5, kLSB);
  EXPECT_LE(fit.worst, tolerance);
}

TEST(AcquireCommand, ASignalStopsTheRunAndKeepsEveryScanRead) {
  nQVTest::tTempDir dir;
  nTestSupport::expectStoppedBySignals(
      {"acquire", "PCI-7566T", "--channels", "0:1", "--rate", "200", "--seconds", "1000"},
      "scan\ttime_s\tDev1/ai0 (V)\tDev1/ai1 (V)", "scans read", dir.path());
  // The board and the host are left as a finished run leaves them: the next run succeeds.
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("acquire PCI-7566T --channels 0:1 --samples 3 --output " + dir.path() + "/next",
                                    code),
            std::vector<std::string>{"3 scans read"});
  EXPECT_EQ(code, 0);
}

TEST(AcquireCommand, WaitsForTheScansOfASlowClock) {
  // A scan every 6.7 s: longer than the least time a read waits.
  int code = -1;
  const auto lines = nTestSupport::runTravex("acquire PCI-7566T --channels 0 --rate 0.15 --samples 2", code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].rfind("1\t6.66", 0), 0u) << lines[2];  // 1 / 0.15 s after the first
  EXPECT_EQ(lines[3], "2 scans read");
}
