// The KCM device experts, created by class name: which module channels they accept, the chain they
// build on the accessory device expert's channel, clean-up after a failure, removal, verify and
// commit order, and the accessor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "qvtnru/accessories/tKCMAIChannelExpert.h"
#include "qvtnru/accessories/tKCMAOChannelExpert.h"
#include "qvtnru/accessories/tKCMDeviceExpert.h"
#include "framework/pal/memory.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/accessories/kcmExpertFixtures.h"

using namespace nKCMExpertTest;

namespace {
// Drives device experts, mostly looked up by class name, between a fake store that supplies the
// module type and a board device that records each call it gets. make() builds and wires an
// expert, create() requests a channel through it, and the tests read the outcome from the status,
// the board's call list and the channel count. The fixture owns the instance, so TearDown() hands
// it back to its class before checking that no store reference is left. Further down, one test
// stacks two experts by hand and a derived fixture repeats a creation while failing one allocation
// after another.
class KCMDeviceExperts : public testing::Test {
 protected:
  // A device expert of `className` for a module of `type`, in front of board_.
  nQVMEL200::iDeviceExpert* make(const char* className, u32 type, bool withAccessory = true) {
    i32 code = 0;
    class_ = nQVORB100::tClass::forName(className, code);
    EXPECT_NE(class_, nullptr) << className;
    object_ = class_ ? class_->newInstance(code) : nullptr;
    expert_ = nQVORB100::castTo<nQVMEL200::iDeviceExpert>(object_);
    EXPECT_NE(expert_, nullptr);
    // The type is only stored here; the expert asks for it at each creation, so a test can call
    // answer() again later and change the module under an existing expert.
    store_.answer(nPRD::kS_OK, type);
    tStatus2 status;
    expert_->initialize(task_.object(), nPRD::IprdObjectEZPtr(&store_), status);
    if (withAccessory) expert_->setAccessoryDeviceExpert(&board_, status);
    EXPECT_EQ(status.getCode(), 0);
    return expert_;
  }
  // Does not clear object_. A test that calls this itself must set object_ to null or build a new
  // expert, or the same instance is deleted twice.
  void TearDown() override {
    if (object_) {
      i32 code = 0;
      class_->deleteInstance(object_, code);
    }
    EXPECT_EQ(store_.refs, 0u);
  }
  nQVMEL200::iChannelExpert* create(const char16_t* moduleChannel, tStatus2& status,
                                    const char16_t* name = u"Mod1/ai0") {
    // The iterator points into its tModuleChannel, so the configurations are kept until the
    // fixture goes. Holding them by pointer keeps their addresses fixed while the vector grows.
    channels_.push_back(std::make_unique<tModuleChannel>(moduleChannel));
    return expert_->createChannelExpert(tName(name), channels_.back()->itr, status);
  }
  nQVTNX100::tKCMDeviceExpert& kcm() { return *nQVORB100::castTo<nQVTNX100::tKCMDeviceExpert>(object_); }

  // Declared first, so it is constructed before the other members and destroyed after them.
  nTestSupport::tStartedLibrary library_;
  nTestSupport::tFakeStoreObject store_{nPRD::kS_OK, 0};
  tTask task_;
  tBoardDevice board_;
  std::vector<std::unique_ptr<tModuleChannel>> channels_;
  const nQVORB100::tClass* class_ = nullptr;
  nQVORB100::tObject* object_ = nullptr;
  nQVMEL200::iDeviceExpert* expert_ = nullptr;
};

TEST_F(KCMDeviceExperts, ModuleChannelsAreAcceptedInAnyCaseAndOtherNamesRefusedBeforeAnythingIsCreated) {
  make("nQVTNX100::tKCMDeviceExpert", 1202);
  tStatus2 status;
  EXPECT_NE(create(u"CJTEMP", status, u"Mod1/cjtemp"), nullptr);
  EXPECT_NE(create(u"ai0", status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
  // Two entries for two accepted channels: initialize() did not query the store.
  EXPECT_EQ(store_.asked, (std::vector<u32>{0x58C00010, 0x58C00010}));
  tStatus2 refused;
  EXPECT_EQ(create(u"ctr0", refused, u"Mod1/ctr0"), nullptr);
  EXPECT_EQ(refused.getCode(), -50150);
  // The refused ctr0 is missing here, so the name check comes before the board is asked. Each
  // entry holds the full channel name, passed on unchanged, and then the parent configuration's
  // name, ai2 by default.
  EXPECT_EQ(board_.calls, (std::vector<std::string>{"create Mod1/cjtemp ai2", "create Mod1/ai0 ai2"}));
  EXPECT_EQ(kcm().channelExpertCount(), 2u);
}

TEST_F(KCMDeviceExperts, TheChainRunsFromTheModuleExpertToTheChannelBehindAndBack) {
  make("nQVTNX100::tKCMDeviceExpert", 1242);
  tStatus2 status;
  nQVMEL200::iChannelExpert* created = create(u"ai1", status);
  ASSERT_EQ(status.getCode(), 0);
  auto* expert = nQVORB100::castTo<nQVTNX100::tKCMAIChannelExpert>(created);
  ASSERT_NE(expert, nullptr);
  ASSERT_EQ(board_.channels.size(), 1u);
  // The link is checked from both ends: the module expert points to the board channel, and the
  // board channel names the module expert as its parent.
  EXPECT_EQ(expert->getNextExpert(), board_.channels[0].get());
  EXPECT_EQ(board_.channels[0]->getParentExpert(), created);
  EXPECT_EQ(expert->getModuleType(), 1242u);
  EXPECT_EQ(expert->getModuleChannelIndex(), 1u);
  EXPECT_EQ(expert->getOwner(), task_.object());
}

TEST_F(KCMDeviceExperts, FailuresBehindOrInConfigureLeaveNothingBehind) {
  make("nQVTNX100::tKCMDeviceExpert", 1242);
  // The board logs the request, then fails it. Its code must come back unchanged, and no remove
  // may follow because the board made no channel.
  board_.failCreation = -50103;
  tStatus2 behind;
  EXPECT_EQ(create(u"ai0", behind), nullptr);
  EXPECT_EQ(behind.getCode(), -50103);
  EXPECT_EQ(board_.calls, (std::vector<std::string>{"create Mod1/ai0 ai2"}));

  board_.failCreation = 0;
  board_.calls.clear();
  store_.answer(nPRD::kS_OK, 1270);  // an AO50 has no "ai0"
  tStatus2 configure;
  EXPECT_EQ(create(u"ai0", configure), nullptr);
  EXPECT_EQ(configure.getCode(), -200170);
  // Here the board channel already exists when configuring fails, so the expert has to take it
  // back by name. The original error must survive that clean-up.
  EXPECT_EQ(board_.calls, (std::vector<std::string>{"create Mod1/ai0 ai2", "remove Mod1/ai0"}));
  EXPECT_TRUE(board_.channels.empty());

  // Only the end state is checked for a failing store, not whether a board channel was made and
  // removed on the way.
  store_.answer(nPRD::kE_NOTFOUND, 0);
  tStatus2 store;
  EXPECT_EQ(create(u"ai0", store), nullptr);
  EXPECT_EQ(store.getCode(), -50401);
  EXPECT_TRUE(board_.channels.empty());
  EXPECT_EQ(kcm().channelExpertCount(), 0u);
}

TEST_F(KCMDeviceExperts, RemovalAsksTheAccessoryFirstAndTakesOnlyTheFirstOfAName) {
  make("nQVTNX100::tKCMDeviceExpert", 1242);
  tStatus2 status;
  // Both channels share one name and differ only in module channel, so the survivor shows which
  // was removed. The request below uses other letter case, which still matches.
  nQVMEL200::iChannelExpert* first = create(u"ai0", status, u"Mod1/x");
  nQVMEL200::iChannelExpert* second = create(u"ai1", status, u"Mod1/x");
  ASSERT_EQ(status.getCode(), 0);
  board_.calls.clear();
  expert_->removeChannelExpert(tName(u"MOD1/X"), status);
  EXPECT_EQ(board_.calls, (std::vector<std::string>{"remove MOD1/X"}));
  ASSERT_EQ(kcm().channelExpertCount(), 1u);
  EXPECT_NE(kcm().channelExpertAt(0), first);
  EXPECT_EQ(static_cast<nQVMEL200::iChannelExpert*>(kcm().channelExpertAt(0)), second);
  // An unknown name is no error as long as an accessory device expert is set.
  expert_->removeChannelExpert(tName(u"Mod1/none"), status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(kcm().channelExpertCount(), 1u);
}

// Verify stops at the first channel's range error, so the second, created later, is not pushed.
TEST_F(KCMDeviceExperts, VerifyAndCommitRunTheChannelExpertsInCreationOrder) {
  make("nQVTNX100::tKCMDeviceExpert", 1242);
  tStatus2 status;
  auto* first = nQVORB100::castTo<nQVTNX100::tKCMAIChannelExpert>(create(u"ai0", status, u"Mod1/ai0"));
  auto* second = nQVORB100::castTo<nQVTNX100::tKCMAIChannelExpert>(create(u"ai1", status, u"Mod1/ai1"));
  ASSERT_TRUE(first && second);
  task_.front = first;
  first->attribute<f64>(6109)->setUserDesiredValue(50.0, status);
  expert_->notifyObservers(status);
  expert_->prepare(status);
  EXPECT_EQ(status.getCode(), -200077);
  // Still the 0.0 that tNext sets as its default, so nothing was pushed to the second channel.
  EXPECT_EQ(board_.channels[1]->maximum.getUserDesiredValue(), 0.0);

  // A new status is needed because the old one still carries the range error.
  tStatus2 fine;
  first->attribute<f64>(6109)->setUserDesiredValue(40.0, fine);
  expert_->prepare(fine);
  EXPECT_EQ(board_.channels[0]->maximum.getUserDesiredValue(), 8.0);
  // The first channel gives 40.0 * 0.2 = 8.0. The second was given no value, so its 42.0 comes
  // from the expert itself and is scaled the same way.
  EXPECT_DOUBLE_EQ(board_.channels[1]->maximum.getUserDesiredValue(), 42.0 * 0.2);
  expert_->commit(fine);
  ASSERT_EQ(fine.getCode(), 0);
  u32 changed = 0;
  // The second channel answering with its own scale shows that commit went past the first.
  EXPECT_EQ(second->getInputExpression(&changed, fine), &second->inputScale());
}

TEST_F(KCMDeviceExperts, TheAccessorPassesLookupsOnAndAnswersNoInterface) {
  make("nQVTNX100::tKCMDeviceExpert", 1242);
  tStatus2 status;
  // Null even for an interface the expert implements, and without an error.
  EXPECT_EQ(expert_->getInterface(nQVMEL200::iDeviceExpert::staticGetClass(), status), nullptr);
  EXPECT_EQ(expert_->getAttribute(12, 3, status), &board_.attribute);
  EXPECT_EQ(expert_->getAttribute(13, status), &board_.attribute);
  EXPECT_EQ(board_.calls, (std::vector<std::string>{"get 12 3", "get 13"}));
  tWriter writer;
  expert_->exportUserDesiredValues(writer, status);
  // 777 is what the board device writes; a board channel would write 999.
  EXPECT_EQ(writer.values, (std::vector<std::string>{"777"}));
}

TEST_F(KCMDeviceExperts, WithoutAnAccessoryDeviceExpertEveryRequestForItIsMissingObject) {
  make("nQVTNX100::tKCMDeviceExpert", 1242, false);
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> call;
  };
  for (const tCase& c : {tCase{"create", [this](tStatus2& s) { EXPECT_EQ(create(u"ai0", s), nullptr); }},
                         tCase{"remove", [this](tStatus2& s) { expert_->removeChannelExpert(tName(u"x"), s); }},
                         tCase{"get 1", [this](tStatus2& s) { EXPECT_EQ(expert_->getAttribute(1, 2, s), nullptr); }},
                         tCase{"get 2", [this](tStatus2& s) { EXPECT_EQ(expert_->getAttribute(1, s), nullptr); }}}) {
    // A new status per case, so an error left by one request cannot pass for the next one's.
    tStatus2 status;
    c.call(status);
    EXPECT_EQ(status.getCode(), -50004) << c.what;
  }
}

TEST_F(KCMDeviceExperts, TheAOAndFirstStageDeviceExpertsMakeTheirOwnChannelExperts) {
  make("nQVTNX100::tKCMAODeviceExpert", 1215);
  tStatus2 status;
  nQVMEL200::iChannelExpert* ao = create(u"ao0", status, u"Mod1/ao0");
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tKCMAOChannelExpert>(ao), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tKCMDeviceExpert>(object_), nullptr);
  // Ends the first expert's life early, with the store reference check, so that the fixture can
  // hold a second one. The closing TearDown() then deletes only the second.
  TearDown();
  object_ = nullptr;

  make("nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert", 1208);
  nQVMEL200::iChannelExpert* lp4x = create(u"ai0", status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tKCMLP4XfirstStageAIChannelExpert>(lp4x), nullptr);

  i32 code = 0;
  const nQVORB100::tClass* abstract = nQVORB100::tClass::forName("nQVTNX100::tKCMChannelExpert", code);
  ASSERT_NE(abstract, nullptr);
  // The abstract class can be found by name, but making an instance yields null and an error code.
  EXPECT_EQ(abstract->newInstance(code), nullptr);
  EXPECT_EQ(code, -88306);
}
}  // namespace

namespace {
// An LP4X first stage over an AI41 over the board's channel: created through both device experts,
// verified top down and committed bottom up, it reads through both gains.
TEST(KCMDeviceExpertChain, AFirstStageOverASecondModuleReadsThroughBothGains) {
  nTestSupport::tStartedLibrary library;
  tTask task;
  tBoardDevice board;
  nTestSupport::tFakeStoreObject lp4xStore(nPRD::kS_OK, 1210), ai41Store(nPRD::kS_OK, 1242);
  // Destruction runs in reverse order, so the front expert goes before the one behind it, and both
  // go before the board and the stores.
  nQVTNX100::tKCMDeviceExpert second;
  nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert first;
  tStatus2 status;
  second.initialize(task.object(), nPRD::IprdObjectEZPtr(&ai41Store), status);
  second.setAccessoryDeviceExpert(&board, status);
  first.initialize(task.object(), nPRD::IprdObjectEZPtr(&lp4xStore), status);
  first.setAccessoryDeviceExpert(&second, status);

  nQVMEL200::tPhysicalChannelConfiguration lp4x, ai41, boardChannel;
  lp4x.addPhysicalChannelName(u"ai0", status);
  ai41.addPhysicalChannelName(u"ai0", status);
  boardChannel.addPhysicalChannelName(u"ai3", status);
  // Parents lead towards the board. The iterator starts at the LP4X's configuration and each
  // device expert passes on the next one, which is why the board sees ai3.
  lp4x.setParent(&ai41);
  ai41.setParent(&boardChannel);
  const nQVMEL200::tPhysicalChannelConfigurationItr itr(&lp4x);
  auto* top = nQVORB100::castTo<nQVTNX100::tKCMAIChannelExpert>(first.createChannelExpert(tName(u"SC2/ai0"), itr, status));
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(second.channelExpertCount(), 1u);
  auto* middle = static_cast<nQVTNX100::tKCMAIChannelExpert*>(second.kcmChannelExpertAt(0));
  ASSERT_EQ(board.channels.size(), 1u);
  tNext& behind = *board.channels[0];
  EXPECT_EQ(board.calls, (std::vector<std::string>{"create SC2/ai0 ai3"}));
  EXPECT_EQ(top->getNextExpert(), middle);
  EXPECT_EQ(middle->getParentExpert(), top);
  EXPECT_EQ(middle->getNextExpert(), &behind);
  task.front = top;

  top->attribute<f64>(6109)->setUserDesiredValue(10.0, status);
  top->attribute<f64>(6110)->setUserDesiredValue(-4.0, status);
  // The front goes first because its prepare writes the range that the second then reads. The
  // maximum goes 10.0 to 5.0 to 1.0, and the minimum -4.0 to -2.0 to -0.4.
  first.prepare(status);
  second.prepare(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_DOUBLE_EQ(middle->attribute<f64>(6109)->getUserDesiredValue(), 5.0);
  EXPECT_DOUBLE_EQ(behind.maximum.getUserDesiredValue(), 1.0);
  EXPECT_DOUBLE_EQ(behind.minimum.getUserDesiredValue(), -0.4);

  second.commit(status);
  first.commit(status);
  ASSERT_EQ(status.getCode(), 0);
  tStatus2 s;
  EXPECT_DOUBLE_EQ(top->attribute<f64>(6109)->get(s), 10.0);
  behind.input.setDataType(nQVMSEL200::kDataTypeI16);
  const u8 scan[2] = {3, 0};  // 3 V on the board channel
  u32 changed = 0;
  nQVMSEL200::iInputExpression* expression = top->getInputExpression(&changed, s);
  ASSERT_NE(expression, nullptr);
  // The bytes {3, 0} read as 3, which the board channel leaves as it is. Undoing the AI41's factor
  // gives 3 / 0.2 = 15, and undoing the LP4X's gives 15 / 0.5 = 30.
  EXPECT_DOUBLE_EQ(expression->evaluate(scan, s), 30.0);
  // Everything the LP4X does not answer itself comes from the AI41's expert.
  EXPECT_EQ(top->getAttribute(6132, s), middle->attribute<i32>(6132));
}
}  // namespace

namespace {
// Each allocation of a creation of `channel` failing in turn: -50352 and nothing left on either
// side, or a channel whose module initializer ran (gain and range as a clean creation gives them),
// until the creation goes through without a failing allocation.
class KCMCreationSweep : public KCMDeviceExperts {
 protected:
  void sweep(u32 type, const char16_t* channel) {
    make("nQVTNX100::tKCMDeviceExpert", type);
    const tName name(u"Mod1/x");
    const tModuleChannel configuration(channel);
    // Anything but an AI expert gives an empty list, which the size check on the clean run
    // catches.
    const auto figures = [&](nQVMEL200::iChannelExpert* expert) {
      auto* ai = nQVORB100::castTo<nQVTNX100::tKCMAIChannelExpert>(expert);
      tStatus2 read;
      return ai ? std::vector<f64>{ai->attribute<f64>(6168)->get(read), ai->attribute<f64>(6109)->get(read),
                                   ai->attribute<f64>(6110)->get(read)}
                : std::vector<f64>{};
    };
    tStatus2 first;
    const std::vector<f64> clean = figures(expert_->createChannelExpert(name, configuration.itr, first));
    ASSERT_EQ(first.getCode(), 0);
    ASSERT_EQ(clean.size(), 3u);
    // The reference channel must go before the loop, which expects zero channels after each pass.
    expert_->removeChannelExpert(name, first);
    bool done = false;
    for (u64 n = 1; n < 400 && !done; ++n) {
      SCOPED_TRACE(n);
      tStatus2 status;
      const u64 before = nQVPAL100::memAllocationCount();
      // Armed just before the creation and cleared right after it, so the name, the configuration
      // and the checks stay outside the fault.
      nQVPAL100::memFailAfter(n);
      nQVMEL200::iChannelExpert* expert = expert_->createChannelExpert(name, configuration.itr, status);
      nQVPAL100::memClearFault();
      // True once the creation used fewer than n allocations, so the fault was never reached. With
      // five allocations, n = 5 gives 5 < 5 and goes on, while n = 6 gives 5 < 6 and ends the
      // loop.
      done = nQVPAL100::memAllocationCount() - before < n;
      // A channel may come back although an allocation failed, but then it must report no error
      // and match the clean figures.
      if (expert) {
        EXPECT_EQ(status.getCode(), 0);
        EXPECT_EQ(figures(expert), clean) << "the module initializer did not run";
        tStatus2 removal;
        expert_->removeChannelExpert(name, removal);
        EXPECT_EQ(removal.getCode(), 0);
      } else {
        EXPECT_EQ(status.getCode(), -50352);
      }
      EXPECT_EQ(kcm().channelExpertCount(), 0u);
      EXPECT_TRUE(board_.channels.empty());
    }
    // Fails if the loop ran into its bound of 400 before a creation got through without the fault.
    EXPECT_TRUE(done);
  }
};

TEST_F(KCMCreationSweep, EveryAllocationFailureOfACreationLeavesNothingBehindOrAFullChannel) {
  sweep(1202, u"cjtemp");
}
TEST_F(KCMCreationSweep, EveryAllocationFailureOfAnAI41CreationLeavesNothingBehindOrAFullChannel) {
  sweep(1242, u"ai0");
}
}  // namespace
