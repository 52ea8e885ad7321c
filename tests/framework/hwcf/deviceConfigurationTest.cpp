// The hardware configuration's device table, and the text forms of the typed values.
#include <gtest/gtest.h>

#include "framework/avl/tValue.h"
#include "framework/hwcf/tMHWConfiguration.h"

namespace {
using nQVMHWCF100::tDeviceConfiguration;
using nQVMHWCF100::tNameList;
using nQVMHWCF100::tPhysicalChannel;

class DeviceTable : public ::testing::Test {
 protected:
  // One device with a port of two lines, one of these lines as a channel of its own, and a
  // counter. The usage types overlap on purpose: 31 is shared by the port and the line, 32 belongs
  // to the port alone and 17 to the counter alone.
  void SetUp() override {
    device.data1 = 0xD0D0;
    tPhysicalChannel port, line, counter;
    port.name.assign(u"port0");
    port.usageTypes = {31, 32};
    port.lines.push_back(nQVTVXS100::tCaseInsensitiveBasicString(u"port0/line0"));
    port.lines.push_back(nQVTVXS100::tCaseInsensitiveBasicString(u"port0/line1"));
    line.name.assign(u"port0/line0");
    line.usageTypes = {31};
    counter.name.assign(u"ctr0");
    counter.usageTypes = {17};
    nQVMDBG100::tStatus2 status;
    tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Bench3"), {port, line, counter}, status);
    ASSERT_EQ(status.getCode(), 0);
    configuration = nQVMHWCF100::tMHWConfiguration::initialize(nQVPAL100::tWString(), 0, status);
    ASSERT_NE(configuration, nullptr);
    devices = configuration->getDeviceConfiguration(status);
  }
  // Devices are entered through static functions and not through the configuration object, so
  // finalizing the configuration is not relied on to remove the device; it is taken out by its
  // GUID.
  void TearDown() override {
    nQVMDBG100::tStatus2 status;
    nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
    tDeviceConfiguration::removeDevice(device);
  }
  // Copies into std::u16string so that the expected names are compared with their letter case,
  // which lookups in the table ignore.
  static std::vector<std::u16string> names(const tNameList& list) {
    std::vector<std::u16string> out;
    for (const auto& n : list) out.emplace_back(n.view());
    return out;
  }

  nQVORB100::tGUID device{};
  nQVMHWCF100::tMHWConfiguration* configuration = nullptr;
  tDeviceConfiguration* devices = nullptr;
};

TEST_F(DeviceTable, ExpandsPortsAndCountsTheirLines) {
  nQVMDBG100::tStatus2 status;
  tNameList expanded;
  // PORT0 finds port0 whatever its case, and the result carries the names as they were entered.
  devices->expandPortPhysicalChannel(device, nQVPAL100::tWString(u"PORT0"), expanded, status);
  EXPECT_EQ(names(expanded), (std::vector<std::u16string>{u"port0/line0", u"port0/line1"}));
  tNameList one, none;
  // A channel without lines of its own expands to itself and counts as one line. An unknown
  // channel of a known device gives an empty list and a count of 0, and the status stays 0.
  devices->expandPortPhysicalChannel(device, nQVPAL100::tWString(u"port0/line0"), one, status);
  devices->expandPortPhysicalChannel(device, nQVPAL100::tWString(u"port7"), none, status);
  EXPECT_EQ(names(one), (std::vector<std::u16string>{u"port0/line0"}));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(devices->getNumLinesInPort(device, nQVPAL100::tWString(u"port0"), status), 2u);
  EXPECT_EQ(devices->getNumLinesInPort(device, nQVPAL100::tWString(u"port0/line0"), status), 1u);
  EXPECT_EQ(devices->getNumLinesInPort(device, nQVPAL100::tWString(u"port7"), status), 0u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(DeviceTable, FiltersChannelsByUsageType) {
  nQVMDBG100::tStatus2 status;
  nQVPAL100::tWString identifier;
  devices->getDeviceIdentifier(device, identifier, status);
  EXPECT_EQ(identifier, u"Bench3");
  tNameList full, shortNames;
  // With 1 as the third argument one shared usage type is enough: the port and the line match
  // through 31, the counter through 17. The device is found as bench3, but the full names are
  // built with the stored spelling, Bench3.
  devices->getFilteredDevicePhysicalChannelsFromUsageType(nQVPAL100::tWString(u"bench3"), {31, 17}, 1, full, shortNames,
                                                          status);
  EXPECT_EQ(names(full), (std::vector<std::u16string>{u"Bench3/port0", u"Bench3/port0/line0", u"Bench3/ctr0"}));
  EXPECT_EQ(names(shortNames), (std::vector<std::u16string>{u"port0", u"port0/line0", u"ctr0"}));
  tNameList all, allShort;
  // With 0 a channel must have all the types asked for. Only port0 has both 31 and 32; its line
  // has 31 alone and drops out.
  devices->getFilteredDevicePhysicalChannelsFromUsageType(identifier, {31, 32}, 0, all, allShort, status);
  EXPECT_EQ(names(all), (std::vector<std::u16string>{u"Bench3/port0"}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(DeviceTable, UnknownDevice) {
  nQVORB100::tGUID other;
  other.data1 = 0xBAD;
  nQVMDBG100::tStatus2 status;
  // An unknown device also gives 0 lines, as an unknown port does, so only the status tells the
  // two apart.
  EXPECT_EQ(devices->getNumLinesInPort(other, nQVPAL100::tWString(u"port0"), status), 0u);
  EXPECT_EQ(status.getCode(), nQVMHWCF100::kStatusNoSuchDevice);
  nQVMDBG100::tStatus2 byName;
  tNameList full, shortNames;
  devices->getFilteredDevicePhysicalChannelsFromUsageType(nQVPAL100::tWString(u"Dev9"), {31}, 1, full, shortNames, byName);
  EXPECT_EQ(byName.getCode(), nQVMHWCF100::kStatusNoSuchDevice);
}

TEST_F(DeviceTable, EnteredFromSupplierRecords) {
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfo port(status), line(status);
  port.setName(u"port1");
  port.setUsageTypes({1200010420, 1300010421});
  port.setExpansionList({nQVTVXS100::tCaseInsensitiveBasicString(u"port1/line0")});
  line.setName(u"port1/line0");
  line.setUsageTypes({1200010420});
  // Enters the GUID that SetUp used for Bench3, under a new name. The later entry takes over: the
  // device is now found as Bench4, with the channels of these records.
  tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Bench4"), nQVMHWCF100::tPhysicalChannelInfoList{port, line},
                                  status);
  ASSERT_EQ(status.getCode(), 0);
  tNameList expanded, fullNames, channelNames;
  devices->expandPortPhysicalChannel(device, nQVPAL100::tWString(u"port1"), expanded, status);
  EXPECT_EQ(names(expanded), (std::vector<std::u16string>{u"port1/line0"}));
  // Only the port has usage type 1300010421, so its line is left out although it belongs to the
  // port.
  devices->getFilteredDevicePhysicalChannelsFromUsageType(nQVPAL100::tWString(u"Bench4"), {1300010421}, 1, fullNames,
                                                          channelNames, status);
  EXPECT_EQ(names(fullNames), (std::vector<std::u16string>{u"Bench4/port1"}));

  // A record that failed to get memory enters nothing.
  nQVPAL100::tWString lost;
  // Marks the string as one whose allocation failed, without a real failure. The mark passes
  // through the name made from it and the expansion list of the record, and addDevice reports it
  // as -50352.
  lost.setFailed();
  line.setExpansionList({nQVTVXS100::tCaseInsensitiveBasicString(lost)});
  tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Bench5"), nQVMHWCF100::tPhysicalChannelInfoList{line},
                                  status);
  EXPECT_EQ(status.getCode(), -50352);
  nQVPAL100::tWString identifier;
  // The status above still holds the refused entry's error, so the lookup gets its own.
  nQVMDBG100::tStatus2 lookup;
  devices->getDeviceIdentifier(device, identifier, lookup);
  // The refused entry used the same GUID, so this also shows that the records are checked before
  // the existing entry is touched.
  EXPECT_EQ(std::u16string(identifier.view()), u"Bench4");
}

TEST(Value, TextForms) {
  struct tCase {
    f64 value;
    const char* text;
  };
  // The texts carry up to 16 significant digits: 20e6 / 60 shows 6 before the point and 10 after
  // it. A 17th digit would turn -0.05 into -0.050000000000000003. Trailing zeros are dropped, and
  // very small or large values switch to an exponent of at least two digits.
  for (const tCase& c : {tCase{0.0, "0"}, tCase{20e6, "20000000"}, tCase{20e6 / 60, "333333.3333333333"},
                         tCase{-0.05, "-0.05"}, tCase{1e-7, "1e-07"}, tCase{1e17, "1e+17"}}) {
    EXPECT_STREQ(nQVAVL100::tValue<f64>(c.value).toText().c_str(), c.text);
  }
  EXPECT_STREQ(nQVAVL100::tValue<i32>(-13590).toText().c_str(), "-13590");
  EXPECT_STREQ(nQVAVL100::tValue<nQVAVL100::tI32List>(nQVAVL100::tI32List{10083, 10078}).toText().c_str(),
               "[10083, 10078]");
  nQVAVL100::tStringList strings;
  strings.push_back(nQVTVXS100::tCaseInsensitiveBasicString(u"ai0"));
  // The list holds UTF-16 and the text is UTF-8, so the one unit U+00B5 becomes the two bytes C2
  // B5. Strings are quoted in a list, numbers are not.
  strings.push_back(nQVTVXS100::tCaseInsensitiveBasicString(u"\u00b5V"));
  EXPECT_STREQ(nQVAVL100::tValue<nQVAVL100::tStringList>(strings).toText().c_str(), "[\"ai0\", \"\xc2\xb5V\"]");
  EXPECT_STREQ(nQVAVL100::tValue<nQVAVL100::tStringList>().toText().c_str(), "[]");
}
}  // namespace
