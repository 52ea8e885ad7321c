// Every board of the catalogue through its experts: on each of the 37 boards, emulated and brought
// up, the AI and AO experts initialize and answer through their own lookups what their capability
// slots install; the same on six threads at once; and a board record without a capability row.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <set>
#include <thread>

#include "framework/routing/tTerminalUtilities.h"

#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/capabilities/boardExperts.h"

using namespace nBoardExperts;

namespace {
// Of the thirteen AI device clauses the device expert's map holds these seven.
const std::set<u32> kAIDeviceMapIDs = {6252, 8970, 8903, 8985, 4625, 8754, 8880};
// Not in the AI channel expert's map.
constexpr u32 kAIChannelUnmapped = 10748;
// Answered by the AO channel expert only while its initializer runs.
const std::set<u32> kAOChannelDuringConstruction = {8787, 8788, 8789};

// The installed line of a clause, or "null" for an ID the expert does not answer.
void expectSlot(std::vector<std::string>& lines, const tBoard& b, u32 slot, const std::string& expert,
                const std::set<u32>& unanswered) {
  const nQVTNR100::tSlotClauses& clauses = kBoardSlotClauses[slot];
  std::vector<std::string> installed =
      installedLines(nQVTNR100::kBoardRangeInitializerTable[b.row - 1], slot, expert);
  for (u32 i = 0; i < clauses.count; ++i)
    lines.push_back(unanswered.count(clauses.ids[i]) ? clauseLine(slot, expert, clauses.ids[i], "null") : installed[i]);
}

// What the experts of the board answer by the Parts: the slot installed, less what each expert
// does not answer; the AO timing expert's own 8904; 6449 on every AO channel.
std::vector<std::string> expectedReadout(const tBoard& b) {
  const nQVTNR100::tBoardDescriptor& board = *b.record;
  std::vector<std::string> lines = {"bring-up 0", "ai-device initialized 0"};
  std::set<u32> unmapped;
  for (u32 i = 0; i < kBoardSlotClauses[kAIDevice].count; ++i)
    if (!kAIDeviceMapIDs.count(kBoardSlotClauses[kAIDevice].ids[i])) unmapped.insert(kBoardSlotClauses[kAIDevice].ids[i]);
  expectSlot(lines, b, kAIDevice, "", unmapped);
  lines.push_back("ai-timing created");
  expectSlot(lines, b, kAITiming, "", {});
  for (const nQVTNR100::tChannelDescriptor* c : channelsBuilt(board)) {
    lines.push_back("ai-channel " + channelName(c) + " created 0");
    expectSlot(lines, b, kAIChannel, channelName(c), {kAIChannelUnmapped});
  }
  if (!hasAnalogOutput(board)) return lines;
  lines.push_back("ao-device initialized 0");
  expectSlot(lines, b, kAODevice, "", {});
  lines.push_back("ao-timing created");
  expectSlot(lines, b, kAOTiming, "", {});
  lines.push_back(clauseLine(kAOTiming, "", 8904, "state 0 flag 0 default 0.0 range none"));
  for (const nQVTNR100::tChannelDescriptor* const* c = board.channels->aoChannels.get(); *c; ++c) {
    lines.push_back("ao-channel " + channelName(*c) + " created 0");
    expectSlot(lines, b, kAOChannel, channelName(*c), kAOChannelDuringConstruction);
    lines.push_back(clauseLine(kAOChannel, channelName(*c), 6449, "answered"));
  }
  return lines;
}

void expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected, const char* model) {
  SCOPED_TRACE(model);
  const size_t n = std::min(actual.size(), expected.size());
  u32 reported = 0;
  for (size_t i = 0; i < n && reported < 20; ++i)
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << "\n  actual:   " << actual[i] << "\n  expected: " << expected[i];
      ++reported;
    }
  EXPECT_EQ(actual.size(), expected.size());
}

class BoardExperts : public testing::Test {
 protected:
  nTestSupport::tStartedLibrary library_;
  tBroughtUpBoards boards_;
};
}  // namespace

TEST_F(BoardExperts, EveryBoardsExpertsInitializeAndAnswerWhatTheirSlotsInstall) {
  ASSERT_EQ(boards_.boards().size(), 37u);
  u32 outputBoards = 0;
  for (const tBoard& b : boards_.boards()) {
    tTask task;
    expectLines(readBoardExperts(b, task, boards_.storage(b)), expectedReadout(b), b.record->modelName);
    outputBoards += hasAnalogOutput(*b.record) ? 1 : 0;
  }
  EXPECT_EQ(outputBoards, 27u);
}

TEST_F(BoardExperts, ConcurrencySixThreadsBuildEveryBoardsExpertsAsOneThreadAlone) {
  const std::vector<tBoard>& boards = boards_.boards();
  ASSERT_EQ(boards.size(), 37u);
  std::vector<std::vector<std::string>> alone;
  {
    tTask task;
    for (const tBoard& b : boards) alone.push_back(readBoardExperts(b, task, boards_.storage(b)));
  }
  // Each thread its own task and its own references to the devices' storage, all 37 boards from
  // a different first board, all starting together.
  constexpr u32 kThreads = 6;
  std::vector<std::vector<std::vector<std::string>>> readouts(kThreads, std::vector<std::vector<std::string>>(boards.size()));
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (u32 t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      tTask task;
      start.arrive_and_wait();
      for (size_t i = 0; i < boards.size(); ++i) {
        const size_t at = (i + 6 * t) % boards.size();
        readouts[t][at] = readBoardExperts(boards[at], task, boards_.storage(boards[at]));
      }
    });
  for (std::thread& t : threads) t.join();
  for (u32 t = 0; t < kThreads; ++t)
    for (size_t b = 0; b < boards.size(); ++b) {
      SCOPED_TRACE("thread " + std::to_string(t));
      expectLines(readouts[t][b], alone[b], boards[b].record->modelName);
    }
}

namespace {
// Every attribute the lookup answers for the slot's IDs marked as constructed; their count.
template <class tLookUp>
u32 markConstructed(u32 slot, tLookUp lookUp) {
  u32 answered = 0;
  const nQVTNR100::tSlotClauses& clauses = kBoardSlotClauses[slot];
  for (u32 i = 0; i < clauses.count; ++i) {
    tStatus2 s;
    if (auto* a = dynamic_cast<tAttributeBase*>(lookUp(clauses.ids[i], s))) {
      a->setState(nQVMEL200::kStateConstructed);
      ++answered;
    }
  }
  return answered;
}
// The IDs of the slot whose attribute is no longer in the constructed state: a clause ran there.
template <class tLookUp>
std::vector<u32> applied(u32 slot, tLookUp lookUp) {
  std::vector<u32> ids;
  const nQVTNR100::tSlotClauses& clauses = kBoardSlotClauses[slot];
  for (u32 i = 0; i < clauses.count; ++i) {
    tStatus2 s;
    auto* a = dynamic_cast<tAttributeBase*>(lookUp(clauses.ids[i], s));
    if (a && a->getState() != nQVMEL200::kStateConstructed) ids.push_back(clauses.ids[i]);
  }
  return ids;
}
}  // namespace

// A board record whose product ID no capability row holds (the catalogue has none): each expert
// that looks its row up answers -223747 and runs no slot.
TEST_F(BoardExperts, AFixtureBoardWithoutARowIsMinus223747AndNoSlotRuns) {
  const tBoard& b = boards_.boards()[18];  // PCI-MFX-16T-1, with analog output
  nAITest::tFixtureBoard fixture(b.record->modelName);
  fixture.board.productID = 0xFFFF0001;
  ASSERT_EQ(nQVTNR100::findBoardRangeInitializers(&fixture.board), nullptr);
  tTask task;
  task.manager.setDevice(b.guid);
  nQVMRU220::tTerminalUtilities utilities;
  constexpr i32 kNoRow = nQVTNR100::kProductNotInCatalogue;

  // AI device: the expert of the board, its slot 1 looked up again for the fixture record.
  tStatus2 status;
  auto* ai = nQVTNR100::createByName<nQVTNX100::tAIDeviceExpert>("nQVTNX100::tTNAIDeviceExpert", status);
  ASSERT_NE(ai, nullptr);
  ai->initialize(&task.manager, boards_.storage(b), status);
  ASSERT_EQ(status.getCode(), 0);
  auto aiLookUp = [&](u32 id, tStatus2& s) { return ai->getAttribute(id, s); };
  EXPECT_EQ(markConstructed(kAIDevice, aiLookUp), 7u);
  tStatus2 aiDevice;
  tSeam::applyCapabilities(*ai, &fixture.board, aiDevice);
  EXPECT_EQ(aiDevice.getCode(), kNoRow);
  EXPECT_EQ(applied(kAIDevice, aiLookUp), std::vector<u32>{});

  // AI timing, created by name and initialized for the fixture record.
  tStatus2 aiTiming;
  auto* timing = nQVTNR100::createByName<nQVTNX100::tAIConversionLevelTimingExpert>(
      "nQVTNX100::tAIConversionLevelTimingExpert", aiTiming);
  ASSERT_NE(timing, nullptr);
  timing->initialize(&task.manager, boards_.storage(b), &utilities, b.guid, &fixture.board, aiTiming);
  EXPECT_EQ(aiTiming.getCode(), kNoRow);
  auto timingLookUp = [&](u32 id, tStatus2& s) { return timing->getAttribute(id, s); };
  EXPECT_GT(markConstructed(kAITiming, timingLookUp), 0u);
  EXPECT_EQ(applied(kAITiming, timingLookUp), std::vector<u32>{});

  // AI channel on the fixture record, as the digitizer builds it.
  nAITest::tRecordingHandler handler;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nAITest::configure(configuration, u"ai0", b.identifier.c_str());
  const nQVTVXS100::tCaseInsensitiveBasicString identifier(b.identifier.c_str());
  tStatus2 aiChannel;
  auto channel = std::make_unique<nQVTNX100::tAIChannelExpert>(
      nQVORB100::castTo<nQVMEL200::iAttributeOwner>(&task.manager), &handler, nullptr, nullptr,
      nQVTVXS100::tCaseInsensitiveBasicString(u"ai0"), configuration, &fixture.board, tSeam::retriever(*ai), 0,
      &identifier, aiChannel);
  EXPECT_EQ(aiChannel.getCode(), kNoRow);
  auto channelLookUp = [&](u32 id, tStatus2& s) { return channel->attributeMap().getAttribute(id, s); };
  EXPECT_EQ(markConstructed(kAIChannel, channelLookUp), 41u);
  EXPECT_EQ(applied(kAIChannel, channelLookUp), std::vector<u32>{});

  // AO device: the delegate of the board's expert, its slot 4 looked up again for the fixture.
  tStatus2 aoStatus;
  auto* ao = nQVTNR100::createByName<nQVTNX100::tAODeviceExpert>("nQVTNX100::tTNAODeviceExpert", aoStatus);
  ASSERT_NE(ao, nullptr);
  ao->initialize(&task.manager, boards_.storage(b), aoStatus);
  ASSERT_EQ(aoStatus.getCode(), 0);
  auto* delegate = nQVORB100::castTo<nQVTNX100::tDeprecatedAODeviceExpert>(ao->getDelegate());
  ASSERT_NE(delegate, nullptr);
  auto aoLookUp = [&](u32 id, tStatus2& s) { return ao->getAttribute(id, s); };
  EXPECT_EQ(markConstructed(kAODevice, aoLookUp), 5u);
  tStatus2 aoDevice;
  nQVTNX100::tDeprecatedAODeviceExpert::applyAODeviceRanges(&fixture.board, *delegate, aoDevice);
  EXPECT_EQ(aoDevice.getCode(), kNoRow);
  EXPECT_EQ(applied(kAODevice, aoLookUp), std::vector<u32>{});

  // AO timing, created by name and initialized for the fixture record.
  tStatus2 aoTiming;
  auto* outputTiming = nQVTNR100::createByName<nQVTNX100::tAOTimingExpert>("nQVTNX100::tAOTimingExpert", aoTiming);
  ASSERT_NE(outputTiming, nullptr);
  outputTiming->initialize(&task.manager, boards_.storage(b), &utilities, b.guid, &fixture.board, aoTiming);
  EXPECT_EQ(aoTiming.getCode(), kNoRow);
  auto outputTimingLookUp = [&](u32 id, tStatus2& s) { return outputTiming->getAttribute(id, s); };
  EXPECT_GT(markConstructed(kAOTiming, outputTimingLookUp), 0u);
  EXPECT_EQ(applied(kAOTiming, outputTimingLookUp), std::vector<u32>{});

  // AO channel on the fixture record.
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  tStatus2 aoChannel;
  auto output = std::make_unique<nQVTNX100::tAOChannelExpert>(
      &task.manager, &fixture.board, b.guid, nullptr, nullptr, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev19/ao0"), 0,
      &retriever, delegate->getTerminalUtilities(), 0, aoChannel);
  EXPECT_EQ(aoChannel.getCode(), kNoRow);
  auto outputLookUp = [&](u32 id, tStatus2& s) { return output->getAttribute(id, s); };
  EXPECT_EQ(markConstructed(kAOChannel, outputLookUp), 22u);
  EXPECT_EQ(applied(kAOChannel, outputLookUp), std::vector<u32>{});

  output.reset();
  channel.reset();
  tStatus2 dropped;
  nQVTNR100::deleteObjectByClass(outputTiming, dropped);
  nQVTNR100::deleteObjectByClass(ao, dropped);
  nQVTNR100::deleteObjectByClass(timing, dropped);
  nQVTNR100::deleteObjectByClass(ai, dropped);
}
