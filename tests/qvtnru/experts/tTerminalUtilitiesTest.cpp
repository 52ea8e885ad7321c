// The terminal utilities on each bus kind's topography, created by name from the device's routable
// registrar.
#include "framework/routing/tTerminalUtilities.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/routing/tDecompressor.h"
#include "tests/qvtnru/experts/routingDevices.h"

namespace {
using nQVTVXS100::tCaseInsensitiveBasicString;
using nTopographyTest::deviceGUID;

// Each UTF-16 unit is cut down to one char, so u00e9 becomes a single byte and not UTF-8.
// Comparisons with such names still hold when both sides pass through here.
std::string text(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// The parameter is a device index: it picks the GUID the calls use and the device name that the
// tests put in front of terminals.
class TerminalUtilities : public testing::TestWithParam<u32> {
 protected:
  // The output starts as "untouched", so a resolve that writes nothing shows up as a wrong name
  // instead of passing by chance.
  std::string resolved(const char16_t* name) {
    tCaseInsensitiveBasicString out(u"untouched");
    nQVMDBG100::tStatus2 status;
    utilities.resolve(nQVPAL100::tWString(name), &device, out, status);
    EXPECT_EQ(status.getCode(), 0) << text(name);
    return text(out.view());
  }
  u32 same(const char16_t* a, const char16_t* b) {
    nQVMDBG100::tStatus2 status;
    const u32 result = utilities.isSameTerminal(nQVPAL100::tWString(a), nQVPAL100::tWString(b), &device, status);
    EXPECT_EQ(status.getCode(), 0);
    return result;
  }

  // The devices are declared before the utilities, so they are built first and destroyed last; the
  // utilities never outlive them.
  nTopographyTest::tRoutingDevices devices;
  nQVORB100::tGUID device = deviceGUID(GetParam());
  nQVMRU220::tTerminalUtilities utilities;
};
// Range leaves its end out: the indexes are 0 to 3. Index 4, the device without a topography, has
// plain tests further down.
INSTANTIATE_TEST_SUITE_P(EachBusKind, TerminalUtilities, testing::Range(0u, 4u));

TEST_P(TerminalUtilities, ResolvesToTheCanonicalName) {
  const std::u16string self = u"/" + nTopographyTest::deviceName(GetParam()) + u"/";
  EXPECT_EQ(resolved(u"zrk/pfi1"), "PFI1");
  EXPECT_EQ(resolved(u"MasterTimebaseDiv200"), "100kHzTimebase");
  EXPECT_EQ(resolved(u"AI/SAMPLECLOCK"), "ai/SampleClock");
  EXPECT_EQ(resolved((self + u"ZRK/AI/AI_START").c_str()), "ai/SampleClock");
  // A terminal of another device keeps its device part.
  const char16_t* other = GetParam() == 0 ? u"/dev2/zrk/pfi1" : u"/dev1/zrk/pfi1";
  // Only the terminal part takes the canonical spelling. The device part keeps the case it was
  // given, so "/dev2/zrk/pfi1" gives "/dev2/PFI1".
  EXPECT_EQ(resolved(other), GetParam() == 0 ? "/dev2/PFI1" : "/dev1/PFI1");
  // Names the topography lacks come back as they are.
  for (const char16_t* unknown : {u"", u"NoSuchTerminal", u"/Dev9/PFI1", u"PFI1\u00e9"})
    EXPECT_EQ(resolved(unknown), text(unknown));
}

TEST_P(TerminalUtilities, TellsTheSameTerminalAcrossItsForms) {
  const std::u16string self = u"/" + nTopographyTest::deviceName(GetParam()) + u"/";
  EXPECT_EQ(same(u"PFI7", u"zrk/ao/pfi7"), 1u);
  EXPECT_EQ(same((self + u"ZRK/PFI7").c_str(), u"pfi7"), 1u);
  EXPECT_EQ(same(u"100kHzTimebase", u"ZRK/IN_TIMEBASE_div_200"), 1u);
  EXPECT_EQ(same(u"PFI7", u"PFI8"), 0u);
  // The other device is Dev2 for index 0 and Dev1 for the rest, so the name never points back at
  // the device under test.
  EXPECT_EQ(same(u"PFI7", GetParam() == 0 ? u"/Dev2/PFI7" : u"/Dev1/PFI7"), 0u);
  // Names the topography lacks still compare without regard to case.
  EXPECT_EQ(same(u"NoSuchTerminal", u"nosuchterminal"), 1u);
}

TEST_P(TerminalUtilities, SplitsAndQualifiesNames) {
  nQVMDBG100::tStatus2 status;
  nQVORB100::tGUID found;
  nQVPAL100::tString terminal;
  // A device in the name wins over the device passed in, which serves only for names without one,
  // as in the next call.
  utilities.splitTerminalName(nQVPAL100::tWString(u"/Dev2/PFI0"), device, found, terminal, status);
  EXPECT_EQ(found, deviceGUID(1));
  EXPECT_EQ(terminal.view(), "PFI0");
  utilities.splitTerminalName(nQVPAL100::tWString(u"ai/SampleClock"), device, found, terminal, status);
  EXPECT_EQ(found, device);
  EXPECT_EQ(terminal.view(), "ai/SampleClock");
  EXPECT_EQ(status.getCode(), 0);

  tCaseInsensitiveBasicString qualified;
  utilities.qualifyName(deviceGUID(0), nQVPAL100::tString("ao0"), qualified, status);
  EXPECT_EQ(text(qualified.view()), "/Dev1/ao0");
  // Leading slashes are dropped before the device part is added, so the result has no double
  // slash.
  utilities.qualifyName(deviceGUID(0), nQVPAL100::tString("//ao0"), qualified, status);
  EXPECT_EQ(text(qualified.view()), "/Dev1/ao0");
  EXPECT_EQ(status.getCode(), 0);
}

TEST(TerminalUtilitiesDevices, UnknownDevicesAndDevicesWithoutTopography) {
  nTopographyTest::tRoutingDevices devices;
  nQVMRU220::tTerminalUtilities utilities;
  const nQVORB100::tGUID noTopography = deviceGUID(4);
  nQVMDBG100::tStatus2 status;
  tCaseInsensitiveBasicString out;
  utilities.resolve(nQVPAL100::tWString(u"zrk/pfi1"), &noTopography, out, status);
  EXPECT_EQ(text(out.view()), "zrk/pfi1");
  utilities.resolve(nQVPAL100::tWString(u"zrk/pfi1"), nullptr, out, status);
  EXPECT_EQ(text(out.view()), "zrk/pfi1");
  EXPECT_EQ(status.getCode(), 0);

  // Both outputs get known values first, to show that a failed split leaves them alone.
  nQVORB100::tGUID found = deviceGUID(0);
  nQVPAL100::tString terminal("kept");
  utilities.splitTerminalName(nQVPAL100::tWString(u"/Dev9/PFI0"), noTopography, found, terminal, status);
  EXPECT_EQ(status.getCode(), nQVMHWCF100::kStatusNoSuchDevice);
  EXPECT_EQ(found, deviceGUID(0));
  EXPECT_EQ(terminal.view(), "kept");

  // A fresh status is needed: the one above already holds the same error code and would satisfy
  // the check by itself.
  nQVMDBG100::tStatus2 qualifying;
  tCaseInsensitiveBasicString qualified;
  utilities.qualifyName(nQVORB100::tGUID{9, 9, 9, {9}}, nQVPAL100::tString("ao0"), qualified, qualifying);
  EXPECT_EQ(qualifying.getCode(), nQVMHWCF100::kStatusNoSuchDevice);
}

TEST(TerminalUtilitiesDevices, HoldTheTopographiesTheyUsedUntilTheyGo) {
  nTopographyTest::tRoutingDevices devices;
  // The counters are shared by the whole process, so only their growth from here on means
  // anything.
  const u32 inflated = nQVMRU230::tDecompressor::decompressionCount();
  const u32 freed = nQVMRU230::tDecompressor::cleanupCount();
  {
    nQVMRU220::tTerminalUtilities utilities;
    const nQVORB100::tGUID pci = deviceGUID(2);
    nQVMDBG100::tStatus2 status;
    tCaseInsensitiveBasicString out;
    // Three resolves on one device inflate its topography once; the later two use what the
    // utilities still hold.
    for (int i = 0; i < 3; ++i) utilities.resolve(nQVPAL100::tWString(u"zrk/pfi1"), &pci, out, status);
    EXPECT_EQ(nQVMRU230::tDecompressor::decompressionCount(), inflated + 1);
    EXPECT_EQ(nQVMRU230::tDecompressor::cleanupCount(), freed);
  }
  // The block's end destroyed the utilities, and that is what frees the topography.
  EXPECT_EQ(nQVMRU230::tDecompressor::cleanupCount(), freed + 1);
}
}  // namespace
