/*
 * Checks the packed version constants and the check of a caller's version range against the
 * installed one. A table drives the status results, and each row clears the shared trace first,
 * because the row also counts the trace lines and check reports it caused. The last test provokes
 * two failures and reads their text and fields back from that trace.
 */
#include "qvtnru/support/version.h"

#include <gtest/gtest.h>

#include "framework/dbg/trace.h"

namespace {
struct tCompareCase {
  // Packed form: the top byte is the major number, then two 4-bit numbers, then 2 bits for the
  // letter and 14 bits for the build. 0x1300C000 gives 0x13 = 19, 0, 0, letter f and build 0,
  // which prints as 19.0.0f0.
  u32 newest;
  u32 oldest;
  i32 incoming;
  i32 expected;
};
// An incoming error comes back unchanged even where the range would fail (last row). The warning
// 200013 survives a check that passes but is replaced by the code of one that fails.
const tCompareCase kCases[] = {
    {0x02004000, 0x02004000, 0, 0},
    {0x1300C000, 0x1300C000, 0, 0},
    {0x01FFFFFF, 0x01FFFFFF, 0, -50253},
    {0x1300C001, 0x1300C001, 0, -50252},
    {0x02004000, 0x02004001, 0, -50000},  // inverted range, although both ends are installed
    {0x1300C000, 0x02004000, 200013, 200013},
    {0x01FFFFFF, 0x01FFFFFF, 200013, -50253},
    {0x01FFFFFF, 0x01FFFFFF, -50004, -50004},
};
}  // namespace

TEST(Version, Constants) {
  // Starting from an error shows that both getters still return their constant under a failed
  // status and leave that status as it was.
  i32 status = -50004;
  EXPECT_EQ(nQVTNR100::getCurrentVersion(status).getPacked(), 0x1300C000u);
  EXPECT_EQ(nQVTNR100::getOldestCompatibleVersion(status).getPacked(), 0x02004000u);
  EXPECT_EQ(status, -50004);
  EXPECT_STREQ(tSSVersion(0x1300C000).toString().c_str(), "19.0.0f0");
}

TEST(Version, CompareVersionCases) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.newest << " " << c.oldest << std::dec << " in " << c.incoming);
    nQVMDBG100::clearTrace();
    i32 status = c.incoming;
    nQVTNR100::compareVersion(tSSVersion(c.newest), tSSVersion(c.oldest), status, "caller");
    EXPECT_EQ(status, c.expected);
    // Only a failure found by this call may leave a trace line and a report: an incoming error is
    // passed on silently.
    const bool failed = c.incoming >= 0 && c.expected < 0;
    EXPECT_EQ(nQVMDBG100::traceLines().size(), failed ? 1u : 0u);
    EXPECT_EQ(nQVMDBG100::checkReports().size(), failed ? 1u : 0u);
  }
}

TEST(Version, TraceNamesTheRangesAndTheComponent) {
  nQVMDBG100::clearTrace();
  i32 status = 0;
  nQVTNR100::compareVersion(tSSVersion(0x1300C001), tSSVersion(0x1300C001), status, "caller");
  // The assignment inside the argument list clears the -50252 of the first call. Without it the
  // second call would see an incoming error and trace nothing.
  nQVTNR100::compareVersion(tSSVersion(0x01FFFFFF), tSSVersion(0x01FFFFFF), status = 0, nullptr);
  const auto lines = nQVMDBG100::traceLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].component, "qvtnru");
  EXPECT_EQ(lines[0].file, "objects/codegen/qvtnr/version");
  EXPECT_EQ(lines[0].line, 119);
  EXPECT_EQ(lines[0].kind, 105);
  EXPECT_EQ(lines[0].message,
            "version check failed with status = -50252. Component 'caller' desires the range 19.0.0f1 - 19.0.0f1 "
            "however the installed range is 2.0.0a0 - 19.0.0f0");
  EXPECT_EQ(lines[1].line, 107);
  EXPECT_EQ(lines[1].message,
            "version check failed with status = -50253. The calling component desires the range 1.15.15f16383 - "
            "1.15.15f16383 however the installed range is 2.0.0a0 - 19.0.0f0");
  const auto checks = nQVMDBG100::checkReports();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].level, "warning");
  EXPECT_EQ(checks[0].checkText, "CHECK(palStatusIsNonfatal(status))");
  EXPECT_EQ(checks[0].version, 0u);
}
