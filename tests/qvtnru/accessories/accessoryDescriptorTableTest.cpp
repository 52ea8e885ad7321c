// The accessory table and its two look-ups, on catalogue boards and on board records of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvtnru/accessories/kAccessoryDescriptorTable.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

using namespace nQVTNX100;
using nQVMDBG100::tStatus2;

namespace {
const nQVTNR100::tBoardDescriptor* catalogueBoard(const std::string& model) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable)
    if (model == board->modelName) return board;
  ADD_FAILURE() << "no board " << model;
  return nullptr;
}

// A board record of our own with only the channel-list fields the look-up reads.
struct tFixtureBoard {
  tFixtureBoard(u32 connectorKind, u32 byModel = 0, const char* model = "") {
    channels.connectorKind = connectorKind;
    channels.accessoryByModel = byModel;
    channels.accessoryModel = model;
    board.channels = &channels;
  }
  nQVTNR100::tBoardChannelList channels{};
  nQVTNR100::tBoardDescriptor board{};
};

i32 rowOf(const tAccessoryDescriptor* d) { return d ? static_cast<i32>(d - kAccessoryDescriptorTable) : -1; }

i32 find(u32 productID, const nQVTNR100::tBoardDescriptor* board) {
  tStatus2 status;
  const i32 row = rowOf(findAccessoryDescriptor(productID, board, status));
  EXPECT_EQ(status.getCode(), 0);
  return row;
}

std::u16string text(const char16_t* s) { return s ? std::u16string(s) : u"(null)"; }

std::u16string entryText(const tAccessoryChannelARIEntry* e) {
  if (!e) return u"none";
  return text(e->channel()) + u" " + text(e->channelARIClass()) + u" " + text(e->sensorARIClass());
}
}  // namespace

TEST(AccessoryDescriptorTable, RowsAsTheTableGivesThem) {
  // Spot checks of row contents; the look-ups below fix the order.
  const tAccessoryDescriptor& kcm = kAccessoryDescriptorTable[13];
  EXPECT_EQ(kcm.productID, 0x71C8u);
  EXPECT_EQ(text(kcm.model()), u"KCM-68");
  EXPECT_EQ(kcm.connectorKind, 1u);
  EXPECT_EQ(kcm.pinCount, 68u);
  EXPECT_EQ(kcm.hasAccessoryExpert, 1u);
  EXPECT_EQ(kcm.channelOffset, 7u);
  ASSERT_EQ(kcm.groundPinMapCount, 65u);
  const std::vector<i32> map7(kcm.groundPinMap(), kcm.groundPinMap() + kcm.groundPinMapCount);
  EXPECT_EQ(std::vector<i32>(map7.begin(), map7.begin() + 17),
            (std::vector<i32>{24, 27, 29, 32, 67, 64, 59, 56, 24, 27, 29, 32, 67, 64, 59, 56, 1}));
  EXPECT_EQ(map7.back(), 1);
  const tAccessoryDescriptor& tk = kAccessoryDescriptorTable[27];
  EXPECT_EQ(std::vector<i32>(tk.groundPinMap(), tk.groundPinMap() + tk.groundPinMapCount),
            (std::vector<i32>{59, 67, 32, 29, 27, 24, 56, 56, 64, 59, 64, 67, 32, 29, 27, 24}));
  const tAccessoryDescriptor& bnc = kAccessoryDescriptorTable[20];
  EXPECT_EQ(bnc.groundPinMap(), nullptr);
  EXPECT_EQ(bnc.groundPinMapCount, 0u);
  EXPECT_EQ(bnc.hasConnectionInfo, 0u);
  EXPECT_EQ(bnc.channelARIs(), nullptr);
  // Exactly the rows with an accessory expert carry initializers; the 37-pin kinds 2 and 3 only
  // on the rows of the 37-pin accessories.
  u32 withExpert = 0;
  for (const tAccessoryDescriptor& row : kAccessoryDescriptorTable) {
    EXPECT_EQ(row.hasAccessoryExpert == 1, row.channelARIs() != nullptr);
    EXPECT_EQ(row.connectorKind >= 2, row.pinCount == 37);
    withExpert += row.hasAccessoryExpert;
  }
  EXPECT_EQ(withExpert, 8u);  // rows 10 to 14, 30, 33 and 36
}

TEST(AccessoryDescriptorTable, FindsTheFirstRowForTheBoardsConnector) {
  const tFixtureBoard kind0(0), kind1(1);
  nQVTNR100::tBoardDescriptor noList{};
  struct tCase {
    u32 productID;
    const nQVTNR100::tBoardDescriptor* board;
    i32 row;
  };
  const tCase cases[] = {
      {0x044A, &kind1.board, 11}, {0x044A, &kind0.board, 10}, {0x044A, nullptr, 10},
      {0x044A, &noList, 10},  // a board without a channel list matches any kind
      {0x7185, nullptr, 8},       {0x7185, &kind0.board, -1},  // kinds 2 and 3 only
      {0x71FF, nullptr, 0},       {0x0000, &kind1.board, 15}, {0x0000, nullptr, 15},
      {0x0000, &kind0.board, -1}, {0x71C8, &kind0.board, 12}, {0x76B4, &kind0.board, 36},
      {0x1234, &kind0.board, -1}, {0x1234, nullptr, -1},
  };
  for (const tCase& c : cases) EXPECT_EQ(find(c.productID, c.board), c.row) << std::hex << c.productID;
  EXPECT_EQ(kAccessoryDescriptorTable[11].groundPinMapCount, 65u);

  tStatus2 failed;
  failed.setCode(-50004);
  EXPECT_EQ(findAccessoryDescriptor(0x044A, nullptr, failed), nullptr);
  EXPECT_EQ(failed.getCode(), -50004);
}

TEST(AccessoryDescriptorTable, BoardsThatAreTheirOwnAccessoryGoByModel) {
  // Fixture records: the model compared without regard to case, the connector kind too.
  const tFixtureBoard pod(0, 1, "BenchPod-7525"), shouting(0, 1, "BENCHPOD-7525"), bnc(0, 1, "BenchPod-7525 (BNC)"),
      otherKind(1, 1, "BenchPod-7525"), notByModel(0, 0, "BenchPod-7525");
  EXPECT_EQ(find(0x1234, &pod.board), 34);
  EXPECT_EQ(find(0x1234, &shouting.board), 34);
  EXPECT_EQ(find(0x1234, &bnc.board), -1);
  EXPECT_EQ(find(0x1234, &otherKind.board), -1);
  EXPECT_EQ(find(0x1234, &notByModel.board), -1);

  // The catalogue's BenchPods: 0x70FA and 0x70FB find their rows by product ID, 0x7173 by its model
  // finds nothing; the others by the product ID of an accessory.
  EXPECT_EQ(find(0x70FA, catalogueBoard("BenchPod-7525")), 34);
  EXPECT_EQ(find(0x0493, catalogueBoard("BenchPod-7525")), 30);
  EXPECT_EQ(find(0x7173, catalogueBoard("BenchPod-7525 (BNC)")), -1);
  EXPECT_EQ(find(0x70FB, catalogueBoard("BenchPod-7526")), 35);
  EXPECT_EQ(find(0x044A, catalogueBoard("PCI-7485T")), 11);  // a 100-pin connector
  EXPECT_EQ(find(0x044A, catalogueBoard("PCI-7524")), 10);
  EXPECT_EQ(find(0x1234, catalogueBoard("PCI-7524")), -1);
}

TEST(AccessoryDescriptorTable, ChannelInitializersByChannelName) {
  struct tCase {
    u32 productID;
    const char16_t* channel;
    std::u16string entry;
  };
  const std::u16string kKCMDefault = u" nQVTNX100::tKCM_68AIChanARI ";
  const tCase cases[] = {
      {0x71C8, u"AI23", u"ai23 nQVTNX100::tKCM_68CJCChanARI nQVTNX100::tKCM_68CJCSensorARI"},
      {0x71C8, u"ai7", u"ai7 nQVTNX100::tKCM_68CJCChanARI nQVTNX100::tKCM_68CJCSensorARI"},
      {0x71C8, u"ai3", kKCMDefault},
      {0x71C8, u"ai230", kKCMDefault},
      {0x044A, u"ai16", u"ai16 nQVTNX100::tHPB_68CJCChanARI nQVTNX100::tHPB_68CJCSensorARI"},
      {0x044C, u"ai16", u" nQVTNX100::tHPB_100AIChanARI "},
      {0x04E7, u"ai0", u"ai0 nQVTNX100::tBNC_5420CJCChanARI nQVTNX100::tBNC_5420CJCSensorARI"},
      {0x0454, u"ai0", u"none"},  // a row without a list
      {0x1234, u"ai0", u"none"},
      {0x71C8, u"", u"none"},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(entryText(findAccessoryChannelARIEntry(c.productID, nQVTVXS100::tCaseInsensitiveBasicString(c.channel),
                                                     status)),
              c.entry);
    EXPECT_EQ(status.getCode(), 0);
  }
  // Each list ends with an entry without a channel or initializer.
  const tAccessoryChannelARIEntry* list = kAccessoryDescriptorTable[12].channelARIs();
  EXPECT_EQ(list[3].channel(), nullptr);
  EXPECT_EQ(list[3].channelARIClass(), nullptr);
  tStatus2 failed;
  failed.setCode(-50004);
  EXPECT_EQ(findAccessoryChannelARIEntry(0x71C8, nQVTVXS100::tCaseInsensitiveBasicString(u"ai7"), failed), nullptr);
}
