// The module-channel mappers, created by name in the started library, over carriers of the
// configuration store: the chains of each carrier's slot plan, the connector offsets, the stacked
// modules of the KS-5645, the refusals with their lines and items, and the lazily kept mappers.
#include "framework/mrl/deleteThroughClass.h"
#include "qvtnru/accessories/tKCMParentPhysicalChannelMapper.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/accessories/kcmStoreFixture.h"

using namespace nKCMTest;
using Chain = std::vector<std::string>;

namespace {
constexpr const char* kParent = "nQVTNX100::tKCMParentPhysicalChannelMapper";
constexpr const char* kExpert = "nQVTNX100::tKCMDeviceExpert";
constexpr const char* kAOExpert = "nQVTNX100::tKCMAODeviceExpert";
constexpr const char* kFirstStage = "nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert";
// Builds a record in the form chain gives it. Without an expert there is no trailing space, so an
// expected board record also states that no expert is named.
std::string rec(const std::string& device, const std::string& name, const char* expert = nullptr) {
  return device + " " + name + (expert ? std::string(" ") + expert : std::string());
}

class KCMParentMapper : public KCMStore {
 protected:
  // The caller owns the mapper and hands it back to destroy. A failed creation is recorded but
  // does not stop the test, so the result can still be null here.
  template <class T = nQVMHWCF100::iParentPhysicalChannelMapper>
  T* create(const char* name = kParent) {
    tStatus2 status;
    T* mapper = nQVTNR100::createByName<T>(name, status);
    EXPECT_NE(mapper, nullptr) << name << " " << status.getCode();
    return mapper;
  }
  void destroy(nQVORB100::tObject* mapper) {
    tStatus2 status;
    nQVTNR100::deleteObjectByClass(mapper, status);
  }
  // Maps `channel` of the module in `slot` of carrier 0 through `mapper`.
  i32 map(nQVMHWCF100::iParentPhysicalChannelMapper& mapper, u32 slot, const char16_t* channel,
          nQVMHWCF100::tMappedPhysicalChannelList& out, tStatus2& status) {
    nQVMHWCF100::tMappedPhysicalChannel child;
    child.device = moduleGUID(0, slot);
    // A null channel leaves the list of channel names empty, which is how RaisesWhatIsMissing asks
    // without a name.
    if (channel) child.channels.push_back(nQVPAL100::tWString(channel));
    mapper.map(*config_, child, out, status);
    return status.getCode();
  }
  // Uses a new mapper for each call, so no carrier mapper kept from an earlier case can affect the
  // result. The records are turned into text after the mapper is gone, as the list does not belong
  // to it.
  Chain mapByName(u32 slot, const char16_t* channel, tStatus2& status) {
    auto* mapper = create();
    nQVMHWCF100::tMappedPhysicalChannelList out;
    if (mapper) map(*mapper, slot, channel, out, status);
    destroy(mapper);
    return chain(out);
  }
};

struct tChainCase {
  const char* what;
  u32 product, connector;
  std::vector<tModule> modules;
  u32 slot;
  const char16_t* channel;
  Chain expected;
};

TEST_F(KCMParentMapper, MapsEachCarriersSlotPlan) {
  // On a KS-5645 the slot above n is n + 8, and the third module field with bit 1 set (value 2)
  // marks a stacked module. Records run from the board outwards: ai1 in slot 11 above slot 3 gives
  // the board's ai11, then the lower module, then the upper one. A leading underscore asks for the
  // lower stage, and the record drops it: _ai1 becomes ai1. Otherwise the module record keeps the
  // caller's spelling, as AO0 shows.
  const std::vector<tChainCase> cases = {
      {"second channel, connector 0", kKS5650, 0, {{3, 1242}}, 3, u"ai1", {rec("dev", "ai11"), rec("m3", "ai1", kExpert)}},
      {"second channel, connector 1", kKS5650, 1, {{3, 1242}}, 3, u"ai1", {rec("dev", "ai27"), rec("m3", "ai1", kExpert)}},
      {"output at 1, connector 1", kKS5650, 1, {{9, 1270}}, 9, u"ao0", {rec("dev", "ao3"), rec("m9", "ao0", kAOExpert)}},
      {"AIFT41 output: no module record", kKS5650, 0, {{8, 1198}}, 8, u"ao0", {rec("dev", "ao0")}},
      {"digital at 5, connector 1", kKS5645, 1, {{13, 1254}}, 13, u"do0", {rec("dev", "port0/line13")}},
      {"digital in slot 12", kKS5645, 0, {{12, 1254}}, 12, u"do0", {rec("dev", "port0/line4")}},
      {"counter at 1, connector 0", kKS5645, 0, {{19, 29294}}, 19, u"ctr0", {rec("dev", "ctr1")}},
      {"single channel in slot 2", kKS5645, 0, {{2, 1258}}, 2, u"ai0", {rec("dev", "ai2"), rec("m2", "ai0", kExpert)}},
      {"output slot 17", kKS5645, 0, {{17, 1270}}, 17, u"ao0", {rec("dev", "ao1"), rec("m17", "ao0", kAOExpert)}},
      {"output slot 16", kKS5645, 0, {{16, 1270}}, 16, u"AO0", {rec("dev", "ao0"), rec("m16", "AO0", kAOExpert)}},
      {"LP4X above another type", kKS5645, 0, {{3, 1242}, {11, 1208}}, 11, u"ai1",
       {rec("dev", "ai11"), rec("m3", "ai1", kExpert), rec("m11", "ai1", kFirstStage)}},
      {"above an FV41: reversed, no upper record", kKS5645, 0, {{3, 1204}, {11, 1242, 2}}, 11, u"ai0",
       {rec("dev", "ai11"), rec("m3", "ai0", kExpert)}},
      {"lower module under a stacked LP4X", kKS5645, 0, {{3, 1242}, {11, 1210, 2}}, 3, u"ai0",
       {rec("dev", "ai3"), rec("m3", "ai0", kExpert), rec("m11", "ai0", kFirstStage)}},
      {"cjtemp above a module: the lower one's input", kKS5645, 0, {{2, 1242}, {10, 1202}}, 10, u"cjtemp",
       {rec("dev", "ai10"), rec("m2", "ai1", kExpert), rec("m10", "cjtemp", kExpert)}},
      {"AIFT41 below: no lower record", kKS5645, 0, {{1, 1198}, {9, 1242}}, 9, u"ai0",
       {rec("dev", "ai1"), rec("m9", "ai0", kExpert)}},
      {"lower stage of a stacked pair", kKS5645, 0, {{4, 1242}, {12, 1242, 2}}, 4, u"_ai1",
       {rec("dev", "ai12"), rec("m4", "ai1", kExpert)}},
      {"stacked without bit 1 is not stacked", kKS5645, 0, {{4, 1242}, {12, 1242}}, 4, u"ai1",
       {rec("dev", "ai12"), rec("m4", "ai1", kExpert)}},
      {"KS-5650 output slot 9", kKS5650, 0, {{9, 1270}}, 9, u"ao0", {rec("dev", "ao1"), rec("m9", "ao0", kAOExpert)}},
      {"KCM-68 digital in capitals", kKCM68, 0, {{2, 1206}}, 2, u"DI0", {rec("dev", "port0/line2")}},
      {"KCM-68 on connector 1", kKCM68, 1, {{1, 1242}}, 1, u"ai0", {rec("dev", "ai17"), rec("m1", "ai0", kExpert)}},
  };
  for (const tChainCase& c : cases) {
    // Each case needs an empty store, since it sets up carrier 0 again. Tearing down first keeps
    // the calls paired with the SetUp and TearDown that the test framework makes around the whole
    // test.
    TearDown();
    SetUp();
    carrier(0, c.product, c.connector, c.product == kKS5645 ? 20 : c.product == kKS5650 ? 10 : 4, c.modules);
    tStatus2 status;
    EXPECT_EQ(mapByName(c.slot, c.channel, status), c.expected) << c.what;
    EXPECT_EQ(status.getCode(), 0) << c.what;
  }
}

// The line is compared as well as the code because many rules share -200170, and only source and
// line tell which of them refused.
struct tRefusalCase {
  const char* what;
  u32 product, connector;
  std::vector<tModule> modules;
  u32 slot;
  const char16_t* channel;
  i32 code;
  const char* source;  // last part of the source
  i32 line;
};

TEST_F(KCMParentMapper, RefusesWithTheLineOfEachRule) {
  const std::vector<tRefusalCase> cases = {
      {"name not in the plan", kKS5645, 0, {{2, 1242}}, 2, u"ai2", -200170, "tKS5645ParentPhysChanMapper", 331},
      {"counter outside 18-19", kKS5645, 0, {{2, 29294}}, 2, u"ctr0", -200170, "tKS5645ParentPhysChanMapper", 306},
      {"output outside 16-17", kKS5645, 0, {{5, 1270}}, 5, u"ao0", -200170, "tKS5645ParentPhysChanMapper", 279},
      {"digital outside 8-15", kKS5645, 0, {{3, 1254}}, 3, u"do0", -200170, "tKS5645ParentPhysChanMapper", 252},
      {"lower stage unstacked", kKS5645, 0, {{4, 1242}}, 4, u"_ai1", -200170, "tKS5645ParentPhysChanMapper", 217},
      {"lower stage in the upper bank", kKS5645, 0, {{12, 1242}}, 12, u"_ai0", -200170, "tKS5645ParentPhysChanMapper", 217},
      {"input above 15", kKS5645, 0, {{16, 1242}}, 16, u"ai0", -200170, "tKS5645ParentPhysChanMapper", 199},
      {"KS-5650 digital", kKS5650, 0, {{2, 1206}}, 2, u"di0", -200170, "tKS5650ParentPhysChanMapper", 149},
      {"KS-5650 output slot", kKS5650, 0, {{3, 1270}}, 3, u"ao0", -200170, "tKS5650ParentPhysChanMapper", 124},
      {"KS-5650 input slot", kKS5650, 0, {{8, 1242}}, 8, u"ai0", -200170, "tKS5650ParentPhysChanMapper", 98},
      {"KCM-68 slot 4 before the name", kKCM68, 0, {{4, 1242}}, 4, u"nonsense", -200170, "tKCM68ParentPhysChanMapper", 94},
      {"KCM-68 name", kKCM68, 0, {{1, 1242}}, 1, u"ao0", -200170, "tKCM68ParentPhysChanMapper", 133},
      {"output name the type lacks", kKS5650, 0, {{8, 1270}}, 8, u"ao1", -200170, "tKCMDataProvider", 1470},
      {"counter name the type lacks", kKS5645, 0, {{18, 29294}}, 18, u"ctr1", -200170, "tKCMDataProvider", 1470},
      {"digital name the type lacks", kKCM68, 0, {{0, 1254}}, 0, u"di0", -200170, "tKCMDataProvider", 1470},
      {"type outside the table", kKS5650, 0, {{0, 1211}}, 0, u"ai0", -50256, "tKCMDataProvider", 1477},
      {"carrier listed as accessory 0x71C8", 0x71C8, 0, {{0, 1242}}, 0, u"ai0", -213704,
       "tKCMParentPhysicalChannelMapper", 155},
  };
  for (const tRefusalCase& c : cases) {
    TearDown();
    SetUp();
    // The KCM-68 gets five slots here, not four, so that the module in slot 4 is in the store and
    // the refusal comes from the mapper's slot rule.
    carrier(0, c.product, c.connector, c.product == kKS5645 ? 20 : c.product == kKS5650 ? 10 : 5, c.modules);
    tStatus2 status;
    // A refusal must leave no partial chain, not even the board's record.
    EXPECT_EQ(mapByName(c.slot, c.channel, status), Chain{}) << c.what;
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    EXPECT_EQ(std::string(status.getFile()), std::string("source/qvmfxx/kcm/") + c.source) << c.what;
    EXPECT_EQ(status.getLine(), c.line) << c.what;
    // The carrier mappers' lines in the table end at 331, while the data provider's -200170 is at
    // 1470, so 400 separates the two. The items checked below are the module's GUID under key 1
    // and the channel as the caller wrote it under key 30.
    if (c.code == -200170 && c.line < 400) {  // the carrier mappers' own refusals
      char module[40];
      moduleGUID(0, c.slot).toText(module);
      EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
                (Chain{std::string("1=guid ") + module, "30=str " + nQVTest::narrow(nQVPAL100::tWString(c.channel))}))
          << c.what;
    }
  }
}

// Slot 19 is a valid counter slot, and on connector 0 it maps to ctr1, so the connector alone is
// the reason for this refusal. Item 30 therefore names the board's counter, ctr1, and not the ctr0
// that was asked for; item 260 holds the connector number.
TEST_F(KCMParentMapper, CounterOnConnectorOneReportsTheCarrier) {
  carrier(0, kKS5645, 1, 20, {{19, 29294}});
  tStatus2 status;
  EXPECT_EQ(mapByName(19, u"ctr0", status), Chain{});
  EXPECT_EQ(status.getCode(), -200851);
  EXPECT_EQ(std::string(status.getFile()), "source/qvmfxx/kcm/tKCMCarrierParentPhysChanMapper");
  EXPECT_EQ(status.getLine(), 385);
  char module[40], board[40];
  moduleGUID(0, 19).toText(module);
  kBoard.toText(board);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (Chain{"30=str ctr1", std::string("258=guid ") + module, "259=str SC1Mod",
                   std::string("257=guid ") + board, "260=u32 1"}));
}

TEST_F(KCMParentMapper, AppendsAfterRecordsAlreadyThere) {
  carrier(0, kKS5650, 0, 10, {{3, 1242}});
  auto* mapper = create();
  nQVMHWCF100::tMappedPhysicalChannelList out;
  // This record has nothing to do with the carrier, so a mapper that cleared or reordered the list
  // would be seen in the comparison below.
  out.push_back({kBoard, {nQVPAL100::tWString(u"before")}, nQVPAL100::tString("x")});
  tStatus2 status;
  EXPECT_EQ(map(*mapper, 3, u"ai0", out, status), 0);
  EXPECT_EQ(chain(out), (Chain{"dev before x", rec("dev", "ai3"), rec("m3", "ai0", kExpert)}));
  destroy(mapper);
}

TEST_F(KCMParentMapper, KeepsOneMapperPerCarrierModel) {
  carrier(0, kKS5650, 0, 10, {{1, 1242}, {2, 1242}});
  // Created as the concrete class because the test looks at the kept mappers through
  // carrierMapper.
  auto* mapper = create<nQVTNX100::tKCMParentPhysicalChannelMapper>();
  nQVMHWCF100::tMappedPhysicalChannelList out;
  tStatus2 failed;
  failed.setCode(-1);
  // The store counts its look-ups, so an unchanged count proves that the failed call never reached
  // it.
  const u32 before = counting_->lookups;
  map(*mapper, 1, u"ai0", out, failed);
  EXPECT_EQ(counting_->lookups, before);  // an error already there: no store access, nothing created
  EXPECT_EQ(mapper->carrierMapper(1), nullptr);
  tStatus2 status;
  map(*mapper, 1, u"ai0", out, status);
  // Index 1 stands for the KS-5650. The same pointer after a channel of another slot shows that
  // the mapper is kept per model, not per module, and indices 0 and 2 stay null because no carrier
  // of those models was asked about.
  auto* first = mapper->carrierMapper(1);
  EXPECT_NE(first, nullptr);
  map(*mapper, 2, u"ai0", out, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(mapper->carrierMapper(1), first);
  EXPECT_EQ(mapper->carrierMapper(0), nullptr);
  EXPECT_EQ(mapper->carrierMapper(2), nullptr);
  // Two records, board and module, from each of the two successful calls; the call with the failed
  // status added none.
  EXPECT_EQ(out.size(), 4u);
  destroy(mapper);
}

// Left without a store or a channel name, the mappers raise -50004 rather than answer nothing.
TEST_F(KCMParentMapper, RaisesWhatIsMissing) {
  carrier(0, kKS5645, 0, 20, {{2, 1242}});
  tStatus2 status;
  EXPECT_EQ(mapByName(2, nullptr, status), Chain{});
  EXPECT_EQ(status.getCode(), -50004);

  // Creates the carrier mapper directly, without the parent that normally picks it, to reach its
  // own check for a store.
  auto* ks5645 = create("nQVTNX100::tKS5645ParentPhysChanMapper");
  tStatus2 noStore;
  nQVMHWCF100::tMHWConfiguration* bare = nQVMHWCF100::tMHWConfiguration::initialize(nullptr, noStore);
  nQVMHWCF100::tMappedPhysicalChannel child{moduleGUID(0, 2), {nQVPAL100::tWString(u"ai0")}, {}};
  nQVMHWCF100::tMappedPhysicalChannelList out;
  ks5645->map(*bare, child, out, noStore);
  // Checked before finalize is handed the same status.
  EXPECT_EQ(noStore.getCode(), -50004);
  EXPECT_TRUE(out.empty());
  nQVMHWCF100::tMHWConfiguration::finalize(bare, noStore);
  destroy(ks5645);

  // The class the carrier mappers share cannot be created by name: the result is null and the
  // status holds -88306.
  tStatus2 abstract;
  EXPECT_EQ(nQVTNR100::createByName<nQVMHWCF100::iParentPhysicalChannelMapper>(
                "nQVTNX100::tKCMCarrierParentPhysChanMapper", abstract),
            nullptr);
  EXPECT_EQ(abstract.getCode(), -88306);
}
}  // namespace

namespace {
// One mapper per model after channels of all three; destroying the parent destroys them (the leak
// check of the sanitizer builds sees any left).
TEST_F(KCMParentMapper, CreatesAMapperForEachCarrierModel) {
  carrier(0, kKS5645, 0, 20, {{2, 1242}});
  carrier(1, kKS5650, 0, 10, {{2, 1242}});
  carrier(2, kKCM68, 0, 4, {{2, 1242}});
  auto* mapper = create<nQVTNX100::tKCMParentPhysicalChannelMapper>();
  nQVMHWCF100::tMappedPhysicalChannelList out;
  tStatus2 status;
  for (u32 n = 0; n < 3; ++n) {
    // The map helper addresses carrier 0 only, so the child is filled in here with the carrier's
    // number.
    nQVMHWCF100::tMappedPhysicalChannel child{moduleGUID(n, 2), {nQVPAL100::tWString(u"ai0")}, {}};
    // One status serves all three calls. A mapper given a failed status does nothing, so an early
    // error would survive to the check after the loop and also leave the list short.
    mapper->map(*config_, child, out, status);
  }
  EXPECT_EQ(status.getCode(), 0);
  // Three carriers with two records each, the board's and the module's.
  EXPECT_EQ(out.size(), 6u);
  for (u32 model = 0; model < 3; ++model) EXPECT_NE(mapper->carrierMapper(model), nullptr) << model;
  destroy(mapper);
}
}  // namespace
