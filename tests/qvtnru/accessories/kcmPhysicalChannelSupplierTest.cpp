// The module-channel supplier, created by name in the started library, over carriers of the
// configuration store: each carrier model's entries (stacked modules, the AIFT41's made-up
// channels), the cache that answers without the store, the sweep again on a miss, and a sweep cut
// short by an unknown carrier.
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/pal/memory.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFailingAllocation.h"
#include "tests/qvtnru/accessories/kcmStoreFixture.h"

using namespace nKCMTest;
using Names = std::vector<std::string>;

namespace {
const std::vector<nPRD::tKCMChannelSetup> kTwo = {{u"ai0", {10322, 10134}}, {u"ai1", {10322}}};
const std::vector<nPRD::tKCMChannelSetup> kOne = {{u"do0", {10163}}};

class KCMSupplier : public KCMStore {
 protected:
  void SetUp() override {
    KCMStore::SetUp();
    tStatus2 status;
    supplier_ = nQVTNR100::createByName<nQVMHWCF100::iPhysicalChannelSupplier>(
        "nQVTNX100::tKCMPhysicalChannelSupplier", status);
    ASSERT_NE(supplier_, nullptr) << status.getCode();
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    tStatus2 status;
    nQVTNR100::deleteObjectByClass(supplier_, status);
    KCMStore::TearDown();
  }
  // A supplier with an empty cache.
  void renew() {
    tStatus2 status;
    nQVTNR100::deleteObjectByClass(supplier_, status);
    supplier_ = nQVTNR100::createByName<nQVMHWCF100::iPhysicalChannelSupplier>(
        "nQVTNX100::tKCMPhysicalChannelSupplier", status);
    ASSERT_NE(supplier_, nullptr) << status.getCode();
  }
  // The channel names of the module (carrier n, slot), "name:usage-type count".
  Names channels(u32 n, u32 slot, tStatus2& status) {
    nQVMHWCF100::tPhysicalChannelInfoList out;
    supplier_->enumerate(moduleGUID(n, slot), out, *config_, status);
    Names names;
    for (const auto& c : out)
      names.push_back(nQVTest::narrow(c.getName()) + ":" + std::to_string(c.getUsageTypes().size()));
    return names;
  }
  Names channels(u32 n, u32 slot) {
    tStatus2 status;
    Names names = channels(n, slot, status);
    EXPECT_EQ(status.getCode(), 0) << slot;
    return names;
  }
  nQVMHWCF100::iPhysicalChannelSupplier* supplier_ = nullptr;
};

TEST_F(KCMSupplier, ServesTheSecondModuleOfACarrierFromTheCache) {
  carrier(0, kKS5650, 0, 10, {{1, 1242, 0, kTwo}, {2, 1254, 0, kOne}});
  EXPECT_EQ(channels(0, 1), (Names{"ai0:2", "ai1:1"}));
  const u32 afterSweep = counting_->lookups;
  EXPECT_EQ(channels(0, 2), (Names{"do0:1"}));
  EXPECT_EQ(counting_->lookups, afterSweep);

  // The records carry their store channel, and further records go after those already there.
  nQVMHWCF100::tPhysicalChannelInfoList out;
  tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfo first(status);
  first.setName(u"existing");
  out.push_back(first);
  supplier_->enumerate(moduleGUID(0, 1), out, *config_, status);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(nQVTest::narrow(out[0].getName()), "existing");
  EXPECT_FALSE(out[1].getPRDPhysicalChannel().isNull());
  EXPECT_EQ(std::vector<i32>(out[1].getUsageTypes().begin(), out[1].getUsageTypes().end()),
            (std::vector<i32>{10322, 10134}));
}

TEST_F(KCMSupplier, AMissSweepsAgainAndAppendsNothing) {
  carrier(0, kKS5650, 0, 10, {{1, 1242, 0, kTwo}, {3, 1242}});
  EXPECT_EQ(channels(0, 1), (Names{"ai0:2", "ai1:1"}));
  const u32 afterSweep = counting_->lookups;
  EXPECT_EQ(channels(0, 5), Names{});  // an empty slot: no entry
  EXPECT_GT(counting_->lookups, afterSweep);
  EXPECT_EQ(channels(0, 3), Names{});  // a module without channel objects: an empty list
  EXPECT_EQ(channels(7, 1), Names{});  // no carrier holds it
}

TEST_F(KCMSupplier, GivesEachSlotOfTheStackedBanksItsEntry) {
  const std::vector<nPRD::tKCMChannelSetup> kUpper = {{u"up0", {1}}};
  carrier(0, kKS5645, 0, 20,
          {{2, 1242, 0, kTwo}, {10, 1209, 2, kUpper}, {1, 1242, 0, kTwo}, {9, 1243, 2, kUpper},
           {4, 1242, 0, kTwo}, {12, 1254, 0, kOne}, {3, 1204, 0, kTwo}, {11, 1242, 2, kUpper}});
  EXPECT_EQ(channels(0, 10), (Names{"ai0:2", "ai1:1"}));  // the LP4X lists the module below
  EXPECT_EQ(channels(0, 2), Names{});
  EXPECT_EQ(channels(0, 9), (Names{"up0:1"}));  // another type lists its own
  EXPECT_EQ(channels(0, 1), Names{});
  EXPECT_EQ(channels(0, 12), (Names{"do0:1"}));  // not stacked: slot 4 keeps its own
  EXPECT_EQ(channels(0, 4), (Names{"ai0:2", "ai1:1"}));
  EXPECT_EQ(channels(0, 11), (Names{"ai0:2", "ai1:1"}));  // above an FV41: the FV41's channels
  EXPECT_EQ(channels(0, 3), Names{});
}

TEST_F(KCMSupplier, MakesTheAIFT41sOutputAndCounterChannels) {
  carrier(0, kKS5645, 0, 20, {{16, 1198, 0, kTwo}, {18, 1198, 0, kTwo}, {19, 29294, 0, kOne}, {17, 1198}});
  carrier(1, kKS5650, 0, 10, {{8, 1198, 0, kTwo}, {9, 1270, 0, kOne}});
  EXPECT_EQ(channels(0, 16), (Names{"ao0:2"}));
  EXPECT_EQ(channels(0, 18), (Names{"ctr0:16"}));
  EXPECT_EQ(channels(0, 19), (Names{"do0:1"}));
  EXPECT_EQ(channels(1, 8), (Names{"ao0:2"}));
  EXPECT_EQ(channels(1, 9), (Names{"do0:1"}));
  nQVMHWCF100::tPhysicalChannelInfoList out;
  tStatus2 status;
  supplier_->enumerate(moduleGUID(0, 16), out, *config_, status);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].getPRDPhysicalChannel().isNull());
  EXPECT_EQ(out[0].getUsageTypes()[0], 1100010322);
  EXPECT_EQ(out[0].getUsageTypes()[1], 1100010134);
  // Without a channel object: an empty entry, so asking again does not sweep.
  const u32 before = counting_->lookups;
  EXPECT_EQ(channels(0, 17), Names{});
  EXPECT_EQ(counting_->lookups, before);
}

TEST_F(KCMSupplier, AnUnknownCarrierEndsTheSweepKeepingTheEarlierEntries) {
  carrier(0, kKCM68, 0, 4, {{1, 1242, 0, kTwo}});
  carrier(1, 0x71C8, 0, 4, {{1, 1242, 0, kTwo}});
  carrier(2, kKS5650, 0, 10, {{1, 1242, 0, kTwo}});
  tStatus2 status;
  EXPECT_EQ(channels(0, 1, status), (Names{"ai0:2", "ai1:1"}));
  EXPECT_EQ(status.getCode(), -213704);
  EXPECT_EQ(std::string(status.getFile()), "source/qvmfxx/kcm/tKCMPhysicalChannelSupplier");
  EXPECT_EQ(status.getLine(), 125);
  tStatus2 later;
  EXPECT_EQ(channels(2, 1, later), Names{});
  EXPECT_EQ(later.getCode(), -213704);
}

// One allocation failing in turn while a module's channels are listed, by a sweep of the store and
// from the cache: the list is whole or the call reports -50352, and the next call, without a
// failure, lists the whole module.
TEST_F(KCMSupplier, AFailedAllocationListsTheWholeModuleOrReportsIt) {
  carrier(0, kKS5645, 0, 20, {{16, 1198, 0, kTwo}, {18, 1198, 0, kTwo}, {2, 1242, 0, kTwo}});
  struct tCase {
    u32 slot;
    Names expected;
  };
  const tCase cases[] = {{18, {"ctr0:16"}}, {16, {"ao0:2"}}, {2, {"ai0:2", "ai1:1"}}};
  for (const bool cached : {false, true}) {
    for (const tCase& c : cases) {
      bool hit = true;
      for (u64 n = 1; hit; ++n) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << (cached ? " from the cache" : "") << ", allocation "
                                        << n);
        renew();
        if (cached) {
          EXPECT_EQ(channels(0, c.slot), c.expected);
        }
        nTestSupport::tFailingAllocation failing(n);
        tStatus2 status;
        const Names listed = channels(0, c.slot, status);
        hit = failing.end();
        if (status.isFatal()) {
          EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
        } else {
          EXPECT_EQ(listed, c.expected);
        }
        EXPECT_EQ(channels(0, c.slot), c.expected);
        if (HasFailure()) return;
      }
    }
  }
}
}  // namespace
