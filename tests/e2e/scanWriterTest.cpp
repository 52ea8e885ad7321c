// acquire's writer: its numbers are printf's to the last digit (ties to even included), its lines
// the header's columns, and a reader that went away is a failed flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tools/travex/tScanWriter.h"

namespace {
std::string fixed(double v, unsigned decimals) {
  char text[40];
  *nTravex::tScanWriter::formatFixed(text, v, decimals) = '\0';
  return text;
}
std::string printed(double v, unsigned decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), v);
  return text;
}

// What a file gets of what `write` writes.
template <class tWrite>
std::string through(tWrite write) {
  std::FILE* file = std::tmpfile();
  if (!file) return "";
  nTravex::tScanWriter writer(::fileno(file));
  write(writer);
  std::rewind(file);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) text.append(buf, n);
  std::fclose(file);
  return text;
}
}  // namespace

TEST(ScanWriter, NumbersAreWhatPrintfWrites) {
  const double edges[] = {0.0, -0.0, 1.25, -3.5001, 5.1953125, 90.6640625, 14.7265625, 0.0000005, 0.0000015,
                          -0.0000005, -1e-9, 9.9999995, 10.0, 4294967295.0, 1e12, 9.2e15, 1e19, 1e20,
                          std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double v : edges)
    for (unsigned d : {0u, 1u, 6u, 9u}) EXPECT_EQ(fixed(v, d), printed(v, d)) << v << " " << d;
  // Too long for fixed notation: every digit that tells the double.
  EXPECT_EQ(fixed(-1e300, 6), "-1.0000000000000001e+300");
  EXPECT_EQ(fixed(1e25, 9), "1.0000000000000001e+25");
  // Volts as a 16-bit converter gives them (exact binary fractions, where ties are common) and
  // doubles of every kind, times of a fast clock.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> volts(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 40);
  int differ = 0;
  for (int i = 0; i < 200000; ++i) {
    const double code = std::floor(volts(random) * 3276.8) / 3276.8;
    const double any = std::ldexp(volts(random), exponent(random));
    const double time = i * 2e-7 + 0.000012209;
    differ += fixed(code, 6) != printed(code, 6);
    differ += fixed(any, 6) != printed(any, 6);
    differ += fixed(time, 9) != printed(time, 9);
  }
  EXPECT_EQ(differ, 0);
}

TEST(ScanWriter, WritesTheHeaderAndEachScanALine) {
  // Numbers counted up across widths, in reads larger than the writer's block.
  std::vector<double> many(200000, 0.25);
  const std::string text = through([&](nTravex::tScanWriter& w) { EXPECT_TRUE(w.writeScans(95, 0.0, 1.0, many.data(), 200000, 1)); });
  std::size_t at = 0, lines = 0;
  for (u64 scan = 95; at < text.size(); ++scan, ++lines) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(text.substr(at, end - at), std::to_string(scan) + "\t" + printed(static_cast<double>(scan - 95), 9) + "\t0.250000");
    at = end + 1;
  }
  EXPECT_EQ(lines, 200000u);

  const double values[] = {1.25, -0.5, 0.0000004, 10.0};
  EXPECT_EQ(through([&](nTravex::tScanWriter& w) {
              EXPECT_TRUE(w.writeHeader({"Dev1/ai0 (V)", "Dev1/ai3 (V)"}));
              EXPECT_TRUE(w.writeScans(7, 0.5, 0.001, values, 2, 2));
            }),
            "scan\ttime_s\tDev1/ai0 (V)\tDev1/ai3 (V)\n"
            "7\t0.500000000\t1.250000\t-0.500000\n"
            "8\t0.501000000\t0.000000\t10.000000\n");
}

TEST(ScanWriter, AReaderThatWentAwayFailsTheFlush) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  nTravex::tScanWriter writer(fds[1]);
  const double value = 1.0;
  errno = 0;
  EXPECT_FALSE(writer.writeScans(0, 0.0, 1.0, &value, 1, 1));
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
}
