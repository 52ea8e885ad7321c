// The physical-channel suppliers: created by name in the started library, they enumerate an
// emulated device of every catalogue board; fixture boards show the mapping rules, the aliases of
// terminal names and what becomes of codes the maps lack and of allocation failures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/pal/memory.h"
#include "qvtnru/experts/tMFXPhysicalChannelSupplier.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/catalogue/catalogueTestRows.h"

using namespace nCatalogueTest;
using nQVMDBG100::tStatus2;
using nQVMHWCF100::tPhysicalChannelInfo;
using nQVMHWCF100::tPhysicalChannelInfoList;
using Names = std::vector<std::string>;
using Values = std::vector<i32>;

namespace {
constexpr const char* kBase = "nQVTNX100::tPhysicalChannelSupplier";
constexpr const char* kMFX = "nQVTNX100::tMFXPhysicalChannelSupplier";
// Rows add their number to this, so row 4 gets device 704 and the boards do not share a device
// number.
constexpr u32 kFirstDeviceNumber = 700;

// Cuts each UTF-16 unit down to one char, which is enough for the ASCII names compared here.
std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
std::string nameOf(const tPhysicalChannelInfo& r) { return narrow(r.getName().view()); }
Names texts(const nQVMHWCF100::tNameList& names) {
  Names out;
  for (const auto& n : names) out.push_back(narrow(n.view()));
  return out;
}
Values values(const nQVMHWCF100::tValueList& list) { return {list.begin(), list.end()}; }
std::set<i32> valueSet(const nQVMHWCF100::tValueList& list) { return {list.begin(), list.end()}; }

// Put into a list before an enumeration to show that suppliers append and leave earlier records
// alone.
tPhysicalChannelInfo existingRecord() {
  tStatus2 status;
  tPhysicalChannelInfo r(status);
  r.setName(u"existing");
  return r;
}

// An emulated device known to the hardware configuration, and a configuration session.
class tSupplierBench {
 public:
  // The device is created first because its GUID is what the configuration is told about; the
  // session is opened after that. One status runs through both steps and is checked at the end, so
  // a failure in the first is reported too.
  tSupplierBench(u32 productID, const nTarnEmu::tEmulatedDeviceOptions& options) {
    std::string error;
    device_ = nTarnEmu::tEmulatedDevice::create(productID, options, error);
    EXPECT_TRUE(device_) << error;
    if (device_) guid_ = device_->board().deviceGUID();
    tStatus2 status;
    nQVMHWCF100::tDeviceConfiguration::addDevice(guid_, nQVPAL100::tWString(u"DevS"), {}, status);
    configuration_ = nQVMHWCF100::tMHWConfiguration::initialize(nQVPAL100::tWString(), 0, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // `options` is static, so it can be called here before the members exist.
  tSupplierBench(u32 productID, u32 deviceNumber) : tSupplierBench(productID, options(deviceNumber)) {}
  // The body runs before the members are destroyed, so the device leaves the configuration and the
  // session ends while the emulated device still exists.
  ~tSupplierBench() {
    nQVMHWCF100::tDeviceConfiguration::removeDevice(guid_);
    tStatus2 ignored;
    nQVMHWCF100::tMHWConfiguration::finalize(configuration_, ignored);
  }
  nTarnEmu::tEmulatedDevice& device() { return *device_; }

  // A supplier created by name, or null.
  static nQVMHWCF100::iPhysicalChannelSupplier* create(const char* className) {
    tStatus2 status;
    auto* supplier = nQVTNR100::createByName<nQVMHWCF100::iPhysicalChannelSupplier>(className, status);
    // A failed creation is recorded here and null is returned, so callers have to check. The
    // supplier belongs to the caller, who deletes it through its class.
    EXPECT_NE(supplier, nullptr) << className << " " << status.getCode();
    return supplier;
  }
  // What `supplier` appends to `records`; the status code.
  i32 enumerate(nQVMHWCF100::iPhysicalChannelSupplier& supplier, tPhysicalChannelInfoList& records) {
    tStatus2 status;
    supplier.enumerate(guid_, records, *configuration_, status);
    return status.getCode();
  }
  i32 enumerate(const char* className, tPhysicalChannelInfoList& records) {
    auto* supplier = create(className);
    // The 1 stands for a supplier that could not be created; no test expects this code, so it
    // cannot pass as a result.
    const i32 code = supplier ? enumerate(*supplier, records) : 1;
    nQVMRL100::deleteThroughClass(supplier);
    return code;
  }

 private:
  static nTarnEmu::tEmulatedDeviceOptions options(u32 deviceNumber) {
    nTarnEmu::tEmulatedDeviceOptions o;
    o.deviceNumber = deviceNumber;
    return o;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  nQVORB100::tGUID guid_;
  nQVMHWCF100::tMHWConfiguration* configuration_ = nullptr;
};

// The board's entries in the order of the walk; `internal` marks the two internal lists.
struct tWalkEntry {
  const tChannelDescriptor* entry;
  bool internal;
  bool digital;
};
std::vector<tWalkEntry> walkOf(const tBoardDescriptor& board) {
  const tBoardChannelList& l = *board.channels;
  // The order is the order in which records must appear. The positions carry meaning too: 1 and 2
  // are the internal lists and 4 is the digital one, so moving a list means changing the
  // conditions below.
  const tChannelDescriptor* const* lists[] = {l.aiChannels, l.internalAIChannels, l.internalAIChannels2,
                                              l.aoChannels, l.digitalChannels,    l.counterChannels};
  std::vector<tWalkEntry> out;
  for (u32 i = 0; i < 6; ++i)
    for (u32 n = 0; n < listLength(lists[i]); ++n) out.push_back({lists[i][n], i == 1 || i == 2, i == 4});
  return out;
}

class PhysicalChannelSuppliers : public testing::Test {
 protected:
  void TearDown() override { nQVPAL100::memClearFault(); }
  nTestSupport::tStartedLibrary library;
};
}  // namespace

// Compares each record with the catalogue entry it comes from, for both suppliers and every board.
// The catalogue is walked independently by walkOf, and the record at i + 1 must match the entry at
// i, because one record was there beforehand. The suppliers may differ in one point: the MFX one
// gives digital lines an alias.
TEST_F(PhysicalChannelSuppliers, EnumerateADeviceOfEveryBoard) {
  for (int r = 1; r <= static_cast<int>(kBoardCount); ++r) {
    const tBoardDescriptor& board = row(r);
    SCOPED_TRACE(board.modelName);
    tSupplierBench bench(board.productID, kFirstDeviceNumber + static_cast<u32>(r));
    const nQVORB100::tGUID guid = bench.device().board().deviceGUID();
    const std::vector<tWalkEntry> walk = walkOf(board);
    for (const char* className : {kBase, kMFX}) {
      SCOPED_TRACE(className);
      // Comparing the pointers is enough, since the loop runs over these very constants.
      const bool mfx = className == kMFX;
      tPhysicalChannelInfoList records;
      records.push_back(existingRecord());
      ASSERT_EQ(bench.enumerate(className, records), 0);
      ASSERT_EQ(records.size(), walk.size() + 1);
      EXPECT_EQ(nameOf(records[0]), "existing");
      // Restarts for each enumeration and runs on across ports, as the aliases do.
      u32 line = 0;
      for (std::size_t i = 0; i < walk.size(); ++i) {
        const tChannelDescriptor& e = *walk[i].entry;
        const tPhysicalChannelInfo& rec = records[i + 1];
        SCOPED_TRACE(nameOf(rec));
        EXPECT_EQ(rec.getName(), e.name);
        EXPECT_STREQ(rec.getExpert().c_str(), e.deviceExpertClass);
        EXPECT_EQ(rec.device, guid);
        EXPECT_EQ(rec.lineEntryWord, e.isLine);
        EXPECT_EQ(rec.channelClass, e.channelClass);
        if (walk[i].internal) {
          EXPECT_TRUE(rec.channelClass == 1 || rec.channelClass == 2);
          EXPECT_EQ(nameOf(rec)[0], '_');
        }
        // A digital entry is either a line or a port, and exactly one of the two flags is set for
        // it; entries of the other lists have both flags and both indexes at 0.
        EXPECT_EQ(rec.lineFlag, walk[i].digital && !e.isPort ? 1u : 0u);
        EXPECT_EQ(rec.portFlag, walk[i].digital ? e.isPort : 0u);
        EXPECT_EQ(rec.portIndex, walk[i].digital ? e.portIndex : 0u);
        EXPECT_EQ(rec.lineIndex, walk[i].digital ? e.lineIndex : 0u);
        Names lines;
        // Ports list their lines by name. For entries outside the digital list the loop condition
        // fails at once and an empty list is expected.
        for (u32 n = 0; walk[i].digital && n < listLength(e.lines); ++n) lines.push_back(narrow(e.lines[n]->name.get()));
        EXPECT_EQ(texts(rec.getExpansionList()), lines);
        const bool named = mfx && walk[i].digital && !e.isPort;
        // `line` advances just when the alias is expected, because the other branch is not
        // evaluated. Ports and analog channels therefore use up no number.
        EXPECT_EQ(texts(rec.getAliases()), named ? Names{"line" + std::to_string(line++)} : Names{});
      }
    }
  }
}

// Checks concrete values for one board, where the test above compares names and flags but not the
// mapped codes. The analog inputs are compared as sets, so their order is left open; for ao0 the
// lists have to match exactly.
TEST_F(PhysicalChannelSuppliers, KLT7610TListsItsTerminalConfigurationsAndUsages) {
  tSupplierBench bench(0x1930, kFirstDeviceNumber);
  tPhysicalChannelInfoList records;
  ASSERT_EQ(bench.enumerate(kMFX, records), 0);
  const std::set<i32> aiUsages = {1000010134, 1000010278, 1000010300, 1000010311, 1000010301,
                                  1000010302, 1000010303, 1000010322, 1000010323};
  for (u32 n = 0; n < 16; ++n) {
    const tPhysicalChannelInfo& ai = records[n];
    EXPECT_EQ(nameOf(ai), "ai" + std::to_string(n));
    // The first eight inputs have one configuration more: ai7 still lists 10106, ai8 does not.
    const std::set<i32> configurations =
        n < 8 ? std::set<i32>{10106, 10083, 10078} : std::set<i32>{10083, 10078};
    EXPECT_EQ(valueSet(ai.getSupportedTerminalConfigurationTypes()), configurations);
    EXPECT_EQ(valueSet(ai.getUsageTypes()), aiUsages);
  }
  bool sawAO0 = false;
  for (const tPhysicalChannelInfo& r : records) {
    // Found by name, because its position depends on how many internal channels come before it.
    if (nameOf(r) != "ao0") continue;
    sawAO0 = true;
    EXPECT_EQ(values(r.getSupportedTerminalConfigurationTypes()), Values{10083});
    EXPECT_EQ(values(r.getUsageTypes()), Values{1100010322});
  }
  // Without this the checks in the loop could be skipped unnoticed if the board had no ao0.
  EXPECT_TRUE(sawAO0);
}

// The number in an alias counts lines over the whole board and not within a port, giving "line0"
// to "line31". The same supplier object enumerates twice, because a count kept in the object and
// not reset would start the second pass at "line32".
TEST_F(PhysicalChannelSuppliers, FourPortBoardsNumberTheirLinesAcrossPortsOnEveryEnumeration) {
  for (int r : {4, 10, 27}) {
    const tBoardDescriptor& board = row(r);
    SCOPED_TRACE(board.modelName);
    // The count of 32 below holds for this shared list, so a row that no longer uses it stops here
    // with a clear cause.
    ASSERT_EQ(board.channels->digitalChannels, kFourPortDigitalChannels);
    tSupplierBench bench(board.productID, kFirstDeviceNumber + static_cast<u32>(r));
    auto* mfx = tSupplierBench::create(kMFX);
    ASSERT_NE(mfx, nullptr);
    Names first;
    for (int pass = 0; pass < 2; ++pass) {
      tPhysicalChannelInfoList records;
      ASSERT_EQ(bench.enumerate(*mfx, records), 0);
      Names aliases;
      for (const tPhysicalChannelInfo& rec : records) {
        const Names a = texts(rec.getAliases());
        // Ports have no alias on these boards, so the collected names come from lines alone.
        if (rec.portFlag) {
          EXPECT_TRUE(a.empty()) << nameOf(rec);
        }
        aliases.insert(aliases.end(), a.begin(), a.end());
      }
      ASSERT_EQ(aliases.size(), 32u);
      for (u32 n = 0; n < 32; ++n) EXPECT_EQ(aliases[n], "line" + std::to_string(n));
      // The first pass sets the reference; the comparison that follows says something from the
      // second pass on.
      if (pass == 0) first = aliases;
      EXPECT_EQ(aliases, first);
    }
    nQVMRL100::deleteThroughClass(mfx);

    tPhysicalChannelInfoList records;
    ASSERT_EQ(bench.enumerate(kBase, records), 0);
    for (const tPhysicalChannelInfo& rec : records) EXPECT_TRUE(rec.getAliases().empty()) << nameOf(rec);
  }
}

// If the board cannot be determined, the list must stay as it was. In one row the driver reports
// an ID that no catalogue row has, in the other reading it fails, and the driver's own code -50003
// must come through unchanged.
TEST_F(PhysicalChannelSuppliers, ProductIDThatCannotBeFoundAppendsNothing) {
  struct tCase {
    const char* what;
    std::optional<u32> productID;
    i32 driverFailure;
    i32 expected;
  };
  const tCase cases[] = {
      {"a product ID the catalogue lacks", 0xBEEF, 0, -223747},
      {"the product ID cannot be read", std::nullopt, -50003, -50003},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = kFirstDeviceNumber;
    // The device is still built as 0x1930; this changes what its driver reports when asked.
    options.driver.productID = c.productID;
    tSupplierBench bench(0x1930, options);
    // Set once the bench is complete, so its own set-up does not run into the failure.
    if (c.driverFailure) bench.device().driver().failCode(11, c.driverFailure);
    for (const char* className : {kBase, kMFX}) {
      tPhysicalChannelInfoList records;
      records.push_back(existingRecord());
      EXPECT_EQ(bench.enumerate(className, records), c.expected);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(nameOf(records[0]), "existing");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fixture boards

namespace {
// In these lists 5 ends the configurations and 33 ends the usages; neither is mapped. Code 4
// yields no configuration, so {4, 5} gives an empty list.
const u32 kNoConfiguration[] = {4, 5};
const u32 kSingleEndedAndDifferential[] = {0, 3, 5};
// The unmapped 7 stands before a valid 3, so a mapping that carried on after it would be noticed.
// kOddUsages does the same with 40 before 2.
const u32 kOddConfiguration[] = {0, 7, 3, 5};
const u32 kAIUsages[] = {0, 2, 33};
const u32 kOddUsages[] = {0, 40, 2, 33};
const u32 kDigitalUsages[] = {31, 32, 33};
const u32 kCounterUsages[] = {17, 33};

tChannelDescriptor entry(u32 kind, const char16_t* name, u32 channelClass, const u32* configurations, const u32* usages,
                         const char* expert) {
  // Fields not set below stay zero or null, which for a non-digital entry means no port, no lines
  // and no terminal name.
  tChannelDescriptor e{};
  e.kind = kind;
  e.name = name;
  e.channelClass = channelClass;
  e.terminalConfigurations = configurations;
  e.usages = usages;
  e.deviceExpertClass = expert;
  return e;
}
// `lines` decides the kind: with a list the entry is a port, with null it is a single line.
// `terminal` may be null for an entry without a terminal name.
tChannelDescriptor digitalEntry(const char16_t* name, u32 port, u32 line, const char* terminal,
                                const tChannelDescriptor* const* lines) {
  tChannelDescriptor e = entry(kChannelKindDigital, name, 0, kNoConfiguration, kDigitalUsages, lines ? "" : "dio");
  e.isLine = lines ? 0 : 1;
  e.portIndex = port;
  e.lineIndex = line;
  e.terminalName = terminal;
  e.isPort = lines ? 1 : 0;
  e.lines = lines;
  return e;
}

// A board of the fixture's lists; the rest of the record is empty.
struct tFixtureBoard {
  tBoardChannelList lists{};
  tBoardDescriptor board{};
  // The board points into this same object. A copied fixture would still refer to the lists of the
  // original, so fixtures are used in place.
  tFixtureBoard() { board.channels = &lists; }
  tPhysicalChannelInfoList enumerate(nQVTNX100::tPhysicalChannelSupplier& supplier, tStatus2& status) {
    tPhysicalChannelInfoList records;
    // Calls the board step directly with a made-up GUID, so neither a device nor a configuration
    // session is needed.
    supplier.enumerateBoard(board, nQVORB100::tGUID{1, 2, 3, {4}}, records, status);
    return records;
  }
};

// Analog inputs {4, 5} and {0, 3, 5}, an internal node, a port of two lines with terminal names,
// a counter; no analog outputs, no internal sensors.
struct tMappingFixture : tFixtureBoard {
  const tChannelDescriptor none = entry(kChannelKindAI, u"fa0", 0, kNoConfiguration, kAIUsages, "aiX");
  const tChannelDescriptor both = entry(kChannelKindAI, u"fa1", 0, kSingleEndedAndDifferential, kAIUsages, "aiX");
  const tChannelDescriptor node = entry(kChannelKindAI, u"_fnode", 2, kNoConfiguration, kAIUsages, "aiX");
  const tChannelDescriptor line0 = digitalEntry(u"fp/line0", 0, 0, "PFI8", nullptr);
  const tChannelDescriptor line1 = digitalEntry(u"fp/line1", 0, 1, nullptr, nullptr);
  // Declared before `port`, which takes its address; like the other lists it ends with a null
  // pointer.
  const tChannelDescriptor* const portLines[3] = {&line0, &line1, nullptr};
  const tChannelDescriptor port = digitalEntry(u"fp", 0, 0, "PFI7", portLines);
  const tChannelDescriptor counter = entry(kChannelKindCounter, u"fctr", 0, kNoConfiguration, kCounterUsages, "ctrX");
  const tChannelDescriptor* const ai[3] = {&none, &both, nullptr};
  const tChannelDescriptor* const internal[2] = {&node, nullptr};
  const tChannelDescriptor* const digital[4] = {&port, &line0, &line1, nullptr};
  const tChannelDescriptor* const counters[2] = {&counter, nullptr};
  // Lists not assigned here stay null, so a walk over this board also covers absent lists.
  tMappingFixture() {
    lists.aiChannels = ai;
    lists.internalAIChannels = internal;
    lists.digitalChannels = digital;
    lists.counterChannels = counters;
  }
};
}  // namespace

// One small board shows the mapping from catalogue codes to record values, with the supplier
// objects created directly instead of by name. Both suppliers must give the same records in list
// order and differ in the aliases alone.
TEST_F(PhysicalChannelSuppliers, FixtureBoardMapsItsListsAndNamesItsTerminals) {
  tMappingFixture fixture;
  nQVTNX100::tPhysicalChannelSupplier base;
  nQVTNX100::tMFXPhysicalChannelSupplier mfx;
  for (nQVTNX100::tPhysicalChannelSupplier* supplier : {&base, static_cast<nQVTNX100::tPhysicalChannelSupplier*>(&mfx)}) {
    const bool isMFX = supplier == &mfx;
    SCOPED_TRACE(isMFX ? "MFX" : "base");
    tStatus2 status;
    const tPhysicalChannelInfoList records = fixture.enumerate(*supplier, status);
    ASSERT_EQ(status.getCode(), 0);
    Names names;
    for (const auto& r : records) names.push_back(nameOf(r));
    EXPECT_EQ(names, (Names{"fa0", "fa1", "_fnode", "fp", "fp/line0", "fp/line1", "fctr"}));
    EXPECT_EQ(values(records[0].getSupportedTerminalConfigurationTypes()), Values{});
    // From {0, 3, 5} code 0 gives 10106, code 3 gives 10078, and 5 ends the list. The usages {0,
    // 2, 33} give two values in the same way.
    EXPECT_EQ(values(records[1].getSupportedTerminalConfigurationTypes()), (Values{10106, 10078}));
    EXPECT_EQ(values(records[1].getUsageTypes()), (Values{1000010134, 1000010278}));
    EXPECT_EQ(records[2].channelClass, 2u);
    EXPECT_EQ(texts(records[3].getExpansionList()), (Names{"fp/line0", "fp/line1"}));
    EXPECT_EQ(values(records[3].getUsageTypes()), (Values{1200010420, 1300010421}));
    EXPECT_EQ(values(records[6].getUsageTypes()), Values{1400010125});
    // The terminal name comes last, after the line's own alias.
    EXPECT_EQ(texts(records[3].getAliases()), isMFX ? Names{"PFI7"} : Names{});
    EXPECT_EQ(texts(records[4].getAliases()), isMFX ? (Names{"line0", "PFI8"}) : Names{});
    // line1 has no terminal name and keeps its number alone. It is "line1" although the port comes
    // first in the list, so the port, which has just its terminal name, was not counted.
    EXPECT_EQ(texts(records[5].getAliases()), isMFX ? Names{"line1"} : Names{});
  }
}

// Each row puts one bad code into the first entry and a good entry after it. The walk must stop at
// the bad one, leaving its record with what had been filled in, so the expected lists also show
// the order of the steps: configurations, usages, class.
TEST_F(PhysicalChannelSuppliers, CodesTheMapsLackAndUnknownClassesStopTheWalk) {
  struct tCase {
    const char* what;
    const u32* configurations;
    const u32* usages;
    u32 channelClass;
    Values expectedConfigurations;
    Values expectedUsages;
    i32 code;
    i32 line;
  };
  // Usages {0, 40, 2, 33} give 1000010134 for 0 and a 0 for the unmapped 40, and then end, so 2 is
  // not reached. With configuration 7 the usages are not even started. With class 3 both lists are
  // complete, because the class is checked after them.
  const tCase cases[] = {
      {"usage code 40", kSingleEndedAndDifferential, kOddUsages, 0, {10106, 10078}, {1000010134, 0}, -223744, 0},
      {"terminal configuration 7", kOddConfiguration, kAIUsages, 0, {10106, 0}, {}, -223744, 0},
      {"class code 3", kSingleEndedAndDifferential, kAIUsages, 3, {10106, 10078}, {1000010134, 1000010278}, -50150, 138},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFixtureBoard fixture;
    const tChannelDescriptor odd = entry(kChannelKindAI, u"odd", c.channelClass, c.configurations, c.usages, "aiX");
    // Valid in itself, so its absence from the result shows that the walk stopped.
    const tChannelDescriptor later = entry(kChannelKindAI, u"later", 0, kSingleEndedAndDifferential, kAIUsages, "aiX");
    const tChannelDescriptor* const ai[] = {&odd, &later, nullptr};
    fixture.lists.aiChannels = ai;
    nQVTNX100::tMFXPhysicalChannelSupplier supplier;
    tStatus2 status;
    const tPhysicalChannelInfoList records = fixture.enumerate(supplier, status);
    EXPECT_EQ(status.getCode(), c.code);
    // The map errors carry no line, hence the 0; the unknown class is raised with component and
    // line, and the component is checked for that row alone.
    EXPECT_EQ(status.getLine(), c.line);
    if (c.line) {
      EXPECT_STREQ(status.getFile(), "tPhysicalChannelSupplier");
    }
    // The failing record stays as far as it got; nothing after it is added.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(nameOf(records[0]), "odd");
    EXPECT_EQ(values(records[0].getSupportedTerminalConfigurationTypes()), c.expectedConfigurations);
    EXPECT_EQ(values(records[0].getUsageTypes()), c.expectedUsages);
    // The unknown class 3 is not copied into the record, which keeps 0.
    EXPECT_EQ(records[0].channelClass, 0u);
  }
}

// Fails the first allocation, then the second and so on, until an enumeration gets through without
// an error. A failed run must report -50352 and no other code; the run that gets through must have
// all seven records, so an allocation failure cannot pass as a shorter list.
TEST_F(PhysicalChannelSuppliers, AnAllocationFailureAnywhereIsMemoryFull) {
  tMappingFixture fixture;
  u32 failures = 0;
  for (u64 n = 1;; ++n) {
    // New in each round, so nothing left from a failed run can affect the next one.
    nQVTNX100::tMFXPhysicalChannelSupplier supplier;
    tStatus2 status;
    nQVPAL100::memFailAfter(n);
    const tPhysicalChannelInfoList records = fixture.enumerate(supplier, status);
    // Cleared before the checks, as they may allocate too.
    nQVPAL100::memClearFault();
    if (status.isNotFatal()) {
      EXPECT_EQ(records.size(), 7u);
      break;
    }
    EXPECT_EQ(status.getCode(), -50352) << "allocation " << n;
    ++failures;
  }
  // Guards the loop itself: if the fault did not take effect, the first round would succeed and
  // the test would end with 0 failures.
  EXPECT_GT(failures, 10u);
}
