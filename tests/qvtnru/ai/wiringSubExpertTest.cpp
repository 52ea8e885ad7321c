// The wiring sub-expert: names from a fixture pin table, the board without a pin table, the
// module model's naming, and names computed once.
#include "qvtnru/ai/tAIWiringSubExpert.h"

#include <map>

#include "framework/scanning/tSynchronousScanningProtocol.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVTNX100::tAIWiringSubExpert;

namespace {
const tCaseInsensitiveBasicString kChannelName(u"Dev1/ai3");
// Sorted by key: -1 stands for the key 0xFFFFFFFF.
const nQVTNR100::tBoardPinEntry kPins[] = {{-1, u"", 50},      {2, u"", 20},       {3, u"AI 3", 10}, {10, u"", 21},
                                           {11, u"", 11},      {262, u"", 30},     {402, u"", 22},   {403, u"", 40},
                                           {410, u"", 23},     {411, u"", 41}};
const nQVTNR100::tBoardPinTable kPinTable = {std::begin(kPins), std::end(kPins)};
// Skips entry -1 and stops before key 402, so pins 40, 41 and 50 are out of reach and the cases
// that use this table expect no excitation names.
const nQVTNR100::tBoardPinTable kInputPins = {kPins + 1, kPins + 6};  // 2, 3, 10, 11, 262

// Both names() and the first test look up exactly these IDs; a name kept under an ID that is not
// listed here would go unnoticed by every comparison below.
const u32 kIDs[] = {8649, 8654, 8655, 8853, 8650, 8659, 10676, 8660, 10677, 8677, 8657, 8658};

// A channel's terminal sub-expert and the channel attributes the names read (135, 6132, 6134,
// 6273), with a wiring sub-expert over them.
struct tWiring {
  explicit tWiring(const nQVTNR100::tBoardDescriptor* board, const char16_t* channelName = u"ai3")
      : bridge(135), excitationSource(6132), voltageOrCurrent(6134), resistance(6273) {
    // The configuration is filled before terminal.initialize receives it, and the defaults are set
    // only after that call, once the terminal's attributes have been set up.
    configure(configuration, channelName, u"Dev1");
    const u32 flag = 0;
    terminal.initialize(channel.map, &channel.owner, board, configuration, nullptr, &kChannelName, &flag, status);
    setDefault(terminal.terminalConfigurationAttribute(), 10106);
    setDefault(terminal.measurementTypeAttribute(), 10322);
    setDefault(terminal.frontEndInputAttribute(), tCaseInsensitiveBasicString());
    // wiring.initialize is given the attribute map and not these four attributes, so they are
    // entered in the map before it runs.
    for (nQVMEL200::tAttribute<i32>* a : {&bridge, &excitationSource, &voltageOrCurrent, &resistance}) {
      setDefault(*a, 0);
      channel.map.addAttribute(*a, status);
    }
    // Replaces the 0 from the loop with 10322, the same value as the measurement type above; the
    // current excitation case later changes it to 10134.
    setDefault(voltageOrCurrent, 10322);
    wiring.initialize(channel.map, &channel.owner, board, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // The non-empty names by attribute ID.
  std::map<u32, std::string> names() {
    std::map<u32, std::string> m;
    // A status of its own keeps a failed lookup out of `status`, which the tests check for the
    // result of computeNames.
    tStatus2 lookup;
    for (u32 id : kIDs) {
      auto* a = static_cast<nQVMEL200::tAttribute<tCaseInsensitiveBasicString>*>(wiring.getAttributeMap().getAttribute(id, lookup));
      if (!a) {
        // ASSERT_NE needs a function returning void, so a missing attribute is recorded as a
        // failure and skipped, and the remaining IDs are still read.
        ADD_FAILURE() << id;
        continue;
      }
      // Empty names are left out, so a comparison with an expected map is exact: a name too many
      // fails as surely as a missing one, and tNames{} means that all of them are empty.
      if (!a->getCurrentValue().empty()) m[id] = text(a->getCurrentValue());
    }
    return m;
  }

  tChannel channel;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nQVTNX100::tAITerminalSubExpert terminal;
  nQVMEL200::tAttribute<i32> bridge, excitationSource, voltageOrCurrent, resistance;
  tAIWiringSubExpert wiring;
  tStatus2 status;
};

using tNames = std::map<u32, std::string>;
}  // namespace

TEST(AIWiringSubExpert, InitializeGivesTwelveEmptyNames) {
  tWiring w(catalogueBoard("PCI-7566T"));
  for (u32 id : kIDs) {
    auto* a = static_cast<nQVMEL200::tAttribute<tCaseInsensitiveBasicString>*>(w.wiring.getAttributeMap().getAttribute(id, w.status));
    ASSERT_NE(a, nullptr) << id;
    EXPECT_EQ(a->getState(), nQVMEL200::kStateDefault);
    EXPECT_EQ(a->getOwner(), &w.channel.owner);
  }
  EXPECT_EQ(w.names(), tNames{});
  EXPECT_FALSE(w.wiring.namesGenerated());
}

TEST(AIWiringSubExpert, NamesFromThePinTable) {
  struct tCase {
    const char* label;
    const nQVTNR100::tBoardPinTable* pins;
    i32 configuration;
    i32 voltageOrCurrent;
    tNames names;
  };
  // For ai3 the pins lead back to their keys: key 3 gives pin 10 and the name "AI 3", key 11 (3 +
  // 8) gives pin 11, and key 262 gives pin 30. With the full table, 403 gives 40, 411 gives 41 and
  // -1 gives 50. Voltage excitation puts 40 and 41 under 8659 and 8660, current excitation under
  // 8657 and 8658; 8677 is the same for both.
  const tCase cases[] = {
      {"differential", &kInputPins, 10106, 10322, {{8654, "10"}, {8655, "11"}, {8853, "AI 3"}}},
      {"referenced single-ended", &kInputPins, 10083, 10322, {{8654, "10"}, {8655, "AIGND/3"}, {8853, "AI 3"}}},
      {"non-referenced single-ended", &kInputPins, 10078, 10322, {{8654, "10"}, {8655, "30"}, {8853, "AI 3"}}},
      {"voltage excitation", &kPinTable, 10106, 10322,
       {{8654, "10"}, {8655, "11"}, {8853, "AI 3"}, {8659, "40"}, {8660, "41"}, {8677, "50"}}},
      {"current excitation", &kPinTable, 10106, 10134,
       {{8654, "10"}, {8655, "11"}, {8853, "AI 3"}, {8657, "40"}, {8658, "41"}, {8677, "50"}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Names are computed once per sub-expert, so each case needs a new one. The fixture is
    // declared before `w` and therefore outlives the experts that were given its board.
    tFixtureBoard fixture("PCI-7566T");
    fixture.channels.pinTable = c.pins;
    tWiring w(&fixture.board);
    w.terminal.terminalConfigurationAttribute().setValue(c.configuration, w.status);
    setDefault(w.voltageOrCurrent, c.voltageOrCurrent);
    w.wiring.computeNames(w.terminal, w.status);
    EXPECT_EQ(w.status.getCode(), 0);
    EXPECT_TRUE(w.wiring.namesGenerated());
    EXPECT_EQ(w.names(), c.names);
  }
}

TEST(AIWiringSubExpert, NoPinsNoNames) {
  {
    // The QUBX-2730 has no pin table.
    tWiring w(catalogueBoard("QUBX-2730"), u"_ai0");
    // A board without pins is no error: the status stays 0 and the names count as generated,
    // although all of them are empty.
    w.wiring.computeNames(w.terminal, w.status);
    EXPECT_EQ(w.status.getCode(), 0);
    EXPECT_TRUE(w.wiring.namesGenerated());
    EXPECT_EQ(w.names(), tNames{});
  }
  // While the accessory scans the channel its codes stay unknown, which no pin of the board has.
  tFixtureBoard fixture("PCI-7566T");
  fixture.channels.pinTable = &kInputPins;
  tWiring w(&fixture.board);
  nQVSCI100::tSynchronousScanningProtocol protocol(w.status);
  // The pin table would give ai3 its names here, as in the differential case; the scanning
  // accessory alone makes them stay empty.
  protocol.setAccessoryScanning(true);
  w.terminal.setScanningProtocol(&protocol);
  w.wiring.computeNames(w.terminal, w.status);
  EXPECT_EQ(w.status.getCode(), 0);
  EXPECT_EQ(w.names(), tNames{});
}

// The terminal configuration is still the default 10106, yet 8655 gets the AIGND form that the pin
// table cases show only for 10083. The number in it is 404 for ai4, a key the table does not hold,
// and 8654 stays empty because key 4 is missing.
TEST(AIWiringSubExpert, TheGroundReferencedModuleNamesItsOwnInput) {
  tFixtureBoard fixture("PCI-7566T");
  fixture.channels.pinTable = &kInputPins;
  fixture.channels.accessoryModel = "4127";
  tWiring w(&fixture.board, u"ai4");  // no pin of key 4
  setDefault(w.resistance, 3);
  w.wiring.computeNames(w.terminal, w.status);
  EXPECT_EQ(w.names(), (tNames{{8655, "AIGND/404"}}));
}

TEST(AIWiringSubExpert, TheModuleModelsNames) {
  struct tCase {
    const char* label;
    const nQVTNR100::tBoardPinTable* pins;
    i32 bridge;
    i32 source;
    tNames names;
  };
  // For ai2 the full bridge takes its pins from keys 2, 10, 402 and 410, which give 20 to 23
  // behind the prefix "CH2/". The quarter bridge uses fixed words instead of pin numbers. Source
  // 10167 adds 10676 and 10677, and these two come even without a pin table.
  const tCase cases[] = {
      {"quarter bridge", &kPinTable, 10270, 10200,
       {{8654, "CH2/IN+"}, {8677, "CH2/QTR"}, {8659, "CH2/EX+"}, {8650, "QV-4147_qtr"}}},
      {"external excitation", &kPinTable, 10270, 10167,
       {{8654, "CH2/IN+"}, {8677, "CH2/QTR"}, {8659, "CH2/EX+"}, {8650, "QV-4147_qtr"}, {10676, "EX+"},
        {10677, "EX-"}}},
      {"full bridge", &kPinTable, 10182, 10200,
       {{8654, "CH2/20"}, {8655, "CH2/21"}, {8659, "CH2/22"}, {8660, "CH2/23"}}},
      {"no pin table", nullptr, 10270, 10167, {{10676, "EX+"}, {10677, "EX-"}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tFixtureBoard fixture("PCI-7566T");
    fixture.channels.pinTable = c.pins;
    fixture.channels.accessoryModel = "QV-4147";
    tWiring w(&fixture.board, u"ai2");
    w.bridge.setValue(c.bridge, w.status);
    w.excitationSource.setValue(c.source, w.status);
    w.wiring.computeNames(w.terminal, w.status);
    EXPECT_EQ(w.status.getCode(), 0);
    EXPECT_EQ(w.names(), c.names);
  }
}

TEST(AIWiringSubExpert, NamesAreComputedOnce) {
  tFixtureBoard fixture("PCI-7566T");
  fixture.channels.pinTable = &kInputPins;
  tWiring w(&fixture.board);
  // A measurement type outside the analog-input rows stops before any name; the next call tries
  // again.
  setDefault(w.terminal.measurementTypeAttribute(), 10420);
  w.wiring.computeNames(w.terminal, w.status);
  EXPECT_EQ(w.status.getCode(), -223744);
  EXPECT_FALSE(w.wiring.namesGenerated());
  EXPECT_EQ(w.names(), tNames{});

  // The old status still holds -223744, so the second attempt starts with a new one.
  tStatus2 status;
  setDefault(w.terminal.measurementTypeAttribute(), 10322);
  w.wiring.computeNames(w.terminal, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(w.names()[8655], "11");
  // Later changes of the terminal are not looked at.
  w.terminal.terminalConfigurationAttribute().setValue(10083, status);
  // Both changes would show if the names were computed again: 10083 would turn 8655 into
  // "AIGND/3", and 10420 is the type that made the first call fail. Code 0 and "11" prove that the
  // call returns before reading either.
  setDefault(w.terminal.measurementTypeAttribute(), 10420);
  w.wiring.computeNames(w.terminal, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(w.names()[8655], "11");
}
