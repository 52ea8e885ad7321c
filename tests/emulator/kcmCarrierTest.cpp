/*
 * Exercises emulated module carriers from assembly to signal: a carrier is created by product
 * number, takes modules into its slots, and is cabled to a connector of a board. From then on its
 * inputs set board input voltages and its outputs follow the board's DACs. Cabling moves ownership
 * to the board, so the tests keep a raw pointer taken before the move, good only while the board
 * lives. Refusals come back as a false or null result with their text in a shared error string.
 */
#include "emulator/tKCMCarrier.h"

#include <gtest/gtest.h>

#include <set>

#include "emulator/tBoard.h"

using namespace nTarnEmu;

namespace {
std::unique_ptr<tBoard> makeBoard(u32 productID, u32 deviceNumber) {
  std::string error;
  auto board = tBoard::create(tBoardOptions::forProduct(productID, deviceNumber), error);
  EXPECT_NE(board, nullptr) << error;
  return board;
}

// A null guid, the default, leaves the carrier to be given one when it is cabled.
std::unique_ptr<tKCMCarrier> makeCarrier(u32 product, const nQVORB100::tGUID& guid = {}) {
  std::string error;
  auto carrier = tKCMCarrier::create(product, u"SC1", error, guid);
  EXPECT_NE(carrier, nullptr) << error;
  return carrier;
}

constexpr u32 kPCI7432T = 0x18B0;  // 16 inputs
constexpr u32 kPCI7351T = 0x1350;  // 64 inputs
constexpr u32 kKS5645 = 1146, kKS5650 = 28926, kKCM68 = 29129;
}  // namespace

TEST(KCMCarrier, IsCabledToAConnectorOfTheBoard) {
  auto small = makeBoard(kPCI7432T, 41);
  auto large = makeBoard(kPCI7351T, 42);
  EXPECT_EQ(small->connectorCount(), 1u);
  EXPECT_EQ(large->connectorCount(), 2u);

  std::string error;
  auto carrier = makeCarrier(kKS5650);
  tKCMCarrier* kept = carrier.get();
  EXPECT_TRUE(carrier->guid().isNull());
  ASSERT_TRUE(large->cable(1, std::move(carrier), error)) << error;
  // The board holds the very object that was handed over, not a copy, so the kept pointer can be
  // used to inspect it.
  EXPECT_EQ(large->attachment(1), kept);
  EXPECT_EQ(large->attachment(0), nullptr);
  EXPECT_EQ(kept->board(), large.get());
  EXPECT_EQ(kept->connector(), 1u);
  // Cabled, it takes a GUID of the board's and the connector's, apart from the board's own.
  EXPECT_FALSE(kept->guid().isNull());
  EXPECT_NE(kept->guid(), large->deviceGUID());

  EXPECT_FALSE(large->cable(1, makeCarrier(kKCM68), error));
  EXPECT_EQ(error, "connector 1 is taken");
  // Without the clear, the text of the last refusal could stand in for a message that was never
  // written.
  error.clear();
  EXPECT_FALSE(small->cable(1, makeCarrier(kKCM68), error));
  EXPECT_EQ(error, "a PCI-7432T has no connector 1");
  // A carrier on each connector of its own, and one given a GUID keeps it.
  const nQVORB100::tGUID given{0x12345678, 1, 2, {3}};
  auto second = makeCarrier(kKS5645, given);
  const tKCMCarrier* secondKept = second.get();
  error.clear();
  ASSERT_TRUE(large->cable(0, std::move(second), error)) << error;
  EXPECT_EQ(secondKept->guid(), given);
  EXPECT_NE(secondKept->guid(), kept->guid());
  EXPECT_EQ(tKCMCarrier::create(1147, u"SC1", error), nullptr);
  EXPECT_EQ(error, "no emulated carrier has the product number 1147");
}

TEST(KCMCarrier, SlotsTakeModulesByKind) {
  // One insertion into a fresh carrier. The refusal is compared word for word, so a change to a
  // message in the emulator has to be made here too.
  struct tCase {
    u32 carrier;
    u32 slot;
    u32 type;
    bool stacked;
    const char* refusal;  // null: taken
  };
  // The lower module of a stacked one, where a case needs it: an AI41 in slot 3 of the KS-5645.
  const tCase cases[] = {
      {kKS5645, 0, 1202, false, nullptr},     // thermocouple in the lower bank
      {kKS5645, 7, 1254, false, "slot 7 of the KS-5645 does not take digital output modules"},
      {kKS5645, 12, 1254, false, nullptr},    // digital in the upper bank
      {kKS5645, 11, 1208, true, nullptr},     // an LP4X stacked over slot 3
      {kKS5645, 10, 1208, true, "a stacked module in slot 10 of the KS-5645 needs an analog-input module below it, in slot 2"},
      {kKS5645, 13, 1206, true, "only an analog-input module in the upper bank of a KS-5645 stacks"},
      {kKS5645, 4, 1243, true, "only an analog-input module in the upper bank of a KS-5645 stacks"},
      {kKS5645, 16, 1270, false, nullptr},    // AO50
      {kKS5645, 17, 1198, false, nullptr},    // an AIFT41 in an output slot
      {kKS5645, 17, 1242, false, "slot 17 of the KS-5645 does not take AI41 modules"},
      {kKS5645, 18, 29294, false, nullptr},   // counter
      {kKS5645, 19, 1198, false, nullptr},
      {kKS5645, 16, 29294, false, "slot 16 of the KS-5645 does not take counter modules"},
      {kKS5645, 20, 1242, false, "a KS-5645 has no slot 20"},
      {kKS5645, 3, 1242, false, "slot 3 of the KS-5645 holds a module"},
      {kKS5645, 4, 1211, false, "no emulated module has the type 1211"},
      {kKS5650, 7, 1249, false, nullptr},
      {kKS5650, 8, 1215, false, nullptr},     // CO60
      {kKS5650, 9, 1198, false, nullptr},
      {kKS5650, 8, 1206, false, "slot 8 of the KS-5650 does not take digital input modules"},
      {kKS5650, 12, 1208, true, "a KS-5650 has no slot 12"},
      {kKS5650, 9, 29294, false, "slot 9 of the KS-5650 does not take counter modules"},
      {kKCM68, 2, 1206, false, nullptr},
      {kKCM68, 3, 1245, false, nullptr},
      {kKCM68, 1, 1270, false, "slot 1 of the KCM-68 does not take AO50 modules"},
      {kKCM68, 4, 1245, false, "a KCM-68 has no slot 4"},
  };
  // A new carrier for each row keeps an earlier module from filling a slot that a later row needs.
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.carrier) + " slot " + std::to_string(c.slot) + " type " + std::to_string(c.type));
    auto carrier = makeCarrier(c.carrier);
    std::string error;
    // This module decides several rows. A stacked module sits eight slots above its partner, so
    // slot 11 finds the AI41 in slot 3 and is taken, while slot 10 looks to the empty slot 2 and
    // is refused. It also makes the row for slot 3 fail as occupied.
    if (c.carrier == kKS5645) {
      ASSERT_TRUE(carrier->insert(3, 1242, error));
    }
    const bool taken = carrier->insert(c.slot, c.type, error, c.stacked);
    EXPECT_EQ(taken, c.refusal == nullptr);
    // A successful insertion must leave the error empty, the one into slot 3 included.
    EXPECT_EQ(error, c.refusal ? c.refusal : "");
    const tKCMModule* module = carrier->module(c.slot);
    if (!taken) {
      // The refused row for slot 3 still finds the AI41 put there beforehand. In the other refused
      // rows the slot is empty or does not exist, and both must read as null.
      if (c.slot != 3) {
        EXPECT_EQ(module, nullptr);
      }
      continue;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->id(), c.type);
    // Stacking shows in the capabilities: 2 for a stacked module, 0 for one that sits directly in
    // its slot.
    EXPECT_EQ(module->capabilities(), c.stacked ? 2u : 0u);
  }
}

TEST(KCMCarrier, ModulesHaveGUIDsOfTheirOwn) {
  auto board = makeBoard(kPCI7351T, 43);
  auto carrier = makeCarrier(kKS5645);
  tKCMCarrier* kept = carrier.get();
  std::string error;
  ASSERT_TRUE(board->cable(0, std::move(carrier), error));
  auto other = makeCarrier(kKS5645);
  tKCMCarrier* otherKept = other.get();
  ASSERT_TRUE(board->cable(1, std::move(other), error));
  // The set starts with the GUIDs of the board and both carriers, and an insertion reports false
  // for one already seen. The two carriers share a product and a board, so only the connector can
  // tell their slots apart. No module is inserted: a slot has its GUID even when empty.
  std::set<nQVORB100::tGUID> seen{board->deviceGUID(), kept->guid(), otherKept->guid()};
  for (u32 slot = 0; slot < 20; ++slot) {
    EXPECT_TRUE(seen.insert(kept->moduleGUID(slot)).second) << slot;
    EXPECT_TRUE(seen.insert(otherKept->moduleGUID(slot)).second) << slot;
  }
}

TEST(KCMModuleTypes, DescribeEachModulesChannels) {
  const tKCMModuleType* tc = findKCMModuleType(1203);
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->channelCount, 2u);
  // Wrapped in a string so that the characters are compared and not two pointers.
  EXPECT_EQ(std::u16string(tc->channels[1].name), u"cjtemp");
  const tKCMModuleType* counter = findKCMModuleType(29294);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->channelCount, 1u);
  EXPECT_EQ(std::u16string(counter->channels[0].name), u"ctr0");
  EXPECT_EQ(kcmUsageTypes(counter->slotKind()).size(), 8u);
  EXPECT_EQ(findKCMModuleType(1211), nullptr);
  // The largest u32 checks that an unknown type is looked up and not used as an index.
  EXPECT_EQ(findKCMModuleType(0xFFFFFFFF), nullptr);
}

namespace {
// The board's register window, mapped for a test.
struct tRegisters {
  // The board is held by reference and must outlive this object, whose destructor unmaps through
  // it.
  explicit tRegisters(tBoard& b) : board(b) {
    i32 code = 0;
    mapping = board.bus().map(0, 0, 0, 0, &code);
    EXPECT_NE(mapping, nullptr);
  }
  ~tRegisters() { board.bus().unmap(&mapping, nullptr); }
  tBoard& board;
  nQVPAL100::tBusMapping* mapping;
};
}  // namespace

TEST(KCMCarrier, InputModulesPutTheirGainTimesTheSignalOnTheBoardInputBehindThem) {
  auto board = makeBoard(kPCI7351T, 51);
  tBoard* b = board.get();
  std::string error;
  auto carrier = makeCarrier(kKS5645);
  tKCMCarrier* c = carrier.get();
  ASSERT_TRUE(c->insert(0, 1202, error)) << error;  // TC4X
  ASSERT_TRUE(c->insert(2, 1196, error)) << error;  // A50
  ASSERT_TRUE(c->insert(3, 1242, error)) << error;  // AI41
  ASSERT_TRUE(c->insert(11, 1210, error, true)) << error;  // LP4X on the AI41
  ASSERT_TRUE(c->insert(4, 1248, error)) << error;  // AI47
  ASSERT_TRUE(c->insert(5, 1242, error)) << error;  // AI41
  ASSERT_TRUE(b->cable(1, std::move(carrier), error)) << error;

  struct tCase {
    u32 slot, channel;
    f64 signal;
    u32 boardInput;
    f64 volts;
  };
  // On connector 1 the expected board input is 16 + slot + 8 * channel: slot 2, channel 1 gives
  // 26. Volts over signal shows each gain: 100 and 1 for the two TC4X channels, 0.1 for the A50,
  // 0.2 for the AI41 and 200 for the AI47.
  for (const tCase& t : {tCase{0, 0, 0.005, 16, 0.5}, tCase{0, 1, 0.25, 24, 0.25}, tCase{2, 1, -50, 26, -5},
                         tCase{5, 0, 30, 21, 6}, tCase{4, 0, 0.04, 20, 8}}) {
    SCOPED_TRACE(testing::Message() << "slot " << t.slot << " channel " << t.channel);
    ASSERT_TRUE(c->setInputSignal(t.slot, t.channel, t.signal, error)) << error;
    EXPECT_EQ(c->boardInput(t.slot, t.channel), t.boardInput);
    EXPECT_NEAR(b->inputVoltage(t.boardInput), t.volts, 1e-12);
  }
  // Through both gains: 10 V into the LP4X, half of it into the AI41, a fifth of that on the board.
  // The AI41's own input is the LP4X's output.
  ASSERT_TRUE(c->setInputSignal(3, 0, 30, error)) << error;
  EXPECT_EQ(b->inputVoltage(19), 0.0);
  ASSERT_TRUE(c->setInputSignal(11, 0, 10, error)) << error;
  // The stacked module reports the input of the one below it: slot 11 - 8 = 3, and 16 + 3 = 19.
  EXPECT_EQ(c->boardInput(11, 0), 19u);
  EXPECT_NEAR(b->inputVoltage(19), 1.0, 1e-12);

  EXPECT_FALSE(c->setInputSignal(6, 0, 1, error));  // empty slot
  // The slot is filled but the channel is not there: the A50 took channel 1 above and refuses
  // channel 2.
  EXPECT_FALSE(c->setInputSignal(2, 2, 1, error));
}

TEST(KCMCarrier, OutputModulesDriveFromTheBoardsDAC) {
  auto board = makeBoard(kPCI7432T, 52);
  tBoard* b = board.get();
  std::string error;
  auto carrier = makeCarrier(kKS5650);
  tKCMCarrier* c = carrier.get();
  ASSERT_TRUE(c->insert(8, 1215, error)) << error;  // CO60
  ASSERT_TRUE(c->insert(9, 1270, error)) << error;  // AO50
  // The value is taken from a board DAC, so without a cable there is none, which is not the same
  // as an output of zero.
  EXPECT_EQ(c->moduleOutput(8), std::nullopt);      // not cabled yet
  ASSERT_TRUE(b->cable(0, std::move(carrier), error)) << error;
  // Slots 8 and 9 lead to board outputs 0 and 1. Slot 2 has no output behind it.
  EXPECT_EQ(c->boardOutput(8), 0u);
  EXPECT_EQ(c->boardOutput(9), 1u);
  EXPECT_EQ(c->boardOutput(2), std::nullopt);

  // Declared after the board and so destroyed before it, which lets the unmapping reach a live
  // bus.
  tRegisters regs(*b);
  nQVPAL100::busWrite16(regs.mapping->base + tBoard::kDACDataOffset, 0xC000);
  // The data registers of the two outputs lie two bytes apart. Different codes make a mix-up of
  // the outputs show.
  nQVPAL100::busWrite16(regs.mapping->base + tBoard::kDACDataOffset + 2, 0x2000);
  // At 0 V the next check would pass with any divisor, so the voltage must differ from zero first.
  ASSERT_NE(b->aoVoltage(0), 0.0);
  // The CO60 gives the board's volts divided by 500, so 10 V would read 0.02. Values this small
  // need the tight tolerance.
  EXPECT_NEAR(*c->moduleOutput(8), b->aoVoltage(0) / 500.0, 1e-15);
  EXPECT_DOUBLE_EQ(*c->moduleOutput(9), b->aoVoltage(1));
}
