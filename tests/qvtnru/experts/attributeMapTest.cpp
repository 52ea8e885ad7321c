// The attribute map over a hash of seven IDs, the map without a hash, and the three attribute
// providers over experts that answer lookups themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "framework/pal/memory.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/experts/channelExpertTestSupport.h"

using nQVMDBG100::tStatus2;
using nQVMEL200::tAttribute;

namespace {
// Deliberately unsorted: an ID's position here is its slot, so 1685 is in slot 3 although it is
// the smallest.
constexpr std::array<u32, 7> kIDs = {4976, 6109, 6110, 1685, 4247, 6436, 6385};
constexpr u32 kOutsideID = 9999;

class tSevenIDHash : public nQVTNX100::iAttributeHash {
 public:
  u32 count() const override { return static_cast<u32>(kIDs.size()); }
  // A linear search returns the position as the slot: 4976 gives 0, 6385 gives 6, and 9999 gives
  // kNotInSet.
  u32 indexOf(u32 id) const override {
    const auto it = std::find(kIDs.begin(), kIDs.end(), id);
    return it == kIDs.end() ? kNotInSet : static_cast<u32>(it - kIDs.begin());
  }
  const u32* begin() const override { return kIDs.data(); }
  const u32* end() const override { return kIDs.data() + kIDs.size(); }
};
const tSevenIDHash kHash;

// Reports values as not frozen; beyond that the tests use only its address, to recognise the stamp
// on an attribute.
struct tOwner : nQVMEL200::iAttributeOwner {
  bool areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2&) override { return false; }
};

// A map wired to the seven IDs and one attribute object per ID, plus one outside the set.
struct tWiredMap {
  tOwner owner;
  nQVTNX100::tMFXAttributeMap map;
  // attributes[i] carries kIDs[i], so a test can compare a lookup with the object at the same
  // index.
  std::array<tAttribute<f64>, 7> attributes{tAttribute<f64>(kIDs[0]), tAttribute<f64>(kIDs[1]),
                                            tAttribute<f64>(kIDs[2]), tAttribute<f64>(kIDs[3]),
                                            tAttribute<f64>(kIDs[4]), tAttribute<f64>(kIDs[5]),
                                            tAttribute<f64>(kIDs[6])};
  tAttribute<f64> outside{kOutsideID};
  // Wires the map but registers nothing; each test chooses which attributes to add and in what
  // order.
  tWiredMap() {
    tStatus2 status;
    map.wire(&owner, &kHash, status);
    EXPECT_EQ(status.getCode(), 0);
  }
};

class AttributeMap : public testing::Test {
 protected:
  // Disarms an allocation fault even when a test ends early, so it cannot leak into the next one.
  void TearDown() override { nQVPAL100::memClearFault(); }
};
}  // namespace

TEST_F(AttributeMap, RegistrationInAnyOrderFillsEverySlot) {
  tWiredMap m;
  tStatus2 status;
  // Slot 3 is filled first and slot 4 last, which shows that the slot comes from the hash and not
  // from the order of registration.
  for (u32 i : {3u, 0u, 6u, 1u, 5u, 2u, 4u}) m.map.addAttribute(m.attributes[i], status);
  ASSERT_EQ(status.getCode(), 0);
  for (u32 i = 0; i < kIDs.size(); ++i) {
    EXPECT_EQ(m.map.getAttribute(kIDs[i], status), &m.attributes[i]);
    // The middle argument does not change the result: 77 finds the same object as the two-argument
    // lookup.
    EXPECT_EQ(m.map.getAttribute(kIDs[i], 77, status), &m.attributes[i]);
    EXPECT_EQ(m.attributes[i].getOwner(), &m.owner);
  }

  // An eighth attribute outside the set is refused, but carries the owner's stamp.
  m.map.addAttribute(m.outside, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_STREQ(status.getFile(), "tMFXAttributeMap");
  // The line number tells the two refusals apart, since both use -50150: 76 for an ID without a
  // slot, 80 for a slot already taken.
  EXPECT_EQ(status.getLine(), 76);
  EXPECT_EQ(m.outside.getOwner(), &m.owner);
  // A lookup under an error returns null whatever the ID, so only a fresh status makes this null
  // meaningful.
  tStatus2 fresh;
  EXPECT_EQ(m.map.getAttribute(kOutsideID, fresh), nullptr);
}

TEST_F(AttributeMap, ASecondRegistrationOfAnIDIsRefused) {
  for (bool sameObject : {true, false}) {
    SCOPED_TRACE(sameObject ? "the same attribute" : "another attribute of the ID");
    tWiredMap m;
    tAttribute<f64> twin(kIDs[2]);
    tStatus2 status;
    m.map.addAttribute(m.attributes[2], status);
    m.map.addAttribute(sameObject ? m.attributes[2] : twin, status);
    EXPECT_EQ(status.getCode(), -50150);
    EXPECT_EQ(status.getLine(), 80);
    // The first registration survives the refusal: the twin does not replace it.
    tStatus2 lookup;
    EXPECT_EQ(m.map.getAttribute(kIDs[2], lookup), &m.attributes[2]);
  }
}

TEST_F(AttributeMap, LookupsThatFindNothingRaiseNothing) {
  tWiredMap m;
  tStatus2 status;
  m.map.addAttribute(m.attributes[0], status);
  EXPECT_EQ(m.map.getAttribute(kIDs[1], status), nullptr);  // in the set, never registered
  EXPECT_EQ(m.map.getAttribute(kOutsideID, status), nullptr);
  EXPECT_EQ(m.map.getAttribute(kOutsideID, 1, status), nullptr);
  // One status went through all three lookups, so the zero covers each of them.
  EXPECT_EQ(status.getCode(), 0);

  tStatus2 failed;
  failed.setCode(-200077);
  // This ID is registered, so the null comes from the incoming error alone.
  EXPECT_EQ(m.map.getAttribute(kIDs[0], failed), nullptr);
  EXPECT_EQ(m.map.getAttribute(kIDs[0], 1, failed), nullptr);
  // Under an error nothing is registered and no stamp is written.
  m.map.addAttribute(m.attributes[1], failed);
  EXPECT_EQ(m.attributes[1].getOwner(), nullptr);
  EXPECT_EQ(failed.getCode(), -200077);
}

TEST_F(AttributeMap, AMapWithoutAHashFindsNothingAndRefusesEveryAttribute) {
  // The holder failed before wiring: wire does nothing under the error.
  tOwner owner;
  nQVTNX100::tMFXAttributeMap map;
  tStatus2 failed;
  failed.setCode(-50352);
  map.wire(&owner, &kHash, failed);
  EXPECT_EQ(map.getHash(), nullptr);

  tAttribute<f64> attribute(kIDs[0]);
  tStatus2 status;
  EXPECT_EQ(map.getAttribute(kIDs[0], status), nullptr);
  // Without a hash no ID has a slot, so the refusal is the same one as for an ID outside the set.
  map.addAttribute(attribute, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(status.getLine(), 76);
  tStatus2 lookup;
  EXPECT_EQ(map.getAttribute(kIDs[0], lookup), nullptr);
  EXPECT_EQ(lookup.getCode(), 0);

  // Slots that cannot be allocated are -50352; the map then has no slot for any ID.
  nQVTNX100::tMFXAttributeMap unsized;
  tStatus2 wiring;
  // Armed right before wire and cleared right after it, so that the fault strikes an allocation
  // made while wiring.
  nQVPAL100::memFailAfter(1);
  unsized.wire(&owner, &kHash, wiring);
  nQVPAL100::memClearFault();
  EXPECT_EQ(wiring.getCode(), -50352);
  // A fresh status is needed because wiring still holds -50352, and under an error addAttribute
  // would do nothing and leave that code in place.
  tStatus2 adding;
  unsized.addAttribute(attribute, adding);
  EXPECT_EQ(adding.getCode(), -50150);
}

namespace {
// A map whose two-argument lookup is replaced: the three-argument one reaches it.
struct tPrefixedMap : nQVTNX100::tMFXAttributeMap {
  tAttribute<f64>* extra = nullptr;
  // Declaring this overload hides the base's three-argument one, which the using declaration below
  // makes callable again. The outside ID is answered here before the hash is consulted; other IDs
  // go to the base.
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    return id == kOutsideID ? extra : tMFXAttributeMap::getAttribute(id, status);
  }
  using tMFXAttributeMap::getAttribute;
};

// Only the two-argument lookup knows ID 4932. The three-argument one returns null, so a test can
// tell which of the two a provider called.
struct tTimingStub : nQVMEL200::iTimingExpert {
  tAttribute<f64> rate{4932};
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override { return id == 4932 ? &rate : nullptr; }
  nQVORB100::tObject* getTimingSource(tStatus2&) override { return nullptr; }
  void resetState(tStatus2&) override {}
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
};
}  // namespace

TEST_F(AttributeMap, ProvidersForwardBothLookups) {
  tStatus2 status;
  tPrefixedMap map;
  tOwner owner;
  tAttribute<f64> own(kIDs[0]), extra(kOutsideID);
  map.wire(&owner, &kHash, status);
  map.addAttribute(own, status);
  map.extra = &extra;
  nQVMEL200::iAttributeProvider& asProvider = map;
  // 9999 is not in the hash, so this result can only come from the override, reached from the
  // base's three-argument lookup through virtual dispatch.
  EXPECT_EQ(asProvider.getAttribute(kOutsideID, 5, status), &extra);

  nQVTNX100::tDeviceExpertAttributeProvider device(&map);
  EXPECT_EQ(device.getAttribute(kIDs[0], status), &own);
  EXPECT_EQ(device.getAttribute(kOutsideID, 3, status), &extra);

  // A channel expert that lacks the ID hands back what its chain finds.
  nChannelExpertTest::tPlainExpert front('F', false, 1), back('B', false, 2);
  nChannelExpertTest::link(front, back);
  nQVTNX100::tChannelExpertAttributeProvider channel(&front);
  EXPECT_EQ(channel.getAttribute(2, status), &back.attribute());
  EXPECT_EQ(channel.getAttribute(1, status), &front.attribute());
  // With the extra argument even ID 2, found a moment ago, gives null, and the status check at the
  // end shows that no error was raised.
  EXPECT_EQ(channel.getAttribute(2, 0, status), nullptr);

  tTimingStub timing;
  nQVTNX100::tTimingExpertAttributeProvider provider(&timing);
  EXPECT_EQ(provider.getAttribute(4932, status), &timing.rate);
  EXPECT_EQ(provider.getAttribute(4932, 0, status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AttributeMap, TheAIHashesLiveWithTheLibrary) {
  // Expected sizes by hash index: 51 IDs for 0, 7 for 1 and 12 for 2.
  constexpr u32 kCounts[3] = {51, 7, 12};
  {
    // The inner scope ends the library's life before the last loop, which then sees null for the
    // same three indexes.
    nTestSupport::tStartedLibrary library;
    for (u32 which = 0; which < 3; ++which) {
      const nQVTNX100::iAttributeHash* hash = nQVTNX100::attributeHash(which);
      // Has to stop the test on null, because the next lines dereference the hash.
      ASSERT_NE(hash, nullptr);
      EXPECT_EQ(hash->count(), kCounts[which]);
      // The begin-to-end range must be as long as count says, since callers may walk the IDs by
      // either.
      EXPECT_EQ(static_cast<u32>(hash->end() - hash->begin()), kCounts[which]);
    }
  }
  for (u32 which = 0; which < 3; ++which) EXPECT_EQ(nQVTNX100::attributeHash(which), nullptr);
}
