// The channel-name helpers: splitting device-qualified names, checking them against the catalogue and
// the device, qualifying them through the terminal utilities, and the narrow conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/channelNameHelpers.h"
#include "tests/helpers/reportText.h"
#include "tests/helpers/tFailingAllocation.h"
#include "tests/qvtnru/experts/routeTask.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTNX100::tDeviceQualifiedName;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

// Terminal utilities that count their calls and answer as told.
class tScriptedUtilities final : public nQVMRU220::iTerminalUtilities {
 public:
  void qualifyName(const nQVORB100::tGUID&, const nQVPAL100::tString& channel, tName& qualified,
                   tStatus2& status) override {
    // Counted before anything else, so a count of 0 proves that a helper decided without asking.
    ++calls;
    asked = std::string(channel.view());
    // Under an error `qualified` keeps its old value, so a caller cannot take `answer` for a
    // result.
    if (status.isNotFatal()) qualified = tName(answer);
  }
  void splitTerminalName(const nQVPAL100::tWString&, const nQVORB100::tGUID&, nQVORB100::tGUID& device,
                         nQVPAL100::tString&, tStatus2&) override {
    ++calls;
    device = found;
  }
  void resolve(const nQVPAL100::tWString&, const nQVORB100::tGUID*, tName&, tStatus2&) override { ++calls; }
  u32 isSameTerminal(const nQVPAL100::tWString&, const nQVPAL100::tWString&, const nQVORB100::tGUID*,
                     tStatus2&) override {
    ++calls;
    return 0;
  }
  u32 calls = 0;
  std::string asked;
  const char16_t* answer = u"";
  nQVORB100::tGUID found;
};

// A part that is missing and a part that is empty must stay distinguishable, so null gets a text
// of its own.
std::u16string text(const tName* n) { return n ? std::u16string(n->view()) : u"<null>"; }

// Only the first slash separates: "dev7/port0/line3" gives the device "dev7" and the channel
// "port0/line3". Without a slash the device part is null, whereas "/ao0" has an empty device part,
// and later helpers treat a null part as "no device named".
TEST(ChannelNames, SplitAtTheFirstSeparator) {
  struct tCase {
    const char16_t* name;
    const char16_t* device;
    const char16_t* channel;
  };
  const tCase cases[] = {
      {u"dev7/ao0", u"dev7", u"ao0"},
      {u"ao0", u"<null>", u"ao0"},
      {u"dev7/port0/line3", u"dev7", u"port0/line3"},
      {u"/ao0", u"", u"ao0"},
      {u"dev7/", u"dev7", u""},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(tName(c.name), status);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(text(pair->device), c.device);
    EXPECT_EQ(text(pair->channel), c.channel);
    // A pair belongs to the caller and goes back through this function, which also accepts null,
    // as the call after the loop shows.
    nQVTNX100::deleteDeviceQualifiedName(pair);
  }
  nQVTNX100::deleteDeviceQualifiedName(nullptr);
  tStatus2 status;
  // An error from before gives no pair and is passed on unchanged, even though the name itself
  // could be split.
  status.setCode(-7);
  EXPECT_EQ(nQVTNX100::splitDeviceQualifiedName(tName(u"dev7/ao0"), status), nullptr);
  EXPECT_EQ(status.getCode(), -7);
}

// Fails one allocation per round and checks which piece is missing: round 1 leaves the channel
// null, round 2 the device, and round 3 gives no pair at all. In each round the status must say
// -50352, because a null device alone would look like a name without a device.
TEST(ChannelNames, APartThatCannotBeAllocatedStaysNull) {
  // The allocations in order: the channel part, the device part, the pair.
  for (u64 n = 1; n <= 3; ++n) {
    tStatus2 status;
    // Built before the fault is armed and then moved in, so the counting starts with the
    // allocations of the split.
    tName name(u"dev7/ao0");
    nQVPAL100::memFailAfter(n);
    tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(std::move(name), status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), -50352) << n;
    EXPECT_EQ(pair == nullptr, n == 3) << n;
    if (!pair) continue;
    EXPECT_EQ(pair->channel == nullptr, n == 1);
    EXPECT_EQ(pair->device == nullptr, n == 2);
    // The fault mended: a pair without its channel part names nothing on the device, and the
    // utilities are not asked.
    tScriptedUtilities utilities;
    tStatus2 clean;
    const bool onDevice = nQVTNX100::isNameOnDevice(*pair, nQVORB100::tGUID{}, &utilities, clean);
    if (n == 1) {
      EXPECT_FALSE(onDevice);
      EXPECT_EQ(utilities.calls, 0u);
    }
    nQVTNX100::deleteDeviceQualifiedName(pair);
  }
}

// The first board whose list `of` names `channel`.
const nQVTNR100::tBoardDescriptor* boardWith(nQVTNR100::tCatalogueRef<const nQVTNR100::tChannelDescriptor*> nQVTNR100::tBoardChannelList::*of,
                                             const char16_t* channel) {
  // Takes boards in table order and returns the first match. A list ends with a null pointer and
  // may be null itself, which the loop condition checks before it reads an entry. The comparison
  // here is exact, including case.
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
    for (const nQVTNR100::tChannelDescriptor* const* l = b->channels->*of; l && *l; ++l)
      if (std::u16string_view((*l)->name) == channel) return b;
  return nullptr;
}

// The boards are chosen by what their lists contain, so the test does not depend on particular
// models. Each row then checks one name against one board, first with a clean status and then
// under an error, where the answer must be false even for a channel the board has.
TEST(ChannelNames, BoardPhysicalChannelsOfEveryList) {
  using L = nQVTNR100::tBoardChannelList;
  const auto* withAO = boardWith(&L::aoChannels, u"ao0");
  const auto* withCalibration = boardWith(&L::internalAIChannels, u"_ao0_vs_aognd");
  const auto* withCounters = boardWith(&L::counterChannels, u"ctr0");
  const auto* withHiddenCounters = boardWith(&L::counterChannels, u"_ctr0");
  const auto* withLines = boardWith(&L::digitalChannels, u"port0/line3");
  // boardWith gives null when no board fits; stopping here keeps the rows below from dereferencing
  // it.
  ASSERT_TRUE(withAO && withCalibration && withCounters && withHiddenCounters && withLines);
  struct tCase {
    const nQVTNR100::tBoardDescriptor* board;
    const char16_t* name;
    bool expected;
  };
  // "Dev1/AO0" and "PORT0" match although the case differs, and the device part plays no role. A
  // leading underscore belongs to the name, so the board with "_ctr0" does not know "ctr0". The
  // board found through its analog outputs also knows "ai0", so the search is not limited to one
  // list.
  const tCase cases[] = {
      {withAO, u"Dev1/AO0", true},
      {withCalibration, u"_ao0_vs_aognd", true},
      {withCounters, u"ctr0", true},
      {withHiddenCounters, u"ctr0", false},
      {withLines, u"dev7/PORT0/line3", true},
      {withAO, u"ai0", true},
      {withAO, u"ai99", false},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(tName(c.name), status);
    EXPECT_EQ(nQVTNX100::isBoardPhysicalChannel(*pair, *c.board, status), c.expected);
    tStatus2 failed;
    failed.setCode(-1);
    EXPECT_FALSE(nQVTNX100::isBoardPhysicalChannel(*pair, *c.board, failed));
    nQVTNX100::deleteDeviceQualifiedName(pair);
  }
}

// Two questions about the same pair: whether its name refers to dev1, and what it is called when
// qualified with dev1. Qualifying uses the channel part and the given device, so "Dev2/ao0" is not
// on dev1 and still becomes "Dev1/ao0". A name without a device part counts as being on the
// device.
TEST(ChannelNames, OnTheDeviceAndQualifiedThroughTheUtilities) {
  nRouteTest::tRouteTask task;
  const nQVORB100::tGUID dev1 = task.devices[nRouteTest::kPCI];
  struct tCase {
    const char16_t* name;
    bool onDev1;
    const char16_t* qualified;
  };
  const tCase cases[] = {
      {u"ao0", true, u"Dev1/ao0"},
      {u"dev1/ao0", true, u"Dev1/ao0"},
      {u"Dev2/ao0", false, u"Dev1/ao0"},
      {u"Dev9/ao0", false, u"Dev1/ao0"},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(tName(c.name), status);
    // Kept apart from `status`, so that whatever the device check reports for a name such as
    // "Dev9/ao0" cannot stop the qualifying that follows.
    tStatus2 onStatus;
    EXPECT_EQ(nQVTNX100::isNameOnDevice(*pair, dev1, &task.utilities, onStatus), c.onDev1);
    EXPECT_TRUE(nQVTNX100::qualifyChannelName(*pair, dev1, &task.utilities, status) == c.qualified);
    EXPECT_EQ(status.getCode(), 0);
    nQVTNX100::deleteDeviceQualifiedName(pair);
  }
  // Without device part nothing is asked; the qualified name loses exactly its first character.
  tScriptedUtilities utilities;
  // Of "/dev7/ao0" the leading slash is dropped and "dev7/ao0" remains; the inner slash must
  // survive.
  utilities.answer = u"/dev7/ao0";
  tStatus2 status;
  tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(tName(u"ao0"), status);
  EXPECT_TRUE(nQVTNX100::isNameOnDevice(*pair, dev1, &utilities, status));
  EXPECT_EQ(utilities.calls, 0u);
  EXPECT_TRUE(nQVTNX100::qualifyChannelName(*pair, dev1, &utilities, status) == u"dev7/ao0");
  EXPECT_EQ(utilities.asked, "ao0");
  // An empty answer has no first character to drop and must come back empty.
  utilities.answer = u"";
  EXPECT_TRUE(nQVTNX100::qualifyChannelName(*pair, dev1, &utilities, status).empty());
  tStatus2 failed;
  failed.setCode(-3);
  // Set back to 0 because the calls above were counted too; under an error the utilities must not
  // be asked again.
  utilities.calls = 0;
  EXPECT_TRUE(nQVTNX100::qualifyChannelName(*pair, dev1, &utilities, failed).empty());
  EXPECT_EQ(utilities.calls, 0u);
  nQVTNX100::deleteDeviceQualifiedName(pair);
}

// The status decides what happens to the output. On success or under a warning the text is
// converted; when the conversion fails or an error was there before, the output keeps its earlier
// value.
TEST(ChannelNames, NarrowConversionReportsThroughTheStatus) {
  struct tCase {
    const char16_t* text;
    i32 before;
    i32 after;
    const char* result;
  };
  // A high surrogate without its partner is not valid UTF-16, so this text has no conversion. The
  // array is ended by hand with 0 because it is not a string literal.
  const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
  const tCase cases[] = {
      {u"", 0, 0, ""},
      {u"ao0", 0, 0, "ao0"},
      {u"ao0", 5, 5, "ao0"},         // a warning stays
      {loneSurrogate, 0, -200810, "untouched"},
      {loneSurrogate, 5, -200810, "untouched"},
      {u"ao0", -4, -4, "untouched"},  // an error: nothing converted
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    status.setCode(c.before);
    // Preset to a text that no row converts to, so a write in a failing case would show.
    nQVPAL100::tString result("untouched");
    nQVTNX100::convertToNarrowString(nQVPAL100::tWString(c.text), result, status);
    EXPECT_EQ(status.getCode(), c.after);
    EXPECT_EQ(result.view(), c.result);
  }
}
// A name handed over with its failure mark, or a copy inside that fails, is reported as -50352,
// never used as an empty name.
TEST(ChannelNames, AFailedNameIsReportedNotUsed) {
  // Long enough to need storage outside the string object, so copying it allocates.
  const char16_t* kLong = u"Dev1/a channel name too long to sit inside the string";
  tName failedName(kLong);
  // The text is still present; the mark alone must be enough to make the helpers refuse the name.
  failedName.setFailed();
  {
    tStatus2 status;
    EXPECT_EQ(nQVTNX100::splitDeviceQualifiedName(failedName, status), nullptr);
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  }
  {
    tStatus2 status;
    nQVPAL100::tString result;
    nQVTNX100::convertToNarrowString(failedName, result, status);
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  }
  // Each allocation of qualifying through the terminal utilities failing in turn: the whole name or
  // -50352.
  nRouteTest::tRouteTask task;
  const nQVORB100::tGUID dev1 = task.devices[nRouteTest::kPCI];
  tStatus2 status;
  tDeviceQualifiedName* pair = nQVTNX100::splitDeviceQualifiedName(tName(u"ao0"), status);
  ASSERT_NE(pair, nullptr);
  bool hit = true;
  // Round n fails the n-th allocation. The loop goes on as long as that allocation was reached and
  // ends with the first round that finishes without meeting the fault, so the number of
  // allocations need not be known.
  for (u64 n = 1; hit; ++n) {
    SCOPED_TRACE(n);
    tStatus2 qualifying;
    nTestSupport::tFailingAllocation failing(n);
    const tName qualified = nQVTNX100::qualifyChannelName(*pair, dev1, &task.utilities, qualifying);
    // Ends the fault before the expectations, which may allocate themselves.
    hit = failing.end();
    // A round may survive its failed allocation, but then the name must be complete; a shortened
    // or empty name without an error is what this check catches.
    if (qualifying.isFatal()) {
      EXPECT_EQ(qualifying.getCode(), nQVPAL100::kStatusMemoryFull);
    } else {
      EXPECT_TRUE(qualified == u"Dev1/ao0") << nQVTest::narrow(qualified);
    }
  }
  nQVTNX100::deleteDeviceQualifiedName(pair);
}
}  // namespace
