// travex generate as a user runs it: the values it is given reach the emulated DACs within one
// code, on demand and regenerated from a buffer, as its lines say; mistaken arguments are refused
// before anything is built, failures are one line in words, and a signal stops the task cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/stateBoards.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/runCommand.h"
#include "tests/helpers/signalStop.h"
#include "tests/helpers/usageCases.h"

namespace {
using nTestSupport::fileLines;

// One line of what the DACs received: its number, time and each channel's volts and code.
struct tReceived {
  unsigned long long update = 0;
  double time = 0.0;
  // volts and codes run in step and are indexed by the place in the channel list, not by the
  // channel number: with channel 1 alone, its values are at 0.
  std::vector<double> volts;
  std::vector<unsigned> codes;
};

// Reads the update number, the time and then a pair of volts and code for each of `channels`
// channels. A malformed line fails the test but does not end it, and both vectors still get
// `channels` entries, so callers can index them.
tReceived parse(const std::string& line, std::size_t channels) {
  std::istringstream in(line);
  tReceived r;
  in >> r.update >> r.time;
  for (std::size_t c = 0; c < channels; ++c) {
    double v = 0.0;
    unsigned code = 0;
    in >> v >> code;
    r.volts.push_back(v);
    r.codes.push_back(code);
  }
  // A line with too few columns fails the first half, one with anything left over the second.
  // Reaching the end while reading the last number sets the end flag only, so `in` still tests
  // true.
  EXPECT_TRUE(in && in.peek() == EOF) << line;
  return r;
}

// A DAC code of the range: [0, 10] V unipolar, else [-10, 10] V.
double lsb(unsigned bits, bool unipolar) { return (unipolar ? 10.0 : 20.0) / std::ldexp(1.0, static_cast<int>(bits)); }

// The code that gives `volts` ideally, as the DAC's bits (two's complement where bipolar).
double idealCode(double volts, unsigned bits, bool unipolar) {
  // For -2.5 V on 16 bits bipolar a code is 20/65536 V, which gives -8192 and, as two's
  // complement, 57344. For 7.5 V on 12 bits unipolar a code is 10/4096 V, which gives 3072.
  const double code = std::round(volts / lsb(bits, unipolar));
  return code < 0 ? code + std::ldexp(1.0, static_cast<int>(bits)) : code;
}

// Where the line's volts and code are for `wanted` on channel `c`: the volts within one code of
// the range, the code within a hundredth of the range of the ideal one (the board's calibration
// moves it a few codes), so that a DAC on the other range fails.
void expectReceived(const tReceived& r, std::size_t c, double wanted, unsigned bits, bool unipolar) {
  // One code is about 0.31 mV on 16 bits bipolar and 4.9 mV on 12. It has to be a whole code
  // because 10 V itself is one code above the highest that the range holds.
  EXPECT_NEAR(r.volts[c], wanted, lsb(bits, unipolar)) << "update " << r.update << " channel " << c;
  // The hundredth is about 655 codes on 16 bits and 41 on 12. For 2.5 V on 16 bits the ideal code
  // is 16384 unipolar and 8192 bipolar, far more than that apart.
  EXPECT_NEAR(r.codes[c], idealCode(wanted, bits, unipolar), std::ldexp(1.0, static_cast<int>(bits)) / 100.0)
      << "update " << r.update << " channel " << c;
}

// The table's first line, with a volts and a code column per channel in the order given. The
// device is fixed as Dev1, so the test on a state directory spells out its own header.
std::string header(const std::vector<unsigned>& channels) {
  std::string text = "update\ttime_s";
  for (unsigned c : channels) {
    const std::string name = "Dev1/ao" + std::to_string(c);
    text += "\t" + name + " (V)\t" + name + " (code)";
  }
  return text;
}
}  // namespace

TEST(GenerateCommand, OnDemandVoltsReachTheDACsWithinOneCode) {
  const struct {
    const char* model;
    std::vector<unsigned> channels;
    // The text as typed beside the volts each channel should get: a single typed value goes to
    // every listed channel, as "-2.5" does for two.
    const char* typed;
    std::vector<double> volts;
    unsigned bits;
    // The library chooses each channel's range: unipolar where the board has one and none of the
    // channel's values is negative.
    bool unipolarBoard;
  } cases[] = {
      {"PCI-7566T", {0, 1}, "2.5,-7.25", {2.5, -7.25}, 16, false},
      {"PCI-7566T", {1}, "10", {10.0}, 16, false},
      {"KLT-7610T", {0, 1}, "-9.5,3.3", {-9.5, 3.3}, 12, true},
      {"pci-7432t", {0, 1}, "2.5,6", {2.5, 6.0}, 16, true},
      {"PCI-7432T", {0, 1}, "-2.5", {-2.5, -2.5}, 16, true},
      {"KLT-7610T", {0}, "7.5", {7.5}, 12, true},
  };
  for (const auto& c : cases) {
    std::string channels;
    for (unsigned ch : c.channels) channels += (channels.empty() ? "" : ",") + std::to_string(ch);
    SCOPED_TRACE(std::string(c.model) + " " + channels + " " + c.typed);
    int code = -1;
    const auto lines =
        nTestSupport::runTravex(std::string("generate ") + c.model + " --channels " + channels + " --volts " + c.typed, code);
    EXPECT_EQ(code, 0);
    // The header, the one update and the closing count; the lines are indexed below, so another
    // number has to end the test.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], header(c.channels));
    const tReceived r = parse(lines[1], c.channels.size());
    EXPECT_EQ(r.update, 0u);
    EXPECT_GE(r.time, 0.0);
    // The range is decided for each channel by its own value. On the KLT-7610T with "-9.5,3.3",
    // channel 0 is bipolar with codes of 4.88 mV, while channel 1 is unipolar with codes of 2.44
    // mV and expects code 1352.
    for (std::size_t k = 0; k < c.channels.size(); ++k)
      expectReceived(r, k, c.volts[k], c.bits, c.unipolarBoard && c.volts[k] >= 0.0);
    EXPECT_EQ(lines[2], "1 update generated");
  }
}

TEST(GenerateCommand, ASineIsRegeneratedUpdateByUpdateWithinOneCode) {
  const struct {
    const char* model;
    const char* sine;
    double amplitude, hz, offset, rate;
    unsigned updates, bits;
    // One range holds for the whole sine, so its lowest point decides: 4:250:5 runs from 1 to 9 V
    // and is unipolar, while 4:125:1 falls to -3 V.
    bool unipolar;
  } cases[] = {
      {"PCI-7566T", "4:125:1", 4.0, 125.0, 1.0, 1000.0, 50, 16, false},   // no FIFO: the latch
      {"PCI-7432T", "4:250:5", 4.0, 250.0, 5.0, 2000.0, 60, 16, true},    // DMA into its FIFO
      {"KLT-7610T", "9.5:300", 9.5, 300.0, 0.0, 1000.0, 45, 12, false},  // 3 cycles in 10 updates
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.sine);
    int code = -1;
    const auto lines = nTestSupport::runTravex(std::string("generate ") + c.model + " --channels 0:1 --sine " + c.sine +
                                                   " --rate " + std::to_string(c.rate) + " --updates " +
                                                   std::to_string(c.updates),
                                               code);
    EXPECT_EQ(code, 0);
    // A line for each update, between the header and the closing count.
    ASSERT_EQ(lines.size(), c.updates + 2u);
    EXPECT_EQ(lines[0], header({0, 1}));
    EXPECT_EQ(lines.back(), std::to_string(c.updates) + " updates generated");
    double first = 0.0;
    for (unsigned k = 0; k < c.updates; ++k) {
      const tReceived r = parse(lines[k + 1], 2);
      EXPECT_EQ(r.update, k);
      // The time column also contains the start-up latency, so the rate is checked on differences
      // from the first update: at 2000 Hz, update 3 belongs 1.5 ms after update 0.
      if (k == 0) first = r.time;
      // At the rate from just after the start.
      EXPECT_NEAR(r.time - first, k / c.rate, 2e-9) << k;
      // Computed from the running update number, so a pattern joined wrongly where it repeats
      // would show. With 4:125:1 at 1000 Hz the cycle is 8 updates long, and update 2 is a quarter
      // of the way through: 1 + 4 = 5 V.
      const double wanted = c.offset + c.amplitude * std::sin(2.0 * M_PI * c.hz * k / c.rate);
      for (std::size_t ch = 0; ch < 2; ++ch) expectReceived(r, ch, wanted, c.bits, c.unipolar);
    }
    // Counted from the task's start: the first update follows it by the engine's start-up latency,
    // well under a second even on an instrumented build.
    EXPECT_GE(first, 0.0);
    // Kept wide because this depends on the speed of the host, unlike the spacing of the updates.
    EXPECT_LT(first, 1.0);
  }
}

TEST(GenerateCommand, AFileIsRegeneratedAndSummarised) {
  nQVTest::tTempDir dir;
  const std::string columns = dir.path() + "/columns.tsv", single = dir.path() + "/single.tsv";
  // The second line ends in a carriage return and a newline, so that ending has to be accepted as
  // well. Each stream is a temporary, closed at the end of its statement, so the file is complete
  // before travex reads it.
  std::ofstream(columns) << "1\t-1\n2.5\t-2.5\r\n-4\t4\n";
  std::ofstream(single) << "0.5\n-0.5\n";
  int code = -1;
  // A column per channel, regenerated: update k holds line k % 3.
  const double values[3][2] = {{1.0, -1.0}, {2.5, -2.5}, {-4.0, 4.0}};
  const auto lines = nTestSupport::runTravex("generate PCI-7566T --channels 0:1 --file " + columns + " --updates 7", code);
  EXPECT_EQ(code, 0);
  // Seven updates with the header and the count. Seven is more than twice the three lines of the
  // file, so the values have to start over twice.
  ASSERT_EQ(lines.size(), 9u);
  for (unsigned k = 0; k < 7; ++k) {
    const tReceived r = parse(lines[k + 1], 2);
    for (std::size_t ch = 0; ch < 2; ++ch) expectReceived(r, ch, values[k % 3][ch], 16, false);
  }
  // One column for both channels, summarised: the updates, lowest, highest and last volts, last code.
  const auto summary =
      nTestSupport::runTravex("generate KLT-7610T --channels 0:1 --file " + single + " --seconds 0.005 --summary", code);
  EXPECT_EQ(code, 0);
  // The summary has one line per channel in place of one per update, between its header and the
  // count.
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0], "channel\tupdates\tlowest (V)\thighest (V)\tlast (V)\tlast (code)");
  for (unsigned ch = 0; ch < 2; ++ch) {
    std::istringstream in(summary[ch + 1]);
    std::string name;
    unsigned updates = 0, last = 0;
    double low = 0.0, high = 0.0, volts = 0.0;
    ASSERT_TRUE(in >> name >> updates >> low >> high >> volts >> last) << summary[ch + 1];
    EXPECT_EQ(name, "Dev1/ao" + std::to_string(ch));
    // No rate is given, so the default of 1000 Hz applies, and 0.005 s makes 5 updates: 0.5, -0.5,
    // 0.5, -0.5, 0.5.
    EXPECT_EQ(updates, 5u);
    // Bipolar for all three voltages, because the file holds a negative value: a code is 4.88 mV.
    EXPECT_NEAR(low, -0.5, lsb(12, false));
    EXPECT_NEAR(high, 0.5, lsb(12, false));
    EXPECT_NEAR(volts, 0.5, lsb(12, false));  // update 5 holds line 1
    // The ideal code is 102; the margin of 40 is about a hundredth of the 4096 codes, as in
    // expectReceived.
    EXPECT_NEAR(last, idealCode(0.5, 12, false), 40.0);
  }
  EXPECT_EQ(summary[3], "5 updates generated");
}

TEST(GenerateCommand, ReachesTheBoardOfAStateDirectoryThatDeviceNames) {
  nQVTest::tTempDir dir;
  const std::string& d = dir.path();
  // Two boards with analog output, as devices 1 and 2.
  for (const nQVMHST100::tStateBoard board : {nQVMHST100::tStateBoard{0x2890, 1}, nQVMHST100::tStateBoard{0x18B0, 2}}) {
    std::string error;
    // The result is checked but not kept: the runs below are separate processes that find the
    // boards through the directory.
    ASSERT_NE(nQVMHST100::emulateStateBoard(board, d, error), nullptr) << error;
  }
  // The device number and the model name, in lower case here, have to reach the same board; the
  // first board would show as Dev1 in the header.
  for (const std::string& named : {std::string("--device 2"), std::string("pci-7432t")}) {
    SCOPED_TRACE(named);
    int code = -1;
    const auto lines = nTestSupport::runTravex("generate " + named + " --state " + d + " --channels 1 --volts -3.5", code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "update\ttime_s\tDev2/ao1 (V)\tDev2/ao1 (code)");
    // One channel is listed, so ao1 is at place 0. The board has a unipolar range, but -3.5 V is
    // negative and needs the bipolar one: ideal code 54067.
    expectReceived(parse(lines[1], 1), 0, -3.5, 16, false);
    EXPECT_EQ(lines[2], "1 update generated");
  }
  int code = -1;
  EXPECT_EQ(nTestSupport::runTravex("generate --state " + d + " --device 3 --channels 0 --volts 1", code),
            std::vector<std::string>{"travex generate: --device: " + d + " holds no device 3 ('travex devices --state " +
                                     d + "' lists its boards)"});
  // Naming a device the directory does not hold counts as a mistaken argument, hence 2 and not 1.
  EXPECT_EQ(code, 2);
}

TEST(GenerateCommand, MistakenArgumentsAreOneLineAndExitTwo) {
  nQVTest::tTempDir dir;
  const std::string bad = dir.path() + "/bad.tsv", ragged = dir.path() + "/ragged.tsv", wide = dir.path() + "/wide.tsv",
                    empty = dir.path() + "/empty.tsv", missing = dir.path() + "/missing.tsv";
  std::ofstream(bad) << "1\n2\nabc\n";
  std::ofstream(ragged) << "1\t2\n3\n";
  std::ofstream(wide) << "1\t2\t3\n";
  std::ofstream(empty) << "";
  // Several rows sit close to a limit. 429497 s at 10000 Hz is 4294970000 updates, just over
  // 4294967295, where one second less would fit. A cycle of 0.001 Hz at 10000 Hz takes 10000000
  // updates, over the 1048576. Where no rate is given 1000 Hz applies, so 600 Hz is above the half
  // of 500 Hz and 1e-6 s is a thousandth of an update.
  nTestSupport::expectUsageErrors("generate", {
      {"", "MODEL is required ('travex boards' lists them)"},
      {"PCI-0000 --channels 0 --volts 1", "no emulated board is named PCI-0000 ('travex boards' lists them)"},
      {"PCI-7562T --channels 0 --volts 1",
       "the PCI-7562T has no analog output ('travex boards' counts each board's outputs)"},
      {"PCI-7566T --volts 1", "--channels LIST is required"},
      {"PCI-7566T --channels 2 --volts 1", "--channels: channel 2 is not an analog output of the PCI-7566T (0 to 1)"},
      {"PCI-7566T --channels 0,0 --volts 1", "--channels: channel 0 is listed twice"},
      {"PCI-7566T --channels 1:0 --volts 1", "--channels: the range '1:0' runs backwards"},
      {"PCI-7566T --channels 0 --volts", "--volts needs a value"},
      {"PCI-7566T --channels 0 --volts 1 --bogus",
       "unknown argument '--bogus' ('travex generate --help' lists the options)"},
      {"PCI-7566T --channels 0", "one of --volts V[,V...], --sine AMPLITUDE:HZ or --file FILE is required"},
      {"PCI-7566T --channels 0 --volts 1 --sine 1:10",
       "--volts: not with --sine (one of --volts, --sine and --file says what to generate)"},
      {"PCI-7566T --channels 0 --sine 1:10 --file " + bad,
       "--sine: not with --file (one of --volts, --sine and --file says what to generate)"},
      {"PCI-7566T --channels 0 --volts 1v", "--volts: '1v' is not a number of volts"},
      {"PCI-7566T --channels 0 --volts 1,", "--volts: '' is not a number of volts"},
      {"PCI-7566T --channels 0 --volts nan", "--volts: 'nan' is not a number of volts"},
      {"PCI-7566T --channels 0:1 --volts 1,2,3", "--volts: 3 values for 2 channels (one for all, or one per channel)"},
      {"PCI-7566T --channels 0 --volts 1 --rate 10", "--rate: not with --volts (the values are written once, on demand)"},
      {"PCI-7566T --channels 0 --volts 1 --updates 3",
       "--updates: not with --volts (the values are written once, on demand)"},
      {"PCI-7566T --channels 0 --sine 1:10 --seconds 1 --updates 3",
       "--updates: not with --seconds (a task makes a number of updates or runs for a time)"},
      {"PCI-7566T --channels 0 --sine 1:10 --rate 1k", "--rate: '1k' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --sine 1:10 --rate 0", "--rate: '0' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --sine 1:10 --rate 20000",
       "--rate: '20000' is above 10000 Hz, the PCI-7566T's highest update rate"},
      {"KLT-7610T --channels 0 --sine 1:10 --rate 3e5",
       "--rate: '3e5' is above 200000 Hz, the fastest that an emulated board follows in real time"},
      {"PCI-7566T --channels 0 --sine 1:10 --updates 0", "--updates: '0' is not a whole positive number of updates"},
      {"PCI-7566T --channels 0 --sine 1:10 --updates 4294967296",
       "--updates: '4294967296' is more than 4294967295 updates"},
      {"PCI-7566T --channels 0 --sine 1:10 --rate 1e4 --seconds 429497",
       "--seconds: '429497' at 10000 Hz is more than 4294967295 updates"},
      {"PCI-7566T --channels 0 --sine 1:10 --seconds 1e-6", "--seconds: '1e-6' is shorter than one update at 1000 Hz"},
      {"PCI-7566T --channels 0 --sine 1", "--sine: sine takes AMPLITUDE:HZ[:OFFSET], 1 value given"},
      {"PCI-7566T --channels 0 --sine x:10", "--sine: the amplitude 'x' is not a number of volts"},
      {"PCI-7566T --channels 0 --sine 1:0", "--sine: the frequency '0' is not a positive number of hertz"},
      {"PCI-7566T --channels 0 --sine 1:600",
       "--sine: 600 Hz is above half the rate of 1000 Hz (a cycle needs two updates at least)"},
      {"PCI-7566T --channels 0 --sine 1:0.001 --rate 1e4",
       "--sine: a cycle of 0.001 Hz at 10000 Hz takes more than the 1048576 updates a buffer holds"},
      {"PCI-7566T --channels 0 --file " + missing,
       "--file: cannot open " + missing + ": No such file or directory"},
      {"PCI-7566T --channels 0 --file " + bad, "--file: line 3: 'abc' is not a number of volts"},
      {"PCI-7566T --channels 0:1 --file " + ragged, "--file: line 2 has 1 value, not 2 as the lines before"},
      {"PCI-7566T --channels 0:1 --file " + wide,
       "--file: line 1 has 3 values, not 1 or 2 (one for all channels, or one per channel)"},
      {"PCI-7566T --channels 0 --file " + ragged, "--file: line 1 has 2 values, not 1"},
      {"PCI-7566T --channels 0 --file " + empty, "--file: " + empty + " holds no values"},
      {"PCI-7566T --channels 0 --volts 1 --output /nonexistent/dacs.tsv",
       "--output: cannot open /nonexistent/dacs.tsv: No such file or directory"},
  });
}

TEST(GenerateCommand, FailuresAreOneLineInWords) {
  int code = -1;
  // Beyond the board's range: the library refuses the output limits.
  EXPECT_EQ(nTestSupport::runTravex("generate KLT-7610T --channels 0 --volts 10.5", code),
            std::vector<std::string>{"travex generate: cannot verify the task: the value is not supported: attribute "
                                     "4486 (output maximum): 10.5 is outside [-10, 10]; channel Dev1/ao0 (-200077 "
                                     "qvtnru tScalingChannelExpert:249)"});
  // The exit code is 1 and not 2: the argument is well formed, and it is the library that refuses
  // the value when the task is verified.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(nTestSupport::runTravex("generate PCI-7566T --channels 0:1 --sine 12:10 --updates 3", code),
            std::vector<std::string>{"travex generate: cannot verify the task: the value is not supported: attribute "
                                     "4486 (output maximum): 12 is outside [-10, 10]; channel Dev1/ao0 (-200077 "
                                     "qvtnru tScalingChannelExpert:249)"});
  // The limit comes from the sine's peak and not from the updates asked for: at 1000 Hz the first
  // three of a 10 Hz sine would reach only about 1.5 V, yet 12 is refused.
  EXPECT_EQ(code, 1);
  // The board's channels one after the other: the library's rule, in words.
  EXPECT_EQ(nTestSupport::runTravex("generate KLT-7610T --channels 1,0 --volts 1", code),
            std::vector<std::string>{"travex generate: cannot add the channels: the channels are not the device's "
                                     "consecutive channels in order, as it requires: physical channel ao0, device "
                                     "{7A4E0001-1930-0E30-7461-726E656D7500} (-200219 qvtnru "
                                     "source/qvmfxx/ao/tDeprecatedAODeviceExpert:369)"});
  // The argument check refuses repeated channels and backward ranges but lets the list 1,0
  // through, so the refusal comes from the library, with exit code 1.
  EXPECT_EQ(code, 1);
}

TEST(GenerateCommand, ASignalStopsTheTaskCleanlyAndKeepsEveryUpdate) {
  nQVTest::tTempDir dir;
  // 1000 s at 200 Hz would be 200000 updates, far longer than the test should last, so the run is
  // still going when a signal arrives.
  nTestSupport::expectStoppedBySignals(
      {"generate", "PCI-7432T", "--channels", "0:1", "--sine", "5:10", "--rate", "200", "--seconds", "1000"},
      header({0, 1}), "updates generated", dir.path());
  // The board and the host are left as a finished run leaves them: the next run succeeds.
  int code = -1;
  // With --output the table goes to the file, which leaves the count as the only line printed.
  EXPECT_EQ(nTestSupport::runTravex("generate PCI-7432T --channels 0:1 --sine 5:10 --updates 3 --output " +
                                        dir.path() + "/next",
                                    code),
            std::vector<std::string>{"3 updates generated"});
  EXPECT_EQ(code, 0);
}
