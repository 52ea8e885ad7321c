// The child-accessory mapper, created by name in the started library, over accessories and
// connections of the configuration store: the records it puts on a board channel's chain, their
// order, the connector check and the connection's children.
#include "framework/hwcf/accessoryConnections.h"
#include "framework/pal/memory.h"
#include "framework/store/prdAccessorySetup.h"
#include "qvtnru/accessories/tChildAccessoriesPhysicalChannelMapper.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFailingAllocation.h"
#include "tests/qvtnru/accessories/kcmStoreFixture.h"

using namespace nKCMTest;
using Chain = std::vector<std::string>;

namespace {
constexpr const char* kMapper = "nQVTNX100::tChildAccessoriesPhysicalChannelMapper";
constexpr u32 kHPB68 = 0x044A;
constexpr u32 kBNC5420 = 0x04E7;
constexpr u32 kPCI7432T = 0x18B0;
constexpr u32 kBenchPod7525 = 0x70FA;
// The mapper treats children of the passive kind differently from others. kOther just has to
// differ from that kind, so that the children using it take the other path.
const nQVORB100::tGUID kPassive = nQVMHWCF100::kKindConnectionPassiveChild;
const nQVORB100::tGUID kOther{0x0C0FFEE0, 1, 1, {1}};

// The index goes into the first word, so each accessory and its connection get distinct GUIDs and
// several can be in the store at once.
tGUID accessoryGUID(u32 n) { return tGUID{0xACC00000 + n, 5, 5, {5}}; }
tGUID connectionGUID(u32 n) { return tGUID{0xC0200000 + n, 6, 6, {6}}; }

// board() and attach() fill the store, map() runs a new mapper on one channel, and chain() turns
// the resulting records into text. Each record reads as device label, channel and expert class, so
// a test can compare a whole chain, order included, with a list of strings.
class ChildAccessoriesMapper : public KCMStore {
 protected:
  void board(u32 product) {
    nPRD::IprdObjectEZPtr object;
    ASSERT_EQ(store_->getObjectByGUID(kBoard, object.out()), nPRD::kS_OK);
    ASSERT_EQ(object->setU32Property(nQVMHWCF100::kPropertyProductNumber, product), nPRD::kS_OK);
  }
  // Accessory `n` of `product` cabled to the board on `connector`, with its connection's children.
  void attach(u32 n, u32 product, const std::vector<nPRD::tConnectionChildSetup>& children = {{kPassive, 0}},
              u32 connector = 0) {
    ASSERT_EQ(nPRD::addAccessory(*store_.get(), accessoryGUID(n), product), nPRD::kS_OK);
    ASSERT_EQ(nPRD::addAccessoryConnection(*store_.get(), connectionGUID(n), accessoryGUID(n), kBoard, connector, children),
              nPRD::kS_OK);
    // The labels stand for the GUIDs in the text of a chain: accessory 1 appears as acc1 and its
    // connection as conn1.
    labels_[accessoryGUID(n)] = "acc" + std::to_string(n);
    labels_[connectionGUID(n)] = "conn" + std::to_string(n);
  }
  Chain map(const char16_t* channel, tStatus2& status) {
    auto* mapper = nQVTNR100::createByName<nQVMHWCF100::iParentPhysicalChannelMapper>(kMapper, status);
    EXPECT_NE(mapper, nullptr) << status.getCode();
    nQVMHWCF100::tMappedPhysicalChannelList out;
    nQVMHWCF100::tMappedPhysicalChannel child;
    // The child record is the board's own channel, which the mapper starts from. It names no
    // expert, so it appears in the expected chains without a class name.
    child.device = kBoard;
    child.channels.push_back(nQVPAL100::tWString(channel));
    if (mapper) mapper->map(*config_, child, out, status);
    // The mapper is deleted under a separate status, since the one passed in may hold the very
    // error the test wants to look at.
    tStatus2 own;
    nQVTNR100::deleteObjectByClass(mapper, own);
    return chain(out);
  }
};

const std::string kConnection = " nQVTNX100::tConnectionExpert";
const std::string kAccessoryExpert = " nQVTNX100::tAccessoriesDeviceExpert";
}  // namespace

TEST_F(ChildAccessoriesMapper, PutsTheAccessoriesExpertsOnTheBoardsRecord) {
  struct tAccessory {
    u32 product;
    std::vector<nPRD::tConnectionChildSetup> children;
  };
  // The connection expert's record comes directly after the board's, even if its accessory is not
  // the first: with BNC-5420 as 0 and HPB-68 as 1, acc1 stands before conn0 and conn1. A second
  // accessory with connection information adds nothing. Passive children do not prevent the
  // accessory expert. Among other children, values 0 then 1 leave it out and 7 then 0 put it in.
  // AI1 is found despite its case and keeps its spelling.
  struct tCase {
    const char* what;
    u32 board;
    std::vector<tAccessory> accessories;
    const char16_t* channel;
    Chain expected;
  } cases[] = {
      {"a counter channel", kPCI7432T, {{kHPB68, {{kPassive, 0}}}}, u"ctr0", {"dev ctr0"}},
      {"no accessory", kPCI7432T, {}, u"ai3", {"dev ai3"}},
      {"HPB-68 with passive children",
       kPCI7432T,
       {{kHPB68, {{kPassive, 0}, {kPassive, 0}}}},
       u"ai3",
       {"dev ai3", "acc0 ai3" + kConnection, "conn0 ai3" + kAccessoryExpert}},
      {"HPB-68 without children", kPCI7432T, {{kHPB68, {}}}, u"ai0",
       {"dev ai0", "acc0 ai0" + kConnection, "conn0 ai0" + kAccessoryExpert}},
      {"BNC-5420, then HPB-68",
       kPCI7432T,
       {{kBNC5420, {{kPassive, 0}}}, {kHPB68, {{kPassive, 0}}}},
       u"ai1",
       {"dev ai1", "acc1 ai1" + kConnection, "conn0 ai1" + kAccessoryExpert, "conn1 ai1" + kAccessoryExpert}},
      {"two accessories with connection information: the first only",
       kPCI7432T,
       {{kHPB68, {{kPassive, 0}}}, {kHPB68, {{kPassive, 0}}}},
       u"ai1",
       {"dev ai1", "acc0 ai1" + kConnection, "conn0 ai1" + kAccessoryExpert}},
      {"a child of another kind says no expert",
       kPCI7432T,
       {{kHPB68, {{kPassive, 1}, {kOther, 0}, {kOther, 1}}}},
       u"ai1",
       {"dev ai1", "acc0 ai1" + kConnection}},
      {"a child of another kind says expert", kPCI7432T, {{kHPB68, {{kOther, 7}, {kOther, 0}}}}, u"AI1",
       {"dev AI1", "acc0 AI1" + kConnection, "conn0 AI1" + kAccessoryExpert}},
      {"a bench pod is its own accessory", kBenchPod7525, {}, u"ai2", {"dev ai2", "dev ai2" + kConnection}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    board(c.board);
    // The position in the row becomes the index of the GUIDs and labels, so the order of a row's
    // accessories decides which of them is acc0.
    for (u32 i = 0; i < c.accessories.size(); ++i) attach(i, c.accessories[i].product, c.accessories[i].children);
    tStatus2 status;
    EXPECT_EQ(map(c.channel, status), c.expected);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(ChildAccessoriesMapper, AChannelThePinTableLacksIsNotOnAConnector) {
  board(kPCI7432T);
  attach(0, kHPB68);
  tStatus2 status;
  // The board's record stays in the list although the lookup fails, so an error does not mean an
  // empty result. The status names the channel in its description.
  EXPECT_EQ(map(u"ai99", status), Chain{"dev ai99"});
  EXPECT_EQ(status.getCode(), -200170);
  EXPECT_EQ(status.getLine(), 185);
  EXPECT_EQ(std::string(status.getFile()), "source/qvmfxx/Accessories/tChildAccessoriesPhysicalChannelMapper");
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), (std::vector<std::string>{"30=str ai99"}));
}

TEST_F(ChildAccessoriesMapper, TheConnectorNameIsMatchedExactly) {
  // The check is called directly, so the board's product number does not matter; the connection's
  // connector number, 2 here, is what each name is compared with. An empty name fits any
  // connector. Otherwise the text must be equal in full: a different case, a longer Connector 20
  // or a missing number all fail.
  attach(0, kHPB68, {}, 2);
  nPRD::IprdStorage* store = store_.get();
  struct tCase {
    const char16_t* name;
    bool on;
  } cases[] = {{u"", true}, {u"Connector 2", true}, {u"connector 2", false}, {u"Connector 20", false}, {u"Connector ", false}};
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(nQVTNX100::tChildAccessoriesPhysicalChannelMapper::isOnConnector(nQVPAL100::tWString(c.name),
                                                                               connectionGUID(0), store, status),
              c.on)
        << nQVTest::narrow(nQVPAL100::tWString(c.name));
    EXPECT_EQ(status.getCode(), 0);
  }
  tStatus2 status;
  // Without a store the connector number cannot be read. The answer is then false, and the status
  // has to be looked at to tell this from a connector that does not match.
  EXPECT_FALSE(nQVTNX100::tChildAccessoriesPhysicalChannelMapper::isOnConnector(nQVPAL100::tWString(u"Connector 2"),
                                                                                connectionGUID(0), nullptr, status));
  EXPECT_EQ(status.getCode(), -50004);
}

namespace {
// A connection whose child list grows between the count and the listing.
class tGrowingConnection final : public nPRD::IprdObject {
 public:
  // The child is borrowed and must outlive this object. Apart from the listing and the reference
  // counts, the methods answer with fixed codes, because the test needs no more of a connection
  // than its children.
  explicit tGrowingConnection(nPRD::IprdObject* child) : child_(child) {}
  u32 addRef() override { return ++references; }
  u32 release() override { return --references; }
  nPRD::HRESULT getObjectGUID(tGUID*) override { return nPRD::kS_OK; }
  nPRD::HRESULT getAssociatedObject(nPRD::IprdObject**) override { return nPRD::kE_NOTFOUND; }
  nPRD::HRESULT queryKind(u32, const tGUID&, u32*) override { return nPRD::kE_NOTFOUND; }
  nPRD::HRESULT getU32Property(u32, u32*) override { return nPRD::kE_NOTFOUND; }
  nPRD::HRESULT getRelatedObject(u32, nPRD::IprdObject**) override { return nPRD::kE_NOTFOUND; }
  // A call with capacity 0 asks for the count and is told 2. The next call, with capacity 2, fills
  // both places but reports 5. Code that trusted the second count would read three entries past
  // its array. Each entry gets a reference of its own, which the receiver has to release.
  nPRD::HRESULT listRelatedObjects(u32, u32 capacity, nPRD::IprdObject** array, u32* count) override {
    for (u32 i = 0; i < capacity; ++i) {
      child_->addRef();
      array[i] = child_;
    }
    *count = capacity ? capacity + 3 : 2;
    return nPRD::kS_OK;
  }
  nPRD::HRESULT setU32Property(u32, u32) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getTextProperty(u32, u32, char16_t*, u32*) override { return nPRD::kE_NOTFOUND; }
  nPRD::HRESULT setTextProperty(u32, const char16_t*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT addRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getStorage(nPRD::IprdStorage**) override { return nPRD::kE_NOTFOUND; }
  u32 references = 1;

 private:
  nPRD::IprdObject* child_;
};
}  // namespace

TEST_F(ChildAccessoriesMapper, TheChildrenAreWalkedWithinTheArrayTheirCountGave) {
  attach(0, kHPB68, {{kPassive, 0}});
  nPRD::IprdObjectEZPtr connection;
  ASSERT_EQ(store_->getObjectByGUID(connectionGUID(0), connection.out()), nPRD::kS_OK);
  nQVPAL100::tVector<nPRD::IprdObjectEZPtr> first;
  tStatus2 status;
  // A real child is fetched from the store first, so that the growing connection has a valid
  // object to hand out. The vector first keeps it alive until the inner block has released its
  // copies.
  nQVTNX100::tChildAccessoriesPhysicalChannelMapper::getChildObjects(connection.get(), first, status);
  ASSERT_EQ(first.size(), 1u);
  {
    tGrowingConnection growing(first[0].get());
    nQVPAL100::tVector<nPRD::IprdObjectEZPtr> children;
    nQVTNX100::tChildAccessoriesPhysicalChannelMapper::getChildObjects(&growing, children, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(children.size(), 2u) << "the two the array could hold, not the five answered";
  }
  nQVPAL100::tVector<nPRD::IprdObjectEZPtr> none;
  nQVTNX100::tChildAccessoriesPhysicalChannelMapper::getChildObjects(nullptr, none, status);
  EXPECT_EQ(status.getCode(), -50004);
}

// Each allocation of mapping failing in turn, for chains that insert the connection's record ahead
// of accessory experts: the whole chain with status 0, or -50352; no record loses its channel or
// class, and (under the leak checker) no store object is kept.
TEST_F(ChildAccessoriesMapper, AFailedAllocationGivesTheWholeChainOrReportsIt) {
  board(kPCI7432T);
  attach(0, kBNC5420, {{kPassive, 0}});
  attach(1, kHPB68, {{kPassive, 0}});
  // This accessory order makes the mapper insert acc1 ahead of a record already in the list, so an
  // allocation can fail while existing records are being moved.
  const Chain expected = {"dev ai1", "acc1 ai1" + kConnection, "conn0 ai1" + kAccessoryExpert,
                          "conn1 ai1" + kAccessoryExpert};
  tStatus2 created;
  auto* mapper = nQVTNR100::createByName<nQVMHWCF100::iParentPhysicalChannelMapper>(kMapper, created);
  ASSERT_NE(mapper, nullptr) << created.getCode();
  nQVMHWCF100::tMappedPhysicalChannel child;
  child.device = kBoard;
  child.channels.push_back(nQVPAL100::tWString(u"ai1"));
  bool hit = true;
  // Round n fails the nth allocation, and the loop ends with the first round in which that
  // allocation is never reached. The mapper is created once beforehand, so its own creation is not
  // part of the count.
  for (u64 n = 1; hit; ++n) {
    SCOPED_TRACE(n);
    nQVMHWCF100::tMappedPhysicalChannelList out;
    tStatus2 status;
    nTestSupport::tFailingAllocation failing(n);
    mapper->map(*config_, child, out, status);
    // The injection is ended before the results are checked, because building the text of the
    // chain allocates too.
    hit = failing.end();
    // A failed allocation need not end in an error, but then the chain has to be complete. What
    // must not happen is a shortened or damaged chain with a status of 0.
    if (status.isFatal()) {
      EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    } else {
      EXPECT_EQ(chain(out), expected);
    }
    // One failing round is enough to find the cause; going on would repeat the same failure for
    // each later allocation.
    if (HasFailure()) break;
  }
  tStatus2 own;
  nQVTNR100::deleteObjectByClass(mapper, own);
}
