// The connection and accessory device experts, created by name, over fixture board experts and the
// configuration store: the chains they build, the names they compute, what they forward, and how
// a failed creation leaves nothing behind.
#include "framework/hwcf/accessoryConnections.h"
#include "framework/pal/memory.h"
#include "framework/store/prdAccessorySetup.h"
#include "qvtnru/accessories/tAccessoriesChannelExpert.h"
#include "qvtnru/accessories/tAccessoriesDeviceExpert.h"
#include "qvtnru/accessories/tConnectionChannelExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/qvtnru/accessories/deviceExpertFixtures.h"
#include "tests/qvtnru/accessories/kcmStoreFixture.h"

using namespace nAccessoryExpertTest;
using nKCMTest::kBoard;

namespace {
// Product numbers as the store keeps them: attach() writes a board's number to
// kPropertyProductNumber and passes an accessory's to addAccessory(). The experts' results depend
// on the pair, so a test changes pin, connector or cold-junction channel by choosing other numbers
// here.
constexpr u32 kHPB68 = 0x044A;
constexpr u32 kKCM68 = 0x71C8;
constexpr u32 kPCI7432T = 0x18B0;  // 68-pin connector
constexpr u32 kPCI7351T = 0x1350;  // 100-pin connector
// The two experts start from different store objects: the connection expert is initialized with
// the accessory's object and the accessories expert with the connection's. The tests therefore
// pair kConnectionExpert with kAccessory and kAccessoriesExpert with kConnection, although the
// names suggest the reverse.
const nQVORB100::tGUID kAccessory{0xACC00001, 5, 5, {5}};
const nQVORB100::tGUID kConnection{0xC0200001, 6, 6, {6}};

// Holds at most one expert in expert_, which make() fills and TearDown() deletes. A test that
// needs several cases calls TearDown() and SetUp() itself at the top of each round, so both must
// be repeatable: the first call undoes the SetUp() GoogleTest already ran, and GoogleTest's own
// TearDown() ends the last round.
class AccessoryDeviceExperts : public nKCMTest::KCMStore {
 protected:
  // The expert goes before the store because it may still hold a store object. Deletion gets a
  // fresh status, so an error left over from the test cannot influence it, and expert_ is nulled
  // so that a second call deletes nothing.
  void TearDown() override {
    tStatus2 own;
    nQVTNR100::deleteObjectByClass(expert_ ? static_cast<nQVORB100::tObject*>(expert_) : nullptr, own);
    expert_ = nullptr;
    KCMStore::TearDown();
  }
  // The board of `board` with an accessory of `accessory` on `connector`.
  void attach(u32 board, u32 accessory, u32 connector = 0) {
    // The connection refers to both the accessory and the board, so it is added last. A failing
    // ASSERT returns from this helper only; the calling test runs on with a half-built store.
    nPRD::IprdObjectEZPtr object;
    ASSERT_EQ(store_->getObjectByGUID(kBoard, object.out()), nPRD::kS_OK);
    ASSERT_EQ(object->setU32Property(nQVMHWCF100::kPropertyProductNumber, board), nPRD::kS_OK);
    ASSERT_EQ(nPRD::addAccessory(*store_.get(), kAccessory, accessory), nPRD::kS_OK);
    ASSERT_EQ(nPRD::addAccessoryConnection(*store_.get(), kConnection, kAccessory, kBoard, connector), nPRD::kS_OK);
  }
  // GoogleTest's ASSERT macros need a void function, so a failed lookup is recorded with EXPECT
  // and the pointer is returned as it is.
  nPRD::IprdObjectEZPtr object(const nQVORB100::tGUID& guid) {
    nPRD::IprdObjectEZPtr o;
    EXPECT_EQ(store_->getObjectByGUID(guid, o.out()), nPRD::kS_OK);
    return o;
  }
  // The expert of `name`, initialized with the store object of `device` and delegating to `delegate`.
  nQVMEL200::iDeviceExpert* make(const char* name, const nQVORB100::tGUID& device, tBoardDevice* delegate,
                                 tStatus2& status) {
    // The expert is stored in expert_ before it is initialized, so TearDown() deletes it even if
    // initialization fails. Both calls share the caller's status, which lets a test read an
    // initialization error from it afterwards. The delegate may be null, as in the tests of the
    // cold-junction name.
    expert_ = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(name, status);
    EXPECT_NE(expert_, nullptr) << name;
    if (!expert_) return nullptr;
    expert_->initialize(nullptr, object(device), status);
    expert_->setAccessoryDeviceExpert(delegate, status);
    return expert_;
  }
  nQVMEL200::iDeviceExpert* expert_ = nullptr;
};

constexpr const char* kConnectionExpert = "nQVTNX100::tConnectionExpert";
constexpr const char* kAccessoriesExpert = "nQVTNX100::tAccessoriesDeviceExpert";
}  // namespace

TEST_F(AccessoryDeviceExperts, TheConnectionExpertTranslatesTheBoardsChannelForTheAccessory) {
  struct tCase {
    u32 board;
    std::string pin, reference, connector;
  } cases[] = {{kPCI7432T, "52", "67", ""}, {kPCI7351T, "34", "67", "EXTENDED I/O"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.board);
    TearDown();
    SetUp();
    attach(c.board, kHPB68);
    tBoardDevice board(c.board);
    tStatus2 status;
    nQVMEL200::iDeviceExpert* expert = make(kConnectionExpert, kAccessory, &board, status);
    // The configuration has one entry for the board and one for the accessory. The iterator handed
    // in belongs to the outer expert, and the delegate must receive the board's entry instead,
    // which the address comparison below checks.
    tChannelConfiguration configuration(u"ai0");
    nQVMEL200::iChannelExpert* channel = expert->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status);
    ASSERT_EQ(status.getCode(), 0);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(board.channels.size(), 1u);
    EXPECT_EQ(board.received, &configuration.board) << "the delegate works on the position before";
    // The expert returned is the outer end of the chain: the board's channel expert stays in the
    // delegate's list and has the connection's channel expert as its parent.
    EXPECT_EQ(board.channels[0]->getParentExpert(), channel);
    EXPECT_NE(nQVORB100::castTo<nQVTNX100::tConnectionChannelExpert>(channel), nullptr);
    // The accessory's name is the same on both boards, but the pins follow the board's connector:
    // ai0 is at pin 52 on the 68-pin board and at pin 34 on the 100-pin board, where a connector
    // name is given as well. The reference is 67 on both.
    EXPECT_EQ(text(channel->getAttribute(8650, status)), "HPB-68");
    EXPECT_EQ(text(channel->getAttribute(8654, status)), c.pin);
    EXPECT_EQ(text(channel->getAttribute(8655, status)), c.reference);
    EXPECT_EQ(text(channel->getAttribute(8853, status)), c.connector);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(AccessoryDeviceExperts, TheConnectionExpertForwardsLookupsAndExportAndRemoves) {
  attach(kPCI7432T, kHPB68);
  tBoardDevice board(kPCI7432T);
  tStatus2 status;
  nQVMEL200::iDeviceExpert* expert = make(kConnectionExpert, kAccessory, &board, status);
  // Addresses are compared, so the delegate's own attribute object has to come back and not an
  // equal copy.
  EXPECT_EQ(expert->getAttribute(4, 9, status), &board.attribute);
  EXPECT_EQ(expert->getAttribute(6, status), &board.attribute);
  EXPECT_EQ(board.calls, (std::vector<std::string>{"get 4", "get 6"})) << "the extra argument is not passed on";
  EXPECT_EQ(expert->getInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status), nullptr);
  tWriter writer;
  expert->exportUserDesiredValues(writer, status);
  EXPECT_EQ(writer.values, std::vector<std::string>{"777"});

  tChannelConfiguration configuration(u"ai0");
  expert->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status);
  tStatus2 failed;
  failed.setCode(-1);
  expert->removeChannelExpert(tName(u"Dev1/ai0"), failed);
  EXPECT_EQ(board.channels.size(), 1u) << "an error in the status removes nothing";
  // The channel was created as Dev1/ai0, so finding it under DEV1/AI0 shows that removal ignores
  // letter case. It needs the status without an error, since the call just before removed nothing
  // under -1.
  expert->removeChannelExpert(tName(u"DEV1/AI0"), status);
  EXPECT_TRUE(board.channels.empty());
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AccessoryDeviceExperts, TheConnectionExpertsFailuresLeaveNoChannelBehind) {
  // Each row breaks one precondition and lists the delegate calls expected in order. An empty list
  // means the failure is found before the delegate is asked; a create followed by a remove means
  // it is found afterwards and the delegate's work has to be undone.
  struct tCase {
    const char* what;
    bool delegate, caps;
    i32 failCreation;
    bool storage;
    i32 code;
    std::vector<std::string> calls;
  } cases[] = {
      {"no delegate", false, true, 0, true, -50004, {}},
      {"a delegate without the caps provider", true, false, 0, true, -89000, {}},
      {"the delegate's creation fails", true, true, -7, true, -7, {"create Dev1/ai0"}},
      {"no store object: the delegate's expert goes again", true, true, 0, false, -50004,
       {"create Dev1/ai0", "remove Dev1/ai0"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    attach(kPCI7432T, kHPB68);
    tBoardDevice board(kPCI7432T);
    board.offersCaps = c.caps;
    board.failCreation = c.failCreation;
    tStatus2 status;
    // make() is not used here because it sets a delegate in any case and looks up an existing
    // store object, while these rows must be able to leave out either one.
    expert_ = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(kConnectionExpert, status);
    ASSERT_NE(expert_, nullptr);
    expert_->initialize(nullptr, c.storage ? object(kAccessory) : nPRD::IprdObjectEZPtr(), status);
    if (c.delegate) expert_->setAccessoryDeviceExpert(&board, status);
    tChannelConfiguration configuration(u"ai0");
    EXPECT_EQ(expert_->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status), nullptr);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(board.calls, c.calls);
    EXPECT_TRUE(board.channels.empty());
  }
}

TEST_F(AccessoryDeviceExperts, AnAllocationFailureAnywhereInACreationLeavesNoOrphan) {
  for (const char* name : {kConnectionExpert, kAccessoriesExpert}) {
    bool sawFailure = false;
    bool sawSuccess = false;
    // Round n lets the nth allocation of the creation fail. The rounds end with the first one that
    // succeeds, because n then lies beyond the allocations the creation makes. The limit of 60
    // stops a creation that never succeeds, and sawFailure proves that at least one allocation was
    // really hit.
    for (u64 n = 1; n < 60 && !sawSuccess; ++n) {
      SCOPED_TRACE(std::string(name) + " allocation " + std::to_string(n));
      TearDown();
      SetUp();
      attach(kPCI7432T, kHPB68);
      tBoardDevice board(kPCI7432T);
      tStatus2 status;
      nQVMEL200::iDeviceExpert* expert =
          make(name, name == kConnectionExpert ? kAccessory : kConnection, &board, status);
      ASSERT_EQ(status.getCode(), 0);
      tChannelConfiguration configuration(u"ai0");
      // Failing is armed only after the store, the expert and the configuration exist, so n counts
      // the creation's own allocations. It is switched off with 0 straight afterwards, before the
      // checks allocate anything.
      nQVPAL100::memFailAfter(n);
      nQVMEL200::iChannelExpert* channel = expert->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status);
      nQVPAL100::memFailAfter(0);
      if (channel) {
        sawSuccess = true;
        EXPECT_EQ(status.getCode(), 0);
        EXPECT_EQ(board.channels.size(), 1u);
        continue;
      }
      sawFailure = true;
      EXPECT_TRUE(status.isFatal());
      EXPECT_TRUE(board.channels.empty()) << "the delegate's expert was removed on a status of its own";
    }
    EXPECT_TRUE(sawFailure && sawSuccess) << name;
  }
}

TEST_F(AccessoryDeviceExperts, AFailedAppendIsReportedAgainByALaterRemoval) {
  struct tCase {
    const char* name;
    nQVORB100::tGUID device;
    // The source line carried by the status of the later removal. It differs between the two
    // classes and must be changed together with the code that reports it.
    i32 line;
  } cases[] = {{kConnectionExpert, kAccessory, 189}, {kAccessoriesExpert, kConnection, 260}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    attach(kPCI7432T, kHPB68);
    tBoardDevice board(kPCI7432T);
    tStatus2 status;
    nQVMEL200::iDeviceExpert* expert = make(c.name, c.device, &board, status);
    // A first creation on an expert of its own counts the allocations (the second such count, past
    // what the first use of a class sets up once); the last one grows the list.
    u64 allocations = 0;
    // Counting needs a fresh expert because a list that has already grown may not allocate again,
    // which would shift the last allocation. The expert under test is parked in measured while
    // make() uses expert_, and the fresh one is deleted by hand because the fixture knows only
    // what expert_ holds.
    for (int pass = 0; pass < 2; ++pass) {
      nQVMEL200::iDeviceExpert* measured = expert_;
      expert_ = nullptr;
      make(c.name, c.device, &board, status);
      tChannelConfiguration configuration(u"ai1");
      const u64 before = nQVPAL100::memAllocationCount();
      ASSERT_NE(expert_->createChannelExpert(tName(u"Dev1/ai1"), configuration.itr, status), nullptr);
      allocations = nQVPAL100::memAllocationCount() - before;
      expert_->removeChannelExpert(tName(u"Dev1/ai1"), status);
      tStatus2 own;
      nQVTNR100::deleteObjectByClass(expert_, own);
      expert_ = measured;
    }
    // The failing creation gets a status of its own. The later creation and removal need one
    // without an error, or their result would say nothing about the list.
    tStatus2 failed;
    {
      tChannelConfiguration configuration(u"ai1");
      // Only the last allocation fails: with a count of 12, for example, the first eleven succeed
      // and the twelfth, which grows the list, does not. By then the delegate has already made its
      // expert, so that one must be removed again.
      nQVPAL100::memFailAfter(allocations);
      EXPECT_EQ(expert->createChannelExpert(tName(u"Dev1/ai1"), configuration.itr, failed), nullptr);
      nQVPAL100::memFailAfter(0);
    }
    ASSERT_EQ(failed.getCode(), -50352);
    EXPECT_TRUE(board.channels.empty()) << "the delegate's expert went again";
    // The list remembers its failed append. A new creation still succeeds and returns a channel,
    // and it is the following removal that reports -50352 on a status that was free of errors
    // until then.
    tChannelConfiguration configuration(u"ai0");
    ASSERT_NE(expert->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status), nullptr);
    expert->removeChannelExpert(tName(u"Dev1/ai0"), status);
    EXPECT_EQ(status.getCode(), -50352);
    EXPECT_EQ(status.getLine(), c.line);
  }
}

TEST_F(AccessoryDeviceExperts, TheAccessoryExpertNamesTheColdJunctionChannelOfItsConnector) {
  struct tCase {
    const char* what;
    u32 board, accessory;
    i32 code;
    std::string name;
  } cases[] = {
      {"HPB-68", kPCI7432T, kHPB68, 0, "ai0"},
      {"KCM-68", kPCI7432T, kKCM68, 0, "ai7"},
      {"a board the catalogue lacks", 0x0BAD, kHPB68, -223747, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    attach(c.board, c.accessory);
    tStatus2 status;
    // The name is computed during initialization, so no delegate is needed. On the same board the
    // accessory decides the channel: ai0 for HPB-68 and ai7 for KCM-68. With an unknown board the
    // name stays empty, but the accessory's product number is still available.
    make(kAccessoriesExpert, kConnection, nullptr, status);
    EXPECT_EQ(status.getCode(), c.code);
    auto* expert = nQVORB100::castTo<nQVTNX100::tAccessoriesDeviceExpert>(expert_);
    ASSERT_NE(expert, nullptr);
    EXPECT_EQ(nQVTest::narrow(expert->getCJCChannelName()), c.name);
    EXPECT_EQ(expert->getAccessoryProductID(), c.accessory);
  }
}

TEST_F(AccessoryDeviceExperts, WithoutAConnectionsAccessoryOrStoreNoNameIsComputed) {
  {
    nPRD::IprdObjectEZPtr bare;  // a connection with its connector only; released before the store goes
    ASSERT_EQ(store_->createObject(kConnection, nQVMHWCF100::kKindAccessoryConnection, bare.out()), nPRD::kS_OK);
    ASSERT_EQ(bare->setU32Property(nQVMHWCF100::kPropertyConnectorNumber, 0), nPRD::kS_OK);
  }
  tStatus2 status;
  make(kAccessoriesExpert, kConnection, nullptr, status);
  EXPECT_EQ(status.getCode(), -50401) << "the store answers the missing relation as not found";
  TearDown();
  SetUp();
  tStatus2 none;
  // With an empty pointer in place of the connection the code is -50004, not the -50401 of a
  // connection that lacks its accessory, so callers can tell the two apart. The name is empty but
  // can still be asked for.
  expert_ = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(kAccessoriesExpert, none);
  expert_->initialize(nullptr, nPRD::IprdObjectEZPtr(), none);
  EXPECT_EQ(none.getCode(), -50004);
  EXPECT_EQ(nQVTest::narrow(nQVORB100::castTo<nQVTNX100::tAccessoriesDeviceExpert>(expert_)->getCJCChannelName()), "");
}

TEST(AccessoryConnectorBase, CountsThePinsBeforeTheConnector) {
  const nQVTNR100::tBoardPinEntry entries[] = {
      {0, u"Connector 0", 68}, {1, u"Connector 0", 34}, {2, u"Connector 1", 68}};
  const nQVTNR100::tBoardPinTable table{entries, entries + 3};
  const nQVTNR100::tBoardPinEntry unnamed[] = {{0, u"", 68}, {1, u"Connector 1", 34}};
  const nQVTNR100::tBoardPinTable unnamedTable{unnamed, unnamed + 2};
  // The base is the number of entries ahead of the first one that belongs to the connector.
  // Connector 1 has two entries of Connector 0 before it, giving 2; connector 5 is absent, so all
  // three are passed, giving 3. An entry without a name fits any connector and stops the count at
  // 0. A null table gives 0 and is no error.
  struct tCase {
    const nQVTNR100::tBoardPinTable* table;
    u32 connector, base;
  } cases[] = {{&table, 0, 0}, {&table, 1, 2}, {&table, 5, 3}, {&unnamedTable, 1, 0}, {nullptr, 1, 0}};
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(nQVTNX100::connectorBaseIndex(c.table, c.connector, status), c.base) << c.connector;
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(AccessoryDeviceExperts, TheAccessoryChannelExpertCarriesTheChannelsRoleOnTheAccessory) {
  // Only the sensor differs between the rows: ai16 has a sensor initializer on this accessory and
  // ai3 has none, while both report ai0 as the cold-junction channel.
  struct tCase {
    const char16_t* channel;
    std::string sensor;
  } cases[] = {{u"ai16", "nQVTNX100::tHPB_68CJCSensorARI"}, {u"ai3", ""}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(nQVTest::narrow(nQVPAL100::tWString(c.channel)));
    TearDown();
    SetUp();
    attach(kPCI7432T, kHPB68);
    tBoardDevice board(kPCI7432T);
    tStatus2 status;
    nQVMEL200::iDeviceExpert* expert = make(kAccessoriesExpert, kConnection, &board, status);
    tChannelConfiguration configuration(c.channel);
    const tName name(std::u16string(u"Dev1/") + c.channel);
    nQVMEL200::iChannelExpert* channel = expert->createChannelExpert(name, configuration.itr, status);
    ASSERT_EQ(status.getCode(), 0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(board.received, &configuration.board);
    EXPECT_EQ(board.channels[0]->getParentExpert(), channel);
    EXPECT_EQ(text(channel->getAttribute(6432, status)), "ai0") << "its own, not the board's";
    EXPECT_EQ(text(channel->getAttribute(6436, status)), c.sensor);
    // An attribute the accessory's channel expert does not hold itself is answered by the next
    // expert in the chain, here with the board channel's own object.
    EXPECT_EQ(channel->getAttribute(1, status), &board.channels[0]->other);
    auto* role = channel->getAttribute(6385, status);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->getState(), nQVMEL200::kStateDefault) << "the channel initializer ran";
    // Input through the chain: getInterface answers the input provider only.
    EXPECT_EQ(channel->getInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status),
              static_cast<nQVORB100::tObject*>(channel));
    EXPECT_EQ(channel->getInterface(nQVMEL200::iChannelExpert::staticGetClass(), status), nullptr);
    // The input chain is used after prepare and commit. Commit needs the next expert to offer an
    // input provider, and the expression and flag read afterwards are those of the board's
    // channel.
    expert->prepare(status);
    expert->commit(status);
    ASSERT_EQ(status.getCode(), 0);
    u32 flag = 0;
    auto* provider = nQVORB100::castTo<nQVMSEL200::iInputProviderExpert>(channel);
    EXPECT_EQ(provider->getInputExpression(&flag, status), board.channels[0]->expression);
    EXPECT_EQ(flag, 1u);
    tWriter writer;
    channel->exportUserDesiredValues(writer, status);
    ASSERT_FALSE(writer.values.empty());
    EXPECT_EQ(writer.values.back(), "999") << "the next expert's values last";
    expert->removeChannelExpert(name, status);
    EXPECT_TRUE(board.channels.empty());
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(AccessoryDeviceExperts, CommitWithoutAnInputProviderNamesTheChannel) {
  attach(kPCI7432T, kHPB68);
  tBoardDevice board(kPCI7432T);
  // Creation does not ask for the input provider, so it succeeds without one. The lack shows at
  // commit, whose status carries the full channel name so that the user can tell which channel
  // failed.
  board.offersInput = false;
  tStatus2 status;
  nQVMEL200::iDeviceExpert* expert = make(kAccessoriesExpert, kConnection, &board, status);
  tChannelConfiguration configuration(u"ai3");
  ASSERT_NE(expert->createChannelExpert(tName(u"Dev1/ai3"), configuration.itr, status), nullptr);
  expert->commit(status);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), std::vector<std::string>{"0=str Dev1/ai3"});
}

TEST_F(AccessoryDeviceExperts, TheAccessoryExpertsForwardsNeedADelegate) {
  attach(kPCI7432T, kHPB68);
  tStatus2 status;
  nQVMEL200::iDeviceExpert* expert = make(kAccessoriesExpert, kConnection, nullptr, status);
  tWriter writer;
  // Without a delegate an export writes nothing and is no error, whereas an attribute lookup
  // returns null with -50004. The second half uses a fresh status because that error would
  // otherwise remain in force.
  expert->exportUserDesiredValues(writer, status);
  EXPECT_TRUE(writer.values.empty());
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(expert->getAttribute(4, status), nullptr);
  EXPECT_EQ(status.getCode(), -50004);
  tBoardDevice board(kPCI7432T);
  tStatus2 fresh;
  expert->setAccessoryDeviceExpert(&board, fresh);
  EXPECT_EQ(expert->getAttribute(4, 9, fresh), &board.attribute);
  EXPECT_EQ(board.calls, std::vector<std::string>{"get 4 9"}) << "the extra argument goes along";
  expert->removeChannelExpert(tName(u"Dev1/ai9"), fresh);
  EXPECT_EQ(board.calls.back(), "remove Dev1/ai9") << "a name it never made still reaches the delegate";
  EXPECT_EQ(fresh.getCode(), 0);
}

TEST_F(AccessoryDeviceExperts, AFailedDelegateCreationLeavesNothingToRemove) {
  for (const char* name : {kConnectionExpert, kAccessoriesExpert}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    attach(kPCI7432T, kHPB68);
    tBoardDevice board(kPCI7432T);
    // The delegate's own code must reach the caller unchanged. Since the delegate made nothing, a
    // removal would name a channel that does not exist, so its call list must end with the create.
    board.failCreation = -7;
    tStatus2 status;
    nQVMEL200::iDeviceExpert* expert = make(name, name == kConnectionExpert ? kAccessory : kConnection, &board, status);
    tChannelConfiguration configuration(u"ai0");
    EXPECT_EQ(expert->createChannelExpert(tName(u"Dev1/ai0"), configuration.itr, status), nullptr);
    EXPECT_EQ(status.getCode(), -7);
    EXPECT_EQ(board.calls, std::vector<std::string>{"create Dev1/ai0"}) << "no removal";
  }
}

TEST_F(AccessoryDeviceExperts, OnlyTheConnectionExpertInitializesUnderAnError) {
  attach(kPCI7432T, kKCM68);
  for (const char* name : {kConnectionExpert, kAccessoriesExpert}) {
    SCOPED_TRACE(name);
    tStatus2 failed;
    failed.setCode(-1);
    auto* expert = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(name, failed);
    EXPECT_EQ(expert, nullptr) << "nothing is created under an error";
    tStatus2 status;
    expert = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(name, status);
    ASSERT_NE(expert, nullptr);
    // Both experts get the same connection object under a failed status. The connection expert
    // keeps it all the same, while the accessories expert returns without storing it, and
    // getStorage() shows the difference.
    expert->initialize(nullptr, object(kConnection), failed);
    auto* delegating = nQVORB100::castTo<nQVTNX100::tDelegatingDeviceExpert>(expert);
    ASSERT_NE(delegating, nullptr);
    EXPECT_EQ(delegating->getStorage().get() != nullptr, name == kConnectionExpert);
    nQVTNR100::deleteObjectByClass(expert, status);
  }
}

TEST_F(AccessoryDeviceExperts, TheAccessoryChannelExpertIsCreatedByNameAndAConfigureUnderAnErrorOnlyReleasesTheStore) {
  tStatus2 status;
  auto* expert = nQVTNR100::createByName<nQVTNX100::tAccessoriesChannelExpert>("nQVTNX100::tAccessoriesChannelExpert", status);
  ASSERT_NE(expert, nullptr);
  nTestSupport::tFakeStoreObject store(nPRD::kS_OK, 0);
  tBoardChannel next(tName(u"Dev1/ai0"), true);
  tChannelConfiguration configuration(u"ai0");
  tStatus2 failed;
  failed.setCode(-1);
  // The store pointer is passed as a counted reference that must be given back even when configure
  // does nothing. A count of 0 shows that no reference leaked, and the null next expert shows that
  // nothing else was taken over either.
  expert->configure(nullptr, nPRD::IprdObjectEZPtr(&store), &next, tName(u"Dev1/ai0"), configuration.accessory, kHPB68,
                    tWideString(u"ai0"), failed);
  EXPECT_EQ(store.refs, 0u);
  EXPECT_EQ(expert->getNextExpert(), nullptr) << "left unconfigured";
  EXPECT_EQ(text(expert->getAttribute(6432, status)), "");
  // Configured, it holds one reference of its own until it goes.
  expert->configure(nullptr, nPRD::IprdObjectEZPtr(&store), &next, tName(u"Dev1/ai0"), configuration.accessory, kHPB68,
                    tWideString(u"ai0"), status);
  EXPECT_EQ(store.refs, 1u);
  EXPECT_EQ(text(expert->getAttribute(6436, status)), "nQVTNX100::tHPB_68CJCSensorARI");
  EXPECT_EQ(status.getCode(), 0);
  nQVTNR100::deleteObjectByClass(expert, status);
  EXPECT_EQ(store.refs, 0u);
}
