// The KCM module tables and their look-ups, and the checks that tie the accessory and module tables
// to the registered initializers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/support/stringConversion.h"
#include "tests/qvtnru/accessories/accessoryTestSupport.h"

using namespace nQVTNX100;
using nQVMDBG100::tStatus2;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

namespace {
// A null string becomes the text "(null)", so a null in a row shows up as a readable mismatch
// instead of undefined behaviour in the string's constructor.
std::u16string text(const char16_t* s) { return s ? std::u16string(s) : u"(null)"; }

// Joins the three names with single spaces and keeps empty ones visible: a row with an empty
// channel and an empty sensor name reads as a space, the channel initializer's name and another
// space.
std::u16string rowText(const tKCMModuleChannelEntry* row) {
  if (!row) return u"none";
  return text(row->channel()) + u" " + text(row->channelARIClass()) + u" " + text(row->sensorARIClass());
}

// Entry and row of a row pointer, as "entry.row".
std::string placeOf(const tKCMModuleChannelEntry* row) {
  // Compares addresses, not contents, so two rows with equal text in different entries keep
  // different places. The bound is inclusive because the table has one more entry after the
  // counted ones, and a look-up that strayed into it would show here.
  for (u32 e = 0; e <= kKCMModuleCount; ++e)
    for (u32 r = 0; r < 2; ++r)
      if (&kKCMModuleTable[e].rows[r] == row) return std::to_string(e) + "." + std::to_string(r);
  return "none";
}

// Keeps one char per UTF-16 unit, which is right for ASCII names only. Both views cover the same
// characters, so their iterators form one range. Unlike text, this must not be given null.
std::string narrow(const char16_t* s) { return std::string(std::u16string_view(s).begin(), std::u16string_view(s).end()); }

// Each way of failing gives its own text, so a failed comparison tells a missing description from
// a missing item and from an item that does not hold exactly one wide string.
std::u16string reportedChannel(const tStatus2& status) {
  const nQVMDBG100::iStatus2Description* description = status.getDescription();
  if (!description) return u"(no description)";
  for (u32 i = 0; i < description->getReportItemCount(); ++i) {
    if (description->getReportItemKey(i) != tKCMDataProvider::kReportKeyModuleChannel) continue;
    const auto* value = nQVORB100::castTo<nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString>>(
        description->getReportItemValue(i));
    return value && value->getValues().size() == 1 ? std::u16string(value->getValues()[0].view()) : u"(not a name)";
  }
  return u"(no item 30)";
}
}  // namespace

// findModuleChannelEntry treats a miss as an answer: it returns null and leaves the status at 0.
// getModuleChannelIndex makes an error of it, -200170 for a known type without that channel and
// -50256 for an unknown type.
TEST(KCMModuleTable, FindsRowsAndIndicesByTypeAndChannel) {
  struct tCase {
    u32 type;
    const char16_t* channel;
    std::string place;  // of findModuleChannelEntry's row
    i32 index;
    i32 code;  // left by getModuleChannelIndex
  };
  // Names match whole and without regard to case: CJTEMP finds row 1 of type 1202, while ai00
  // finds nothing. Type 1198 accepts ao0 and CTR0 with index 0 though no row holds them, so an
  // index does not prove that there is a row. For type 1254 an empty channel name is a real match,
  // in row 1.
  const tCase cases[] = {
      {1202, u"CJTEMP", "0.1", 1, 0},    {1202, u"ai0", "0.0", 0, 0},     {1203, u"ai0", "1.0", 0, 0},
      {1198, u"ao0", "none", 0, 0},      {1198, u"CTR0", "none", 0, 0},   {1198, u"ai1", "29.1", 1, 0},
      {1270, u"ao0", "30.0", 0, 0},      {1270, u"ai0", "none", -1, -200170},
      {1254, u"", "8.1", 1, 0},          {1254, u"ai0", "none", -1, -200170},
      {1202, u"ai00", "none", -1, -200170},
      {1211, u"ai0", "none", -1, -50256}, {0xFFFFFFFF, u"", "none", -1, -50256},
      {1197, u"ai1", "20.1", 1, 0},      {29294, u"ctr0", "32.0", 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + narrow(c.channel));
    tStatus2 status;
    // The row look-up has to come before the index look-up: they share the status, and an error
    // left by the index look-up would make this one return null.
    EXPECT_EQ(placeOf(tKCMDataProvider::findModuleChannelEntry(c.type, tName(c.channel), status)), c.place);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(tKCMDataProvider::getModuleChannelIndex(c.type, tName(c.channel), status), c.index);
    EXPECT_EQ(status.getCode(), c.code);
  }
  tStatus2 status;
  // Equal text, though the table above places these rows in different entries, 0.0 and 1.0.
  EXPECT_EQ(rowText(tKCMDataProvider::findModuleChannelEntry(1203, tName(u"ai0"), status)),
            rowText(tKCMDataProvider::findModuleChannelEntry(1202, tName(u"ai0"), status)));
  EXPECT_EQ(rowText(tKCMDataProvider::findModuleChannelEntry(1254, tName(u""), status)),
            u" nQVTNX100::tKCMXXXXARI ");
  EXPECT_EQ(rowText(tKCMDataProvider::findModuleChannelEntry(28825, tName(u"ai1"), status)),
            u"ai1 nQVTNX100::tKCMSG64ARI nQVTNX100::tKCMSG44SensorARI");
  EXPECT_EQ(kKCMModuleTable[kKCMModuleCount].moduleType, kKCMModuleTypeEnd);
  // No pointer of the table is null.
  for (const tKCMModuleEntry& entry : kKCMModuleTable)
    for (const tKCMModuleChannelEntry& row : entry.rows)
      EXPECT_TRUE(row.channel() && row.channelARIClass() && row.sensorARIClass());
}

// The file and line in the status are part of what callers see, so the expected values are fixed
// numbers that do not follow edits to the library's source.
TEST(KCMModuleTable, ErrorsCarryTheirSourceLineAndChannel) {
  tStatus2 unknownType;
  EXPECT_EQ(tKCMDataProvider::getModuleChannelIndex(1211, tName(u"ai0"), unknownType), -1);
  EXPECT_EQ(unknownType.getCode(), -50256);
  EXPECT_STREQ(unknownType.getComponent(), "qvtnru");
  EXPECT_STREQ(unknownType.getFile(), "source/qvmfxx/kcm/tKCMDataProvider");
  EXPECT_EQ(unknownType.getLine(), 1477);
  EXPECT_EQ(unknownType.getDescription(), nullptr);

  // A warning gives way to the error; the channel is report item 30.
  tStatus2 unknownChannel;
  unknownChannel.setCode(200013);
  EXPECT_EQ(tKCMDataProvider::getModuleChannelIndex(1270, tName(u"Ai0"), unknownChannel), -1);
  EXPECT_EQ(unknownChannel.getCode(), -200170);
  EXPECT_STREQ(unknownChannel.getFile(), "source/qvmfxx/kcm/tKCMDataProvider");
  EXPECT_EQ(unknownChannel.getLine(), 1470);
  EXPECT_EQ(reportedChannel(unknownChannel), u"Ai0");
  tStatus2 warned;
  warned.setCode(200013);
  EXPECT_EQ(tKCMDataProvider::getModuleChannelIndex(1211, tName(u"ai0"), warned), -1);
  EXPECT_EQ(warned.getCode(), -50256);

  // An error on entry: nothing found, nothing added.
  tStatus2 failed;
  // Type 1211 would give -50256 on its own, so finding -50004 afterwards shows that the status is
  // looked at before the type.
  failed.setCode(-50004);
  EXPECT_EQ(tKCMDataProvider::findModuleChannelEntry(1202, tName(u"ai0"), failed), nullptr);
  EXPECT_EQ(tKCMDataProvider::getModuleChannelIndex(1211, tName(u"ai0"), failed), -1);
  EXPECT_EQ(failed.getCode(), -50004);
  EXPECT_FALSE(failed.hasImplementationObject());
}

TEST(KCMModuleTable, LimitsByTypeRowAndAttribute) {
  struct tCase {
    u32 type, row, attribute;
    bool found;
    f64 minimum, maximum;
  };
  // The refusals cover a row past the end (1202, row 2), an input attribute asked of an output
  // module (1270 with 6110), a row without limits (1258, row 1) and an unknown type. Attribute 0
  // must be refused too, because 0 is what ends a limit list and would otherwise match the
  // terminator.
  const tCase cases[] = {
      {1202, 0, 6110, true, -0.1, 0.1},   {1202, 1, 6109, true, -10.0, 10.0}, {1197, 1, 6110, true, 0.0, 5.0},
      {1270, 0, 4486, true, -10.0, 10.0}, {1215, 0, 4487, true, 0.0, 0.02},   {1270, 0, 6110, false, 0, 0},
      {1258, 1, 6110, false, 0, 0},       {1254, 0, 6110, false, 0, 0},       {1202, 2, 6110, false, 0, 0},
      {1211, 0, 6110, false, 0, 0},       {1202, 0, 0, false, 0, 0},
  };
  for (const tCase& c : cases) {
    // No case expects 7.0, so finding it afterwards proves that a refused look-up left both
    // outputs alone.
    f64 minimum = 7.0, maximum = 7.0;
    EXPECT_EQ(tKCMDataProvider::findModuleLimits(c.type, c.row, c.attribute, minimum, maximum), c.found)
        << c.type << " " << c.row << " " << c.attribute;
    EXPECT_EQ(minimum, c.found ? c.minimum : 7.0);
    EXPECT_EQ(maximum, c.found ? c.maximum : 7.0);
  }
  // The types without limits are exactly the digital and counter modules.
  std::set<u32> without;
  // Starts from the types of the module table and strikes out those with a range entry. A range
  // entry for a type the module table lacks would pass unnoticed here;
  // ModuleLimitsAreTheDefaultsOfTheRowsChannelInitializer looks for the module itself.
  for (u32 e = 0; e < kKCMModuleCount; ++e) without.insert(kKCMModuleTable[e].moduleType);
  for (u32 e = 0; e < kKCMModuleRangeCount; ++e) without.erase(kKCMModuleRangeTable[e].moduleType);
  EXPECT_EQ(without, (std::set<u32>{1254, 1206, 1207, 1264, 29294}));
  EXPECT_EQ(kKCMModuleRangeTable[kKCMModuleRangeCount].moduleType, kKCMModuleTypeEnd);
}

// Looking classes up by name needs the library started, which the member does before a test body
// runs.
class AccessoryCrossChecks : public testing::Test {
 protected:
  nTestSupport::tStartedLibrary library_;
};

TEST_F(AccessoryCrossChecks, EveryInitializerNamedIsARegisteredConcreteClass) {
  std::set<std::string> names;
  // An accessory may have no channel list at all, and a list ends at the entry whose channel is
  // null. An empty sensor name means that there is no sensor initializer to look up.
  for (const tAccessoryDescriptor& row : kAccessoryDescriptorTable)
    for (const tAccessoryChannelARIEntry* e = row.channelARIs(); e && e->channel(); ++e) {
      names.insert(narrow(e->channelARIClass()));
      if (*e->sensorARIClass()) names.insert(narrow(e->sensorARIClass()));
    }
  for (const tKCMModuleEntry& entry : kKCMModuleTable)
    for (const tKCMModuleChannelEntry& row : entry.rows) {
      // The range loop also reaches the end entry, whose names belong to no module.
      if (entry.moduleType == kKCMModuleTypeEnd) continue;
      names.insert(narrow(row.channelARIClass()));
      if (*row.sensorARIClass()) names.insert(narrow(row.sensorARIClass()));
    }
  // The 6436 clauses: each names its sensor initializer (or nothing).
  for (const nAccessoryTest::tInitializerClauses& info : nAccessoryTest::kInitializers) {
    const auto a = nAccessoryTest::install(info.name);
    // An index at or past the clause count means that this initializer has no clause for 6436.
    const u32 at = a->indexOf(6436);
    if (at >= info.count) continue;
    const std::u16string name(nCapabilityTest::attribute<nQVMEL200::tWideString>(*a, 6436).getDefaultValue().view());
    if (!name.empty()) names.insert(narrow(name.c_str()));
  }
  // The set drops repeats, so this counts distinct names. A new initializer in any of the three
  // sources changes the number.
  EXPECT_EQ(names.size(), 48u - 1u);  // all but the IC temperature sensor, which the capability tables name
  for (const std::string& name : names) {
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(name.c_str(), code);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_FALSE(c->isAbstract()) << name;
  }
}

TEST_F(AccessoryCrossChecks, ModuleLimitsAreTheDefaultsOfTheRowsChannelInitializer) {
  for (u32 e = 0; e < kKCMModuleRangeCount; ++e) {
    const tKCMModuleRangeEntry& limits = kKCMModuleRangeTable[e];
    tStatus2 status;
    for (u32 row = 0; row < 2; ++row) {
      const tKCMAttributeLimit* list = limits.limits(row);
      if (!list) continue;
      const u32 index = row;
      const tKCMModuleEntry* module = nullptr;
      // The range table and the module table are matched by type, not by position, since some
      // module types have no range entry.
      for (const tKCMModuleEntry& m : kKCMModuleTable)
        if (m.moduleType == limits.moduleType) module = &m;
      ASSERT_NE(module, nullptr) << limits.moduleType;
      const std::string initializer = narrow(module->rows[index].channelARIClass());
      SCOPED_TRACE(std::to_string(limits.moduleType) + " row " + std::to_string(row) + " " + initializer);
      const auto a = nAccessoryTest::install(initializer);
      // The first attribute tells the direction: 4487 starts an output's list, 6110 an input's.
      // The minimum then comes from that attribute and the maximum from 4486 or 6109.
      const bool output = list[0].attributeID == 4487;
      const f64 low = nCapabilityTest::attribute<f64>(*a, output ? 4487 : 6110).getDefaultValue();
      const f64 high = nCapabilityTest::attribute<f64>(*a, output ? 4486 : 6109).getDefaultValue();
      ASSERT_EQ(list[0].attributeID, output ? 4487u : 6110u);
      ASSERT_EQ(list[1].attributeID, output ? 4486u : 6109u);
      EXPECT_EQ(list[2].attributeID, 0u);
      // Both entries hold the full range, not one end each. For type 1202, row 1, asking for 6109
      // gives -10 to 10, so the initializer's defaults must be -10 for 6110 and 10 for 6109.
      for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].minimum, low);
        EXPECT_EQ(list[i].maximum, high);
      }
    }
  }
}
