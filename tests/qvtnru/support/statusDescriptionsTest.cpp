// The library's status descriptions: items and their order, copies, and what becomes of allocation
// failures while they are built.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tDeviceGUIDStatusDescriptionISRSafe.h"
#include "tests/helpers/reportText.h"

using namespace nQVTNR100::nQVMORWEN_1_0;
using nQVMDBG100::tStatus2;
using nQVTest::itemTexts;
using Items = std::vector<std::string>;

namespace {
constexpr u32 kAttr = 4660;

class StatusDescription : public testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so an injected allocation failure cannot reach the
  // next test.
  void TearDown() override { nQVPAL100::memClearFault(); }
};
}  // namespace

TEST_F(StatusDescription, ContinuousRangeItemsInOrder) {
  tStatus2 status;
  // The arguments are value, attribute, minimum, maximum, but the items come out as attribute
  // (43), value (36), maximum (115), minimum (116). The expected lists depend on that order.
  tContinuousRangeErrorDescription<u64> d(5000, kAttr, 0, 4095, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(itemTexts(d), (Items{"43=attr 4660", "36=u64 5000", "115=u64 4095", "116=u64 0"}));

  tContinuousRangeErrorDescription<f64> f(-10.5, kAttr, -10.0, 10.0, status);
  EXPECT_EQ(itemTexts(f), (Items{"43=attr 4660", "36=f64 -10.5", "115=f64 10", "116=f64 -10"}));
}

// Each row gives a value with its bounds and expects exactly those numbers back, even for infinite
// bounds or a minimum above the maximum.
TEST_F(StatusDescription, ContinuousDoubleRangeRecordsItsBoundsUnchanged) {
  struct tCase {
    f64 value, minimum, maximum;
    Items items;
  };
  const f64 inf = std::numeric_limits<f64>::infinity();
  const tCase cases[] = {
      {12.5, -10, 10, {"43=attr 4976", "36=f64 12.5", "115=f64 10", "116=f64 -10"}},
      {12.5, -inf, inf, {"43=attr 4976", "36=f64 12.5", "115=f64 inf", "116=f64 -inf"}},
      // Neither the value nor the order of the bounds is checked.
      {0.5, 10, -10, {"43=attr 4976", "36=f64 0.5", "115=f64 -10", "116=f64 10"}},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    // Never passed to a status: its destruction releases the four items.
    tContinuousRangeErrorDescription<f64> d(c.value, 4976, c.minimum, c.maximum, status);
    // Building a description of an error does not itself set the status, so the code is still 0
    // even for a value out of range.
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(itemTexts(d), c.items);
  }
}

TEST_F(StatusDescription, DiscreteRangeItemsByValueType) {
  tStatus2 status;
  // An i32 value is recorded as an enumeration value paired with its attribute, hence "enum
  // 4660:10280". The allowed values go into one list item, 19, each paired with the attribute in
  // the same way.
  tDiscreteRangeErrorDescription<i32> e(10280, kAttr, {10150, 10230}, status);
  EXPECT_EQ(itemTexts(e), (Items{"43=attr 4660", "36=enum 4660:10280", "19=enum 4660:10150, enum 4660:10230"}));

  // A floating-point value has no attribute attached to it, so both the value and the list entries
  // are plain f64.
  tDiscreteRangeErrorDescription<f64> f(2.5, kAttr, {1.0, 2.0}, status);
  EXPECT_EQ(itemTexts(f), (Items{"43=attr 4660", "36=f64 2.5", "19=f64 1, f64 2"}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(StatusDescription, DiscreteStringRangeKeepsCopies) {
  tStatus2 status;
  // The value and the list are on the heap so that they can be freed before the items are read. A
  // description that kept references to them would then read freed memory.
  auto* value = new nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai9");
  auto* allowed = new nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>{u"ai0", u"ai1"};
  tDiscreteRangeErrorDescription<nQVTVXS100::tCaseInsensitiveBasicString> d(*value, kAttr, *allowed, status);
  delete value;
  delete allowed;
  EXPECT_EQ(itemTexts(d), (Items{"43=attr 4660", "36=str Dev1/ai9", "19=str ai0, str ai1"}));
}

// Every added attribute yields two items, 43 with the attribute and then 25 with its value, so
// five calls give ten items in call order.
TEST_F(StatusDescription, ConflictingAttributesInTheOrderNamed) {
  tConflictingAttributesStatusDescription d;
  d.addEnumAttribute(1, 10150);
  d.addU32Attribute(2, 7);
  d.addDoubleAttribute(3, 0.5);
  // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a value narrowed on the way would
  // show in the text.
  d.addU64Attribute(4, 1ull << 40);
  nQVPAL100::tWString text(u"PFI0");
  d.addStringAttribute(5, text);
  // Changing the source string after the call must not alter the recorded item, which still reads
  // PFI0.
  text.assign(u"changed");
  EXPECT_EQ(itemTexts(d), (Items{"43=attr 1", "25=enum 1:10150", "43=attr 2", "25=u32 7", "43=attr 3", "25=f64 0.5",
                                 "43=attr 4", "25=u64 1099511627776", "43=attr 5", "25=str PFI0"}));
  EXPECT_EQ(d.getMemberStatus().getCode(), 0);
}

// Covers two ways to add items: members of the description, which take no status, and free
// functions, which take the description and a status. Both append to the same list, so the
// expected texts follow the order of the calls.
TEST_F(StatusDescription, GenericMemberAddersAndFreeAdders) {
  tGenericStatusDescription d;
  d.addDoubleItem(200, 1.5);
  d.addU32Item(81, 3);
  d.addU64Item(82, 4);
  // This adds the single item 43. The addPropertyEnumValue, addPropertyStringValue and
  // addPropertyDoubleValue calls below each add two, the property as 43 and then its value as 83.
  d.addPropertyIDItem(43, 9);
  d.addGUIDItem(1, nQVORB100::tGUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
  d.addPropertyEnumValue(9, 10152);
  // Freed right after the call, so the item has to hold its own copy of the text.
  auto* name = new nQVPAL100::tWString(u"ai0");
  d.addPropertyStringValue(9, *name);
  delete name;
  d.addPropertyDoubleValue(9, 2.0);

  tStatus2 status;
  // The first argument is the item number and the second the attribute, which gives "5=enum
  // 9:10123".
  addEnumReportItem(5, 9, 10123, d, status);
  addEnumListReportItem(9, {1, 2}, d, status);
  addEnumValueItem(9, 10152, d, status);
  // A negative value is not recorded as an enumeration value but as its unsigned 32-bit pattern:
  // 2^32 - 5 = 4294967291.
  addEnumValueItem(9, -5, d, status);
  addStringReportItem(145, u"text", d, status);
  addDoubleReportItem(116, -1.0, d, status);
  // This call passes no item number; the list is recorded under 19, as the enumeration list is.
  addDoubleListReportItem({0.1, 0.2}, d, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(itemTexts(d),
            (Items{"200=f64 1.5", "81=u32 3", "82=u64 4", "43=attr 9", "1=guid {01020304-0506-0708-090A-0B0C0D0E0F10}",
                   "43=attr 9", "83=enum 9:10152", "43=attr 9", "83=str ai0", "43=attr 9", "83=f64 2",
                   "5=enum 9:10123", "19=enum 9:1, enum 9:2", "83=enum 9:10152", "83=u32 4294967291", "145=str text",
                   "116=f64 -1", "19=f64 0.1, f64 0.2"}));
}

TEST_F(StatusDescription, RaiseCarriesComponentLocationAndACopyOfTheItems) {
  tStatus2 status;
  // The raise stands three lines below this one and records its own line number. Adding or
  // removing a line in between breaks the getLine checks unless the offset changes too.
  const int line = __LINE__ + 3;
  {
    tContinuousRangeErrorDescription<u64> d(5000, kAttr, 0, 4095, status);
    QVTNR_RAISE_DESC(status, -200077, &d);
  }
  // The description built in the block is destroyed by now, so the items read from the status
  // below must come from a copy that the status owns.
  EXPECT_EQ(status.getCode(), -200077);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_STREQ(status.getFile(), "tests/qvtnru/support/statusDescriptionsTest.cpp");
  EXPECT_EQ(status.getLine(), line);
  EXPECT_EQ(itemTexts(status.getDescription()),
            (Items{"43=attr 4660", "36=u64 5000", "115=u64 4095", "116=u64 0"}));

  // A later raise leaves the first error and its description alone.
  tGenericStatusDescription other;
  // This description has one item while the first had four, so the size check at the end tells
  // which of them the status holds.
  other.addU32Item(83, 1);
  QVTNR_RAISE_DESC(status, -50004, &other);
  EXPECT_EQ(status.getCode(), -200077);
  EXPECT_EQ(status.getLine(), line);
  EXPECT_EQ(itemTexts(status.getDescription()).size(), 4u);
}

TEST_F(StatusDescription, ConstructorAllocationFailureStandsInPlaceOfTheError) {
  // Each item takes a report value and its copy; fail the copy of the second item.
  tStatus2 status;
  // Allocations 1 and 2 serve the first item, 3 makes the second item's value, and 4, its copy,
  // fails.
  nQVPAL100::memFailAfter(4);
  tContinuousRangeErrorDescription<u64> d(5000, kAttr, 0, 4095, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_LT(d.getReportItemCount(), 4u);
  // The guard a caller needs between building a description and raising with it. Memory full is
  // fatal, so the raise is skipped and the allocation failure stays as the reported code instead
  // of -200077.
  if (status.isNotFatal()) QVTNR_RAISE_DESC(status, -200077, &d);
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
}

// A status that already holds an error turns the constructor and the free adders into no-ops: no
// items are added and the first error is kept.
TEST_F(StatusDescription, BuiltUnderAnErrorAddsNothing) {
  tStatus2 status;
  status.setCode(-50004);
  tDiscreteRangeErrorDescription<f64> d(1.0, kAttr, {2.0}, status);
  EXPECT_EQ(d.getReportItemCount(), 0u);
  addDoubleReportItem(83, 1.0, d, status);
  EXPECT_EQ(d.getReportItemCount(), 0u);
  EXPECT_EQ(status.getCode(), -50004);
}

// The member adders have no status argument, so a failure inside them is kept in the description's
// own member status and does not reach the caller.
TEST_F(StatusDescription, MemberAdderFailureStaysInTheDescription) {
  tStatus2 caller;
  {
    tGenericStatusDescription d;
    nQVPAL100::memFailAfter(1);  // the report value's list
    d.addDoubleItem(83, 1.0);
    nQVPAL100::memClearFault();
    EXPECT_EQ(d.getMemberStatus().getCode(), nQVPAL100::kStatusMemoryFull);
    EXPECT_TRUE(d.getMemberStatus().hasImplementationObject());
    EXPECT_EQ(d.getReportItemCount(), 0u);
    // The raise still goes through with its own code, since the caller's status held no error. The
    // report merely lacks the item that could not be built.
    QVTNR_RAISE_DESC(caller, -200077, &d);
  }  // destroying the description releases its status record (checked by the sanitizer build)
  EXPECT_EQ(caller.getCode(), -200077);
}

TEST_F(StatusDescription, DeviceDescriptionNamesTheDeviceAndNeverReports) {
  const nQVORB100::tGUID device{0xA1B2C3D4, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  tStatus2 status;
  {
    // The constructor takes no status and so has no way to report a failure to its caller.
    tDeviceGUIDStatusDescriptionISRSafe d(device);
    QVTNR_RAISE_DESC(status, -200474, &d);
  }
  // The cast succeeds only if the status kept a copy of the same type, not just of its items. The
  // original was destroyed with the block.
  const auto* copy = nQVORB100::castTo<nQVMRL110::tStatus2DescriptionDeviceGUID>(status.getDescription());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getDeviceGUID(), device);
  EXPECT_EQ(itemTexts(copy), (Items{"1=guid {A1B2C3D4-0001-0002-0304-05060708090A}"}));

  nQVPAL100::memFailAfter(1, true);
  tDeviceGUIDStatusDescriptionISRSafe starved(device);
  nQVPAL100::memClearFault();
  // The GUID can be read even though the allocation for its report item failed: it does not depend
  // on the item list, which stays empty.
  EXPECT_EQ(starved.getDeviceGUID(), device);
  EXPECT_EQ(starved.getReportItemCount(), 0u);
}
