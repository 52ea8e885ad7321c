// The AI channel expert: construction with the capability defaults, attribute routing along the
// chain, export order, the interfaces it creates, and the conversions between codes and volts.
#include "qvtnru/ai/tAIChannelExpert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/pal/memory.h"
#include "tests/helpers/recordingWriter.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVTNX100::tAIChannelExpert;

namespace {
const tCaseInsensitiveBasicString kDevice(u"Dev1");

// The expert behind the AI channel expert: answers every lookup with its one attribute and
// records what it was asked; its export writes the marker 999.
class tNextExpert : public nQVTNX100::tChannelExpert {
 public:
  // Both overloads return the address of the same attribute. Tests compare it with what the
  // channel expert returned, to tell a forwarded request from one the channel answered itself.
  // This overload also keeps the argument.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, tStatus2&) override {
    asked.push_back(id);
    arguments.push_back(argument);
    return &answer;
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override {
    asked.push_back(id);
    return &answer;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    writer.writeU32(999, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }

  nQVMEL200::tAttribute<f64> answer{1};
  std::vector<u32> asked;
  std::vector<u32> arguments;
};

using tWriter = nTestSupport::tRecordingWriter;

// A channel expert of `board` built as the digitizer builds it.
struct tHarness {
  // The configuration must be filled before build, which hands it to the expert's constructor. A
  // test that passes another expert as `templateExpert` must keep that expert alive for the
  // construction.
  explicit tHarness(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iChannelExpert* next = nullptr,
                    tAIChannelExpert* templateExpert = nullptr, const char16_t* physical = u"ai0") {
    configure(configuration, physical, u"Dev1");
    build(board, next, templateExpert);
  }
  void build(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iChannelExpert* next = nullptr,
             tAIChannelExpert* templateExpert = nullptr) {
    // Each build starts with a clean status, so a test can build again on the same harness after a
    // failure. Errors of the construction stay in `status` for the test to check.
    status = tStatus2();
    expert = std::make_unique<tAIChannelExpert>(&owner, &handler, next, templateExpert, tCaseInsensitiveBasicString(u"Dev1/ai0"),
                                                configuration, board, &retriever, 0, &kDevice, status);
  }
  // Looks only in this expert's own attribute map, so a request never reaches the next expert. The
  // cast is unchecked: T must be the value type the attribute was created with, for example u32
  // for 6284 but i32 for 6177.
  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    tStatus2 lookup;
    auto* a = expert->attributeMap().getAttribute(id, lookup);
    EXPECT_NE(a, nullptr) << id;
    return *static_cast<nQVMEL200::tAttribute<T>*>(a);
  }

  tAIHashes hashes;
  tOwner owner;
  tRecordingHandler handler;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nQVTNX100::tDummyAICalibrationDataRetriever retriever;
  tStatus2 status;
  // Declared last and so destroyed first, while the owner, handler and retriever whose addresses
  // it received still exist. Keep it behind them.
  std::unique_ptr<tAIChannelExpert> expert;
};

const char* const kBoards[] = {"PCI-7566T", "PCI-7432T", "PCI-7351T"};
}  // namespace

// Walks the hash's ID list and counts the IDs that the new expert has an attribute for. The wiring
// part is still null at this point, because it is created by the first request for one of its
// attributes.
TEST(AIChannelExpert, ConstructionGivesEveryAttributeItsCapabilityDefault) {
  for (const char* model : kBoards) {
    SCOPED_TRACE(model);
    tHarness h(catalogueBoard(model));
    ASSERT_EQ(h.status.getCode(), 0);
    tStatus2 lookup;
    u32 registered = 0;
    const nQVTNX100::iAttributeHash* hash = nQVTNX100::attributeHash(0);
    for (const u32* id = hash->begin(); id != hash->end(); ++id)
      if (h.expert->attributeMap().getAttribute(*id, lookup)) ++registered;
    // 51 is the length of the channel list in the attribute hash test, so no listed ID may lack an
    // attribute. An attribute added to the hash changes this number too.
    EXPECT_EQ(registered, 51u);
    auto& list = h.attribute<nQVMEL200::tF64List>(6448);
    EXPECT_EQ(list.getState(), nQVMEL200::kStateDefault);
    EXPECT_TRUE(list.getCurrentValue().empty());
    EXPECT_EQ(h.attribute<i32>(4247).getState(), nQVMEL200::kStateDefault);
    EXPECT_EQ(h.expert->getDivisor(), 1.0);
    EXPECT_EQ(h.expert->isDivisorInUse(), 0u);
    EXPECT_EQ(h.expert->wiring(), nullptr);
  }
}

TEST(AIChannelExpert, AFailedAllocationLeavesAHalfBuiltExpertItsDestructorFrees) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7566T");
  tHarness h(board);
  u32 failures = 0;
  // Lets the first allocation fail, then the second, and so on, until a construction gets through.
  // Each failed round must report a full memory and leave an object that can still be destroyed.
  for (u64 n = 1; n < 200; ++n) {
    nQVPAL100::memFailAfter(n);
    h.build(board);
    nQVPAL100::memClearFault();
    if (h.status.getCode() == 0) break;
    EXPECT_EQ(h.status.getCode(), nQVPAL100::kStatusMemoryFull) << n;
    ++failures;
    // Destroys the half-built expert here, before the next round's fault is armed, so that its
    // destructor runs without a fault of its own.
    h.expert.reset();
  }
  // At least one round must have failed, or the loop would have shown nothing. The check below
  // tells an end by success from running out of rounds.
  EXPECT_GT(failures, 0u);
  EXPECT_EQ(h.status.getCode(), 0);
}

TEST(AIChannelExpert, ABoardWithoutChannelInitializerIsUnknownNeverACallThroughNull) {
  tFixtureBoard fixture("PCI-7566T");
  // Gives the fixture a product ID that the catalogue does not list. The constructor must report
  // this in the status; the harness still holds an expert that is destroyed as usual.
  fixture.board.productID = 0xFFFF0001;
  tHarness h(&fixture.board);
  EXPECT_EQ(h.status.getCode(), nQVTNR100::kProductNotInCatalogue);
}

// Compares an expert that has a next expert with one that stands alone. For what the board does
// not offer, the first hands on the next expert's answer and the second returns null with the
// status still 0, so a missing attribute is not an error.
TEST(AIChannelExpert, RoutingSendsWhatTheBoardLacksToTheNextExpert) {
  const u32 forwarded[] = {8972, 6147, 6273, 135, 148, 6124, 8661, 6132, 6133, 6134, 6139, 6140, 6275, 8677, 10676, 10677};
  for (const char* model : kBoards) {
    SCOPED_TRACE(model);
    tNextExpert next;
    tHarness h(catalogueBoard(model), &next);
    ASSERT_EQ(h.status.getCode(), 0);
    tHarness alone(catalogueBoard(model));
    for (u32 id : forwarded) {
      tStatus2 status;
      EXPECT_EQ(h.expert->getAttribute(id, status), &next.answer) << id;
      EXPECT_EQ(alone.expert->getAttribute(id, status), nullptr) << id;
      EXPECT_EQ(status.getCode(), 0) << id;
    }
    // The next expert was asked exactly once for each ID, in the order of the requests.
    EXPECT_EQ(next.asked, std::vector<u32>(std::begin(forwarded), std::end(forwarded)));
    EXPECT_NE(h.expert->wiring(), nullptr);  // 8677, 10676 and 10677 create it
    EXPECT_TRUE(h.expert->wiring()->namesGenerated());

    tStatus2 status;
    nQVMEL200::iAttribute* own = h.expert->getAttribute(6177, status);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getID(), 6177u);
    // The very attribute of the terminal sub-expert comes back, not a copy, so a value set through
    // the channel is the one the sub-expert reads.
    EXPECT_EQ(h.expert->getAttribute(4247, status), &h.expert->terminal().terminalConfigurationAttribute());
    EXPECT_NE(h.expert->getAttribute(8649, status), nullptr);
    EXPECT_EQ(h.expert->getAttribute(8649, status)->getID(), 8649u);
    next.asked.clear();
    // The form with an argument goes to the next expert even for 4247, which the channel answers
    // itself without one. The argument 7 must arrive unchanged.
    EXPECT_EQ(h.expert->getAttribute(4247, 7, status), &next.answer);
    EXPECT_EQ(next.arguments, std::vector<u32>{7});
    EXPECT_EQ(alone.expert->getAttribute(4247, 7, status), nullptr);
    tStatus2 failed;
    failed.setCode(-1);
    // A status that has already failed gives null even for an attribute the channel owns, so
    // callers have to check the pointer.
    EXPECT_EQ(h.expert->getAttribute(6177, failed), nullptr);
  }
}

TEST(AIChannelExpert, ExportFollowsTheHashsIterationOrderThenTheNextExpert) {
  tNextExpert next;
  tHarness h(catalogueBoard("PCI-7432T"), &next);
  ASSERT_EQ(h.status.getCode(), 0);
  // Each value is the negative of its ID, so a place in the output names the attribute that wrote
  // it. 6271 and 6385 are the first and last IDs of the hash's iteration list.
  h.attribute<i32>(6271).initializeValues(-6271, h.status);
  h.attribute<i32>(6385).initializeValues(-6385, h.status);
  tWriter writer;
  h.expert->exportUserDesiredValues(writer, h.status);
  EXPECT_EQ(h.status.getCode(), 0);
  ASSERT_GE(writer.values.size(), 3u);
  EXPECT_EQ(writer.values.front(), -6271.0);
  // The last hashed attribute, then 6440's empty list (its length), then the next expert.
  EXPECT_EQ(writer.values[writer.values.size() - 3], -6385.0);
  EXPECT_EQ(writer.values[writer.values.size() - 2], 0.0);
  EXPECT_EQ(writer.values.back(), 999.0);
}

// The list a module channel in front passes down is the board channel's own, never the next expert's.
TEST(AIChannelExpert, TheModuleListOfDoublesIsAnsweredByTheChannelItself) {
  // The next expert is here to catch a wrongly forwarded request: it would answer with its own
  // attribute and note the ID in `asked`.
  tNextExpert next;
  tHarness h(catalogueBoard("PCI-7566T"), &next);
  ASSERT_EQ(h.status.getCode(), 0);
  tStatus2 status;
  auto* list = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tF64List>>(h.expert->getAttribute(6440, status));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getID(), 6440u);
  EXPECT_EQ(list->getState(), nQVMEL200::kStateDefault);
  EXPECT_TRUE(list->getCurrentValue().empty());
  EXPECT_TRUE(next.asked.empty());
  nQVMEL200::tF64List values;
  ASSERT_TRUE(values.push_back(2.5));
  EXPECT_TRUE(list->set(values, status));
  EXPECT_EQ(status.getCode(), 0);
  tWriter writer;
  h.expert->exportUserDesiredValues(writer, status);
  ASSERT_GE(writer.values.size(), 3u);
  // A list is exported as its length and then its elements: 1.0 and 2.5 stand just before the next
  // expert's 999.
  EXPECT_EQ(writer.values[writer.values.size() - 3], 1.0);
  EXPECT_EQ(writer.values[writer.values.size() - 2], 2.5);
}

// Asks twice for the scanning and the track-and-hold interface and expects the same pointer both
// times. State set through one request, such as the accessory flag, is therefore seen by later
// ones.
TEST(AIChannelExpert, InterfacesAreCreatedOnFirstRequestAndKept) {
  tHarness h(catalogueBoard("PCI-7566T"));
  tStatus2 status;
  nQVORB100::tObject* scanning = h.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status);
  ASSERT_NE(scanning, nullptr);
  auto* protocol = nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(scanning);
  ASSERT_NE(protocol, nullptr);
  EXPECT_EQ(text(protocol->getChannelName()), "Dev1/ai0");
  EXPECT_EQ(h.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status), scanning);
  nQVORB100::tObject* trackHold = h.expert->getInterface(nQVSCI100::iTrackHoldProtocol::staticGetClass(), status);
  EXPECT_NE(trackHold, nullptr);
  EXPECT_EQ(h.expert->getInterface(nQVSCI100::iTrackHoldProtocol::staticGetClass(), status), trackHold);
  EXPECT_NE(nQVORB100::castTo<nQVMSEL200::iInputProviderExpert>(
                h.expert->getInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status)),
            nullptr);
  EXPECT_NE(h.expert->getInterface(nQVMEL200::iChannelExpertScaler::staticGetClass(), status), nullptr);
  EXPECT_EQ(status.getCode(), 0);

  tHarness failing(catalogueBoard("PCI-7566T"));
  // The two interfaces report a failed creation differently. Track-and-hold gives null and leaves
  // the status at 0, so only the pointer tells. Synchronous scanning gives null and sets the
  // status to memory full.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(failing.expert->getInterface(nQVSCI100::iTrackHoldProtocol::staticGetClass(), status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
  // Armed again, because the fault has to hit the first allocation of this request as well.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(failing.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
}

// The second expert receives the first as its template and takes over 6177, 6284 and 6283 from it
// at construction.
TEST(AIChannelExpert, AFurtherChannelStartsWithTheFirstChannelsTransferSettings) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7351T");
  tHarness first(board);
  ASSERT_EQ(first.status.getCode(), 0);
  // One above the default, so that a value taken from the first channel cannot be mistaken for the
  // board's own default.
  const i32 mode = first.attribute<i32>(6177).getDefaultValue() + 1;
  const u32 flag = first.attribute<u32>(6284).getDefaultValue() + 1;
  const i32 condition = first.attribute<i32>(6283).getDefaultValue() + 1;
  first.attribute<i32>(6177).setValue(mode, first.status);
  first.attribute<u32>(6284).setValue(flag, first.status);
  first.attribute<i32>(6283).setValue(condition, first.status);
  tHarness second(board, nullptr, first.expert.get(), u"ai1");
  ASSERT_EQ(second.status.getCode(), 0);
  EXPECT_EQ(second.attribute<i32>(6177).getCurrentValue(), mode);
  EXPECT_EQ(second.attribute<u32>(6284).getCurrentValue(), flag);
  EXPECT_EQ(second.attribute<i32>(6283).getCurrentValue(), condition);
  // The value taken over counts as the second channel's default and not as something the user
  // asked for.
  EXPECT_EQ(second.attribute<i32>(6177).getState(), nQVMEL200::kStateDefault);
}

namespace {
// Passes null for the two results it does not need. Gain and offset describe volts = gain * code +
// offset, and the range is in volts.
nQVTNR100::f64kRange rangeOf(tAIChannelExpert& expert, f64& gain, f64& offset) {
  nQVTNR100::f64kRange range{};
  tStatus2 status;
  expert.getScalingParameters(nullptr, &gain, &offset, nullptr, &range, status);
  EXPECT_EQ(status.getCode(), 0);
  return range;
}
}  // namespace

// Scaling must follow the straight line and unscaling must undo it. No coercion is requested, so a
// status of 0 also shows that the three codes lie within the range.
TEST(AIChannelExpert, CodesAndVoltsConvertBothWaysWithinTheRange) {
  for (const char* model : kBoards) {
    SCOPED_TRACE(model);
    tHarness h(catalogueBoard(model));
    f64 gain = 0.0;
    f64 offset = 0.0;
    const nQVTNR100::f64kRange range = rangeOf(*h.expert, gain, offset);
    ASSERT_TRUE(range.low.known && range.high.known);
    EXPECT_GT(gain, 0.0);
    for (f64 code : {-100.0, 0.0, 1234.0}) {
      tStatus2 status;
      const f64 volts = h.expert->scaleValue(code, 0, 0, nullptr, status);
      EXPECT_DOUBLE_EQ(volts, gain * code + offset);
      EXPECT_NEAR(h.expert->unscaleValue(volts, 0, 0, nullptr, status), code, 1e-6);
      EXPECT_EQ(status.getCode(), 0);
    }
    tStatus2 status;
    // The lower limit itself belongs to the range, so it must pass without coercion.
    h.expert->unscaleValue(range.low.value, 0, 0, nullptr, status);
    EXPECT_EQ(status.getCode(), 0) << "the minimum is in range";
    // A NaN is neither below the minimum nor above the maximum. It passes the range check and
    // comes back as a NaN, without an error.
    const f64 nan = std::numeric_limits<f64>::quiet_NaN();
    EXPECT_TRUE(std::isnan(h.expert->scaleValue(nan, 0, 0, nullptr, status)));
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST(AIChannelExpert, OutOfRangeValuesAreCoercedOrRefusedWithTheChannelName) {
  tHarness h(catalogueBoard("PCI-7566T"));
  f64 gain = 0.0;
  f64 offset = 0.0;
  const nQVTNR100::f64kRange range = rangeOf(*h.expert, gain, offset);
  // Solves the line backwards for the code whose voltage lies 1 V above the maximum: gain * above
  // + offset = high + 1. `below` does the same 1 V under the minimum.
  const f64 above = (range.high.value + 1.0 - offset) / gain;
  const f64 below = (range.low.value - 1.0 - offset) / gain;
  struct tCase {
    f64 code;
    u32 coerce;
    f64 result;
    i32 error;
  } cases[] = {{above, 1, range.high.value, 0}, {below, 1, range.low.value, 0}, {above, 0, 0.0, -200077}, {below, 0, 0.0, -200077}};
  for (const tCase& c : cases) {
    tStatus2 status;
    const f64 result = h.expert->scaleValue(c.code, 0, c.coerce, nullptr, status);
    EXPECT_EQ(status.getCode(), c.error);
    if (c.error) {
      // The line number kept in the status pins which check refused the value. It has to be
      // changed here when that check moves.
      EXPECT_EQ(status.getLine(), 474);
      EXPECT_EQ(items(status), std::vector<std::string>{"0=str Dev1/ai0"});
    } else {
      EXPECT_EQ(result, c.result);
    }
  }
  tStatus2 status;
  nQVTNR100::f64kRange noMaximum = range;
  // A limit that is not known must not be compared with. The call reports the read of an unset
  // value and sets the value to 0.0, even though coercion was asked for.
  noMaximum.high.known = 0;
  f64 value = range.high.value + 1.0;
  h.expert->coerceToRange(noMaximum, 1, value, status);
  EXPECT_EQ(status.getCode(), nQVTNR100::kStatusUnsetValueRead);
  EXPECT_EQ(value, 0.0);
}

TEST(AIChannelExpert, AnUnknownTerminalConfigurationCannotBeScaled) {
  tHarness h(catalogueBoard("PCI-7566T"));
  // initializeValues plants a terminal configuration that the board does not list. Coercion is on
  // in the call below, yet the error must still come: it covers values out of range and not
  // settings without a scaling.
  h.expert->terminal().terminalConfigurationAttribute().initializeValues(1, h.status);
  tStatus2 status;
  h.expert->scaleValue(10.0, 0, 1, nullptr, status);
  EXPECT_EQ(status.getCode(), -223744);
  EXPECT_EQ(items(status), std::vector<std::string>{"0=str Dev1/ai0"});
}

TEST(AIChannelExpert, ARightJustifiedBoardDividesTheCodeFirst) {
  tFixtureBoard fixture("PCI-7566T");
  // The descriptors are reached through const pointers, so the test changes a copy and points the
  // fixture at it. The copies are declared before the harness and so outlive the expert that reads
  // them.
  nQVTNR100::tBoardADCDescriptor adc = *fixture.converter.adc;
  adc.resolutionBits = 12;
  fixture.converter.adc = &adc;
  nQVTNR100::tBoardAIFIFODescriptor fifo = *fixture.ai.fifo;
  fifo.sampleWidthBytes = 2;
  fifo.rightJustified = 1;
  fixture.ai.fifo = &fifo;
  tHarness h(&fixture.board);
  ASSERT_EQ(h.status.getCode(), 0);
  // A 2-byte sample has 16 bits and the converter 12, which leaves 4 unused bits: 2^4 = 16. The
  // code 160 is therefore scaled as 160 / 16 = 10, and unscaling multiplies by 16 again.
  EXPECT_EQ(h.expert->getDivisor(), 16.0);
  f64 gain = 0.0;
  f64 offset = 0.0;
  rangeOf(*h.expert, gain, offset);
  tStatus2 status;
  EXPECT_DOUBLE_EQ(h.expert->scaleValue(160.0, 0, 1, nullptr, status), gain * 10.0 + offset);
  EXPECT_NEAR(h.expert->unscaleValue(gain * 10.0 + offset, 0, 1, nullptr, status), 160.0, 1e-6);
}

// The first request after construction counts as a change. The expression is null because no input
// scaling has been committed yet.
TEST(AIChannelExpert, AScalingChangeIsReportedOnce) {
  tHarness h(catalogueBoard("PCI-7566T"));
  tStatus2 status;
  u32 changed = 0;
  EXPECT_EQ(h.expert->getInputExpression(&changed, status), nullptr);
  EXPECT_EQ(changed, 1u);
  // Cleared before the call, so that a 1 could come only from this second request.
  changed = 0;
  h.expert->getInputExpression(&changed, status);
  EXPECT_EQ(changed, 0u);
}

namespace {
// The scan list's shared variables for one pass.
struct tShared {
  tShared() : settings{&first, &any[0], &ref[0], &any[1], &ref[1], &any[2], &ref[2], &any[3], &ref[3], &any[4], &ref[4], &frontEnd, &excitation} {}
  // Starts at 1 and becomes 0 once a channel taking part has filled in the references. From then
  // on, channels are compared with them.
  u32 first = 1;
  // The 7s mark what no channel has written. An entry that still reads 7 after a build was left
  // alone.
  u32 any[5] = {7, 7, 7, 7, 7};
  u32 ref[5] = {7, 7, 7, 7, 7};
  tCaseInsensitiveBasicString frontEnd;
  const nQVTNX100::tExcitationRecord* excitation = nullptr;
  nQVTNX100::tSharedChannelSettings settings;
};

// One step of a pass. Calling it for several harnesses with the same `shared` puts their channels
// into one scan list, in the order of the calls. An error stays in the status of the harness whose
// channel caused it.
void build(tHarness& h, tShared& shared, nQVTNX100::tAIChannelScanDescription& entry) {
  h.expert->buildScanEntry(&entry, shared.settings, nullptr, nullptr, nullptr, nullptr, nullptr, h.status);
}
}  // namespace

// The second channel starts as a copy of the first channel's transfer settings, then differs in
// exactly one of them. The error must name that attribute, its value and the channel.
TEST(AIChannelExpert, TheScanEntryChecksTheSharedSettingsAgainstTheFirstChannel) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7566T");
  struct tCase {
    u32 id;
    i32 line;
  } cases[] = {{6177, 683}, {6284, 695}, {6283, 711}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.id);
    tHarness a(board);
    tHarness b(board, nullptr, a.expert.get(), u"ai1");
    tShared shared;
    nQVTNX100::tAIChannelScanDescription entry{};
    build(a, shared, entry);
    ASSERT_EQ(a.status.getCode(), 0);
    EXPECT_EQ(shared.first, 0u);
    nQVMEL200::iAttribute* attribute = b.expert->getAttribute(c.id, b.status);
    // The first channel's build left its values in `ref`: index 0 holds 6177, 1 holds 6284 and 3
    // holds 6283. One more than the reference is sure to differ from it.
    const u32 value = shared.ref[c.id == 6177 ? 0 : c.id == 6284 ? 1 : 3] + 1;
    // 6284 holds a u32 and the other two an i32. The cast is unchecked, so the branches have to
    // follow the attributes' types.
    if (c.id == 6284)
      static_cast<nQVMEL200::tAttribute<u32>*>(attribute)->setValue(value, b.status);
    else
      static_cast<nQVMEL200::tAttribute<i32>*>(attribute)->setValue(i32(value), b.status);
    build(b, shared, entry);
    EXPECT_EQ(b.status.getCode(), -200106);
    EXPECT_EQ(b.status.getLine(), c.line);
    const std::string id = std::to_string(c.id);
    EXPECT_EQ(items(b.status), (std::vector<std::string>{"43=attr " + id, "83=enum " + id + ":" + std::to_string(value),
                                                         "-1=str \n", "0=str Dev1/ai0"}));
  }
}

// Each conversion gives what the channel's settings give at that moment, however many came before
// with nothing changed: new range limits (reported to the stream once) and a terminal
// configuration the board does not know show at the next call.
TEST(AIChannelExpert, EveryConversionFollowsTheChannelsLatestSettings) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7566T");
  tHarness h(board);
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(h, shared, entry);
  ASSERT_EQ(h.status.getCode(), 0);
  tStatus2 status;
  u32 changed = 0;
  // Uses up the report that is due after construction, so that a later 1 can stem only from the
  // new limits.
  h.expert->getInputExpression(&changed, status);
  const f64 before = h.expert->scaleValue(1000.0, 0, 1, nullptr, status);
  EXPECT_EQ(h.expert->scaleValue(1000.0, 0, 1, nullptr, status), before);
  EXPECT_NEAR(h.expert->unscaleValue(before, 0, 1, nullptr, status), 1000.0, 1e-6);
  changed = 0;
  h.expert->getInputExpression(&changed, status);
  EXPECT_EQ(changed, 0u) << "nothing changed";

  // An expert that has never converted anything gets the same limits and supplies the expected
  // value. The used one must match it exactly, which it would not if it went on with its earlier
  // gain and offset.
  tHarness fresh(board);
  for (tHarness* x : {&h, &fresh}) {
    x->expert->interval().lowLimitAttribute().setUserDesiredValue(-1.0, x->status);
    x->expert->interval().highLimitAttribute().setUserDesiredValue(1.0, x->status);
    ASSERT_EQ(x->status.getCode(), 0);
  }
  const f64 expected = fresh.expert->scaleValue(1000.0, 0, 1, nullptr, status);
  // Were both intervals the same, the comparisons below would hold even with outdated values.
  ASSERT_NE(expected, before) << "the new limits select another interval";
  EXPECT_EQ(h.expert->scaleValue(1000.0, 0, 1, nullptr, status), expected);
  EXPECT_EQ(h.expert->scaleValue(1000.0, 0, 1, nullptr, status), expected);
  h.expert->getInputExpression(&changed, status);
  EXPECT_EQ(changed, 1u);
  ASSERT_EQ(status.getCode(), 0);

  h.expert->terminal().terminalConfigurationAttribute().initializeValues(1, h.status);
  // Two rounds, because the failure must be repeated: the second call may not fall back on a
  // scaling kept from before.
  for (int round = 0; round < 2; ++round) {
    tStatus2 unknown;
    h.expert->scaleValue(10.0, 0, 1, nullptr, unknown);
    EXPECT_EQ(unknown.getCode(), -223744);
  }
}

TEST(AIChannelExpert, AChannelTakingNoPartLeavesThePresetsAndTheNextOneIsFirst) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7566T");
  tHarness a(board);
  tHarness b(board, nullptr, a.expert.get(), u"ai1");
  // With 8586 at 0 the channel takes no part in the scan. Its build succeeds but writes no
  // references and leaves `first` at 1, so the channel built after it becomes the one that sets
  // them.
  a.attribute<u32>(8586).initializeValues(0, a.status);
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(a, shared, entry);
  ASSERT_EQ(a.status.getCode(), 0);
  EXPECT_EQ(shared.first, 1u);
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(shared.ref[i], 7u);
  build(b, shared, entry);
  ASSERT_EQ(b.status.getCode(), 0);
  EXPECT_EQ(shared.first, 0u);
  EXPECT_EQ(shared.any[4], 7u);  // 8972 is not offered: its flag stays
  EXPECT_EQ(entry.interval == &nQVTNX100::kNullInterval, false);
  EXPECT_NE(entry.positiveCode, nQVTNX100::kNoMuxCode);
  EXPECT_EQ(b.expert->isNoConversion(), 0u);
  EXPECT_EQ(b.attribute<i32>(4247).getFlag(), 1u);
  EXPECT_EQ(b.attribute<f64>(6110).getFlag(), 1u);
}

// A known sample time is stored in 8552 as a user-desired value. When the owner refuses the
// change, the refusal comes back through the status.
TEST(AIChannelExpert, TheSampleTimeIsAnExpertSetValue) {
  tHarness h(catalogueBoard("PCI-7566T"));
  h.expert->setSampleTime(nQVTNR100::f64k{2e-6, 1}, h.status);
  EXPECT_EQ(h.status.getCode(), 0);
  EXPECT_EQ(h.attribute<f64>(8552).getCurrentValue(), 2e-6);
  EXPECT_EQ(h.attribute<f64>(8552).getState(), nQVMEL200::kStateUserDesired);
  h.owner.refuse = true;
  h.expert->setSampleTime(nQVTNR100::f64k{3e-6, 1}, h.status);
  EXPECT_EQ(h.status.getCode(), -200557);
}

TEST(AIChannelExpert, ChannelsThatAnAccessoryScansHaveTheSameScanSettings) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7566T");
  tHarness a(board);
  tHarness b(board, nullptr, a.expert.get(), u"ai1");
  tStatus2 status;
  // Two channels with different physical inputs do not share scan settings as long as the board
  // itself scans them.
  EXPECT_EQ(a.expert->hasSameScanSettings(*b.expert, status), 0u);  // other physical channels
  auto protocolOf = [&](tHarness& h) {
    return nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
        h.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status));
  };
  protocolOf(a)->setAccessoryScanning(true);
  protocolOf(b)->setAccessoryScanning(true);
  // Makes the two channels differ in 100 as well. With an accessory scanning both, neither this
  // nor the physical channel counts any longer.
  b.attribute<i32>(100).initializeValues(a.attribute<i32>(100).getCurrentValue() + 1, status);
  EXPECT_EQ(a.expert->hasSameScanSettings(*b.expert, status), 1u);
  EXPECT_EQ(status.getCode(), 0);
}

// Maps the three known modes to the codes 2, 0 and 1. A mode outside them gives -50150 along with
// code 0, which is also a valid code, so the status has to be checked first.
TEST(AIChannelExpert, TheAutoZeroModeGivesTheScanEntrysCode) {
  tHarness h(catalogueBoard("PCI-7432T"));
  struct tCase {
    i32 mode;
    u32 code;
    i32 error;
  } cases[] = {{10164, 2, 0}, {10230, 0, 0}, {10244, 1, 0}, {10001, 0, -50150}};
  for (const tCase& c : cases) {
    h.attribute<i32>(5984).initializeValues(c.mode, h.status);
    tStatus2 status;
    EXPECT_EQ(h.expert->getAutoZeroCode(status), c.code) << c.mode;
    EXPECT_EQ(status.getCode(), c.error) << c.mode;
    if (c.error) {
      EXPECT_EQ(status.getLine(), 64);
    }
  }
}

// The order matters: building the scan entry settles the interval, setSampleWidth gives the bytes
// per code, and only then can commitInputScaling place the code and derive the coefficients.
TEST(AIChannelExpert, CommittingTheInputScalingGivesTheStreamTheCodesPlaceAndItsVolts) {
  tHarness h(catalogueBoard("PCI-7566T"));
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(h, shared, entry);
  ASSERT_EQ(h.status.getCode(), 0);
  h.expert->setSampleWidth(2);
  u32 primitive = 5;
  u32 offset = 4;
  h.expert->commitInputScaling(&primitive, &offset, h.status);
  ASSERT_EQ(h.status.getCode(), 0);
  // The channel's code sits at byte 4 and takes 2 bytes, so the offset moves on to 6, where the
  // next channel's code would start.
  EXPECT_EQ(offset, 6u);
  const nQVTNX100::tAIIntervalSubExpert& interval = h.expert->interval();
  const f64 g = interval.getCodeWidth();
  const f64 o = interval.getCodeOffset();
  // The constant comes first, then the factor: volts = o + g * code.
  EXPECT_EQ(h.expert->coefficients(), (nQVPAL100::tVector<f64>{o, g}));
  EXPECT_EQ(h.retriever.offsetAdjusted, 0u);
  EXPECT_EQ(h.expert->dataSpecification().getPrimitiveID(), 5u);
  EXPECT_EQ(h.expert->dataSpecification().getOffset(), 4u);
  // An interval that reaches below zero has signed codes, type 4; otherwise they are unsigned,
  // type 3.
  EXPECT_EQ(h.expert->dataSpecification().getDataType(), h.expert->interval().lowLimitAttribute().getCurrentValue() < 0 ? 4u : 3u);
  u32 changed = 0;
  nQVMSEL200::iInputExpression* expression = h.expert->getInputExpression(&changed, h.status);
  ASSERT_NE(expression, nullptr);
  const i16 code = -1234;
  // The code lies at bytes 4 and 5, low byte first: -1234 is 0xFB2E, so 0x2E and then 0xFB. The
  // zeros around it would give another result if the expression read at a wrong offset.
  const u8 scan[8] = {0, 0, 0, 0, u8(u16(code) & 0xFF), u8(u16(code) >> 8), 0, 0};
  tStatus2 status;
  // The stream's expression and the direct conversion must agree, as both describe the same
  // channel.
  EXPECT_DOUBLE_EQ(expression->evaluate(scan, status), h.expert->scaleValue(code, 0, 1, nullptr, status));

  offset = 4;
  h.expert->commitInputScaling(&primitive, &offset, h.status);
  EXPECT_EQ(offset, 6u) << "nothing changed: only the offset moves";
  EXPECT_EQ(h.expert->coefficients(), (nQVPAL100::tVector<f64>{o, g}));

  h.attribute<f64>(6430).setUserDesiredValue(0.5, h.status);
  tShared next;
  // A new `tShared` makes this channel the first of its pass again, so its changed setting is not
  // compared with the references of the pass before.
  build(h, next, entry);  // the next pass sees the change
  offset = 4;
  h.expert->commitInputScaling(&primitive, &offset, h.status);
  ASSERT_EQ(h.status.getCode(), 0);
  // The 0.5 is an offset in codes. It moves the constant by half a code width, o + g * 0.5, and
  // leaves the factor as it is. The retriever is told that the offset was adjusted.
  EXPECT_EQ(h.expert->coefficients(), (nQVPAL100::tVector<f64>{o + g * 0.5, g}));
  EXPECT_EQ(h.retriever.offsetAdjusted, 1u);
}

namespace {
// The default terminal configuration of a channel: the first of codes 0, 2, 3 (10106, 10083, 10078)
// that the channel lists, in that order whatever the list's own.
i32 defaultTerminalConfiguration(const u32* codes) {
  // Notes which of the codes 0 to 3 occur; higher ones are skipped to stay within the array. A
  // list of 3, 0 gives 10106, since 0 is asked for first. 10078 is also the answer when neither 0
  // nor 2 is present.
  bool has[4] = {};
  for (const u32* c = codes; *c != nQVTNR100::kTerminalConfigurationEnd; ++c)
    if (*c < 4) has[*c] = true;
  return has[0] ? 10106 : has[2] ? 10083 : 10078;
}

// Cuts each UTF-16 unit down to one char, which is right for ASCII names only. It serves the trace
// messages.
std::string ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

std::vector<const nQVTNR100::tChannelDescriptor*> analogInputChannels(const nQVTNR100::tBoardDescriptor& board) {
  std::vector<const nQVTNR100::tChannelDescriptor*> all;
  // Gathers the channels of three arrays, each ended by a null pointer. An array that is itself
  // null counts as empty, but the board must have a channel table.
  for (const nQVTNR100::tChannelDescriptor* const* array :
       {board.channels->aiChannels, board.channels->internalAIChannels, board.channels->internalAIChannels2})
    for (const nQVTNR100::tChannelDescriptor* const* c = array; c && *c; ++c) all.push_back(*c);
  return all;
}
}  // namespace

TEST(AIChannelExpert, EachChannelKindOverridesTheBoardsDefaultsWithItsOwn) {
  for (const char* model : kBoards) {
    const nQVTNR100::tBoardDescriptor* board = catalogueBoard(model);
    for (const nQVTNR100::tChannelDescriptor* channel : analogInputChannels(*board)) {
      SCOPED_TRACE(std::string(model) + " " + ascii(channel->name.get()));
      tHarness h(board, nullptr, nullptr, channel->name);
      ASSERT_EQ(h.status.getCode(), 0);
      // A channel with a nonempty initializer class is a sensor channel. A null pointer and an
      // empty string both mean that it has none, so the pointer is tested before the first
      // character is read.
      const bool sensor = channel->rangeInitializerClass && *channel->rangeInitializerClass;
      auto& terminal = h.attribute<i32>(4247);
      EXPECT_EQ(terminal.getState(), nQVMEL200::kStateDefault);
      EXPECT_EQ(terminal.getDefaultValue(), defaultTerminalConfiguration(channel->terminalConfigurations));
      // These two defaults depend on the channel kind: a sensor channel gets 10445 and its
      // initializer class name, another one 10442 and an empty name. The defaults checked below
      // are the same for both kinds.
      EXPECT_EQ(h.attribute<i32>(6385).getDefaultValue(), sensor ? 10445 : 10442);
      EXPECT_EQ(nQVTest::narrow(h.attribute<nQVMEL200::tWideString>(6436).getDefaultValue()),
                sensor ? channel->rangeInitializerClass : "");
      EXPECT_EQ(h.attribute<i32>(100).getDefaultValue(), 10050);
      EXPECT_EQ(h.attribute<i32>(7506).getDefaultValue(), 11456);
      EXPECT_EQ(h.attribute<f64>(6168).getDefaultValue(), 1.0);
    }
  }
}

TEST(AIChannelExpert, TheScanEntryCarriesTheMeasurementIndexAndTheNoConversionFlag) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7432T");
  struct tCase {
    const char* what;
    i32 measurementType;  // 0: the default
    bool accessoryScans;
    u32 index;
    u32 positive;  // 0: the channel's own code
    u32 noConversion;
  } cases[] = {
      {"voltage", 0, false, 8, 0, 0},
      {"thermocouple", 10311, false, 4, 0, 0},
      {"scanned by an accessory", 0, true, 8, nQVTNX100::kNoMuxCode, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tHarness h(board);
    ASSERT_EQ(h.status.getCode(), 0);
    // The measurement type and the accessory flag have to be set before the build, because the
    // entry is filled from the channel's state at that moment.
    if (c.measurementType) h.attribute<i32>(1685).initializeValues(c.measurementType, h.status);
    if (c.accessoryScans) {
      tStatus2 status;
      nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
          h.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status))
          ->setAccessoryScanning(true);
    }
    tShared shared;
    nQVTNX100::tAIChannelScanDescription entry{};
    build(h, shared, entry);
    ASSERT_EQ(h.status.getCode(), 0);
    EXPECT_EQ(entry.measurementIndex, c.index);
    // For a channel scanned by an accessory the entry holds the no-code marker. For the others it
    // is enough that a real code is there, as its value depends on the board.
    if (c.positive)
      EXPECT_EQ(entry.positiveCode, c.positive);
    else
      EXPECT_NE(entry.positiveCode, nQVTNX100::kNoMuxCode);
    EXPECT_EQ(h.expert->isNoConversion(), c.noConversion);
  }
}

TEST(AIChannelExpert, AGroundReferenceChannelTakesNoAutoZero) {
  // A mode the user set (imported with a saved task) is refused; a default or desired one quietly
  // becomes none. The imported mode bypasses the channel's range to reach the refusal.
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7432T");
  struct tCase {
    const char* what;
    i32 desired;   // 0: left at its default
    i32 imported;  // 0: none
    i32 error;
  } cases[] = {{"default", 0, 0, 0}, {"desired none", 10230, 0, 0}, {"imported once", 0, 10164, -200077}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tHarness h(board, nullptr, nullptr, u"_aignd_vs_aignd");
    ASSERT_EQ(h.status.getCode(), 0);
    auto& mode = h.attribute<i32>(5984);
    // Only a nonzero entry is applied, so the first row keeps the board's default mode. In both
    // rows without an import, the mode must read 10230 after the call.
    if (c.desired) mode.set(c.desired, h.status);
    if (c.imported) {
      mode.setRange(nullptr);
      const u32 raw = static_cast<u32>(c.imported);
      // The reader takes the value low byte first: 10164 is 0x27B4, so the bytes are B4 27 00 00.
      const u8 wire[4] = {u8(raw), u8(raw >> 8), u8(raw >> 16), u8(raw >> 24)};
      nQVORB100::tBufferObjectReader reader(wire, sizeof wire);
      mode.importUserDesiredValue(reader, h.status);
      // The refusal depends on this state. If the import did not mark the value as set by the
      // user, the mode would be changed quietly and the row would test something else.
      ASSERT_EQ(mode.getState(), nQVMEL200::kStateUserSet);
    }
    ASSERT_EQ(h.status.getCode(), 0);
    tStatus2 status;
    // The code is 0 in each row, also in the refused one, so only the status tells a refusal from
    // a channel without auto zero.
    EXPECT_EQ(h.expert->getAutoZeroCode(status), 0u);
    EXPECT_EQ(status.getCode(), c.error);
    if (c.error) {
      EXPECT_EQ(status.getLine(), 36);
      EXPECT_EQ(items(status), (std::vector<std::string>{"43=attr 5984", "36=enum 5984:10164", "19=enum 5984:10230"}));
    } else {
      EXPECT_EQ(mode.getCurrentValue(), 10230) << "the mode quietly becomes none";
    }
  }
}

TEST(AIChannelExpert, TheFIFOThresholdIsCheckedWhereTheBoardOffersIt) {
  tFixtureBoard fixture("PCI-7432T");
  // Copies the transfer descriptor to switch the threshold on. With it exposed, the channel
  // answers 8972 itself, where it would otherwise forward the request.
  nQVTNR100::tBoardAITransferDescriptor transfers = *fixture.ai.transfers;
  transfers.fifoThresholdExposed = 1;
  fixture.ai.transfers = &transfers;
  const nQVTNR100::tBoardAIFIFODescriptor& fifo = *fixture.ai.fifo;
  // The threshold counts samples, so the depth is divided by the bytes per sample: a depth of 4096
  // with 2-byte samples would allow 2048. limit + 1 is the smallest value that must be refused.
  const u32 limit = fifo.depth / fifo.sampleWidthBytes;

  tHarness a(&fixture.board);
  ASSERT_EQ(a.status.getCode(), 0);
  tStatus2 lookup;
  ASSERT_NE(a.expert->getAttribute(8972, lookup), nullptr) << "offered by the board";
  a.attribute<u32>(8972).setRange(nullptr);  // its own range would refuse the value before the check
  a.attribute<u32>(8972).set(limit + 1, a.status);
  ASSERT_EQ(a.status.getCode(), 0);
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(a, shared, entry);
  EXPECT_EQ(a.status.getCode(), -200077);
  const std::vector<std::string> listed = items(a.status);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "43=attr 8972"), listed.end()) << ::testing::PrintToString(listed);

  // Within the FIFO on the first channel; another threshold on the second is a mismatch.
  tHarness b(&fixture.board, nullptr, a.expert.get(), u"ai1");
  // The error of the refused build has to go before the channel can be built again. The new
  // `tShared` below likewise starts a pass without anything from the failed one.
  a.status = tStatus2();
  a.attribute<u32>(8972).set(limit, a.status);
  tShared next;
  build(a, next, entry);
  ASSERT_EQ(a.status.getCode(), 0);
  // With 8972 offered, the first channel writes the fifth flag. On a board without it the preset
  // would stay.
  EXPECT_EQ(next.any[4], 1u);
  // One below the limit is a valid threshold in itself, so the refusal can only come from the
  // comparison with the first channel.
  b.attribute<u32>(8972).set(limit - 1, b.status);
  build(b, next, entry);
  EXPECT_EQ(b.status.getCode(), -200106);
  EXPECT_EQ(b.status.getLine(), 758);
}

TEST(AIChannelExpert, AConverterWithoutSpecialHandlingScalesDifferentialFloatingCodesPieceWise) {
  // The correction divides by the sample mask's low 15 bits: 12 bits take it, 16 bits are refused
  // before any arithmetic.
  struct tCase {
    u32 bits;
    i32 error;
  } cases[] = {{12, 0}, {16, -50150}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.bits);
    tFixtureBoard fixture("PCI-7432T");
    // Works on a copy of the converter descriptor, since the catalogue's is const. The copy lives
    // in the loop body ahead of the harness, so it is still there when the expert reads it.
    nQVTNR100::tBoardADCDescriptor adc = *fixture.converter.adc;
    adc.specialHandling = 0;
    adc.resolutionBits2 = c.bits;
    fixture.converter.adc = &adc;
    fixture.ai.flagE = 1;  // offset-binary codes, as the breakpoints at 0 and 32768 read them
    tHarness h(&fixture.board);
    ASSERT_EQ(h.status.getCode(), 0);
    h.attribute<i32>(4247).set(10083, h.status);
    tShared shared;
    nQVTNX100::tAIChannelScanDescription entry{};
    build(h, shared, entry);
    ASSERT_EQ(h.status.getCode(), 0);
    // Taken before the commit: these are the plain line's values, from which the expected
    // corrected piece is worked out below.
    const f64 g = h.expert->interval().getCodeWidth();
    const f64 o = h.expert->interval().getCodeOffset();
    h.expert->setSampleWidth(2);
    u32 primitive = 5;
    u32 offset = 0;
    h.expert->commitInputScaling(&primitive, &offset, h.status);
    EXPECT_EQ(h.status.getCode(), c.error);
    // A refused commit leaves no scaling to check. Going on would also break the shift below,
    // where 15 - 16 wraps around in unsigned arithmetic.
    if (c.error) continue;
    // For 12 bits the mask is 0xFFFF << 3, cut to 0xFFF8. Its low 15 bits are 0x7FF8, so the slope
    // is g * 65528 / 32760, slightly more than twice g.
    const u32 mask = (0xFFFFu << (15 - c.bits)) & 0xFFFFu;
    const f64 slope = g * f64(mask) / f64(mask & 0x7FFFu);
    ASSERT_EQ(h.expert->coefficients().size(), 2u);
    EXPECT_DOUBLE_EQ(h.expert->coefficients()[1], slope);
    // The constant is chosen so that the second piece starts at o: at code 32768 the two slope
    // terms cancel.
    EXPECT_DOUBLE_EQ(h.expert->coefficients()[0], o - slope * 32768.0);
    u32 changed = 0;
    nQVMSEL200::iInputExpression* expression = h.expert->getInputExpression(&changed, h.status);
    ASSERT_NE(expression, nullptr);
    // Type 3 means unsigned codes. The bytes 0x10, 0x80 must be read as 32784; as a signed value
    // they would fall below the breakpoint and take the wrong piece.
    EXPECT_EQ(h.expert->dataSpecification().getDataType(), 3u);
    const u8 low[2] = {100, 0};       // below the breakpoint: the first piece, c0
    const u8 high[2] = {0x10, 0x80};  // 32784: the corrected piece
    tStatus2 status;
    EXPECT_DOUBLE_EQ(expression->evaluate(low, status), o);
    // 32784 lies 16 codes above the breakpoint, so the result is o + 16 * slope. Code 100 above
    // gives o itself, as the first piece is constant.
    EXPECT_DOUBLE_EQ(expression->evaluate(high, status), o - slope * 32768.0 + slope * 32784.0);
    EXPECT_EQ(status.getCode(), 0);
  }
}

// A channel that an accessory scans has no code of its own in the sample stream. Committing its
// scaling must succeed without doing anything, so that the channels after it keep their places.
TEST(AIChannelExpert, AChannelWithoutConversionTakesNoPlaceInTheScan) {
  tHarness h(catalogueBoard("PCI-7432T"));
  ASSERT_EQ(h.status.getCode(), 0);
  tStatus2 status;
  nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
      h.expert->getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status))
      ->setAccessoryScanning(true);
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(h, shared, entry);
  ASSERT_EQ(h.status.getCode(), 0);
  ASSERT_EQ(h.expert->isNoConversion(), 1u);
  h.expert->setSampleWidth(2);
  u32 primitive = 5;
  u32 offset = 4;
  h.expert->commitInputScaling(&primitive, &offset, h.status);
  EXPECT_EQ(h.status.getCode(), 0);
  EXPECT_EQ(offset, 4u) << "the offset does not advance";
  // The primitive ID passed in was not recorded either, which shows that the data specification
  // was left alone.
  EXPECT_NE(h.expert->dataSpecification().getPrimitiveID(), 5u);
  EXPECT_TRUE(h.expert->coefficients().empty());
  u32 changed = 0;
  EXPECT_EQ(h.expert->getInputExpression(&changed, h.status), nullptr);
}

TEST(AIChannelExpert, AResistanceChannelScaledByItsExcitationEndsInTheLinearStage) {
  // A front end that takes an excitation from elsewhere at the requested value: the codes of a
  // resistance channel scale to volts, then through the linear stage by that excitation.
  tFixtureBoard fixture("PCI-7432T");
  // The list of records ends with a null pointer. The offer and descriptor are only pointed to, so
  // they are declared ahead of the harness and outlive it.
  const nQVTNX100::tExcitationRecord* requested[] = {&nQVTNX100::kRequestedExcitationRecord, nullptr};
  const nQVTNR100::tAIExcitationOffer offer{nullptr, nullptr, requested, nullptr};
  const nQVTNR100::tAIExcitationDescriptor excitation{&offer, 0};
  fixture.frontEnd.excitation = &excitation;
  tHarness h(&fixture.board);
  ASSERT_EQ(h.status.getCode(), 0);
  // Measurement type, excitation source and excitation value must be in place before the build,
  // which decides from them whether the result is scaled by the excitation.
  h.attribute<i32>(1685).initializeValues(10278, h.status);
  h.attribute<i32>(6132).setUserDesiredValue(10167, h.status);
  h.attribute<f64>(6133).setUserDesiredValue(2.0, h.status);
  tShared shared;
  nQVTNX100::tAIChannelScanDescription entry{};
  build(h, shared, entry);
  ASSERT_EQ(h.status.getCode(), 0);
  // Makes sure that the build chose the scaling by excitation. The factor is the 2.0 requested
  // through 6133.
  ASSERT_EQ(h.expert->interval().scaleByExcitation(), 1u);
  ASSERT_EQ(h.expert->interval().resultFactor(), 2.0);
  h.expert->setSampleWidth(2);
  u32 primitive = 5;
  u32 offset = 0;
  h.expert->commitInputScaling(&primitive, &offset, h.status);
  ASSERT_EQ(h.status.getCode(), 0);
  EXPECT_EQ(offset, 2u);
  const f64 g = h.expert->interval().getCodeWidth();
  const f64 o = h.expert->interval().getCodeOffset();
  // The coefficients still turn codes into volts only. The factor 2.0 is not worked into them; the
  // linear stage applies it afterwards.
  EXPECT_EQ(h.expert->coefficients(), (nQVPAL100::tVector<f64>{o, g}));
  u32 changed = 0;
  nQVMSEL200::iInputExpression* expression = h.expert->getInputExpression(&changed, h.status);
  ASSERT_NE(expression, nullptr);
  EXPECT_NE(dynamic_cast<nQVMSEL200::tInputLinearScaleExpression*>(expression), nullptr);
  const i16 code = -1234;
  const u8 scan[2] = {u8(u16(code) & 0xFF), u8(u16(code) >> 8)};
  tStatus2 status;
  // The volts are computed first and then multiplied by the factor: 2.0 * (o + g * -1234). A
  // result without the 2.0 would mean that the last stage is missing.
  EXPECT_DOUBLE_EQ(expression->evaluate(scan, status), 2.0 * (o + g * code));
  EXPECT_EQ(status.getCode(), 0);
}
