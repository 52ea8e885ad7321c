// The serial-DAC runtime manager and its caldac stream helper on emulated boards: caldac numbers to
// bags, writes through the bags' pipelines, the bag codes, and the bags' life in the runtime.
#include "calibrationBench.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/runtime/tDacBagSettings.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTarnEmu::tCaldacWrite;

namespace {
class SerialDACRuntimeManager : public nTestSupport::CalibrationBench {
 protected:
  void SetUp() override {
    CalibrationBench::SetUp();
    ASSERT_TRUE(makeDevice(0x18B0));
  }
  // Returns a copy, so writes made later do not change a list already taken.
  std::vector<tCaldacWrite> writes() { return circuit().caldacLog(); }
};
}  // namespace

TEST_F(SerialDACRuntimeManager, CaldacNumbersChooseTheirBag) {
  struct tCase {
    i32 caldac;
    const char* bag;  // null: refused with -50003
  };
  // The cases sit on both sides of each boundary: 19 and 20, 33 and 34, 45 and 46. Selection has
  // no upper limit, so 100 still falls to the last bag, and it is the write that refuses it.
  const tCase cases[] = {{20, "AICalDacs"},      {33, "AICalDacs"},      {34, "AOChan0CalDacs"},
                         {45, "AOChan0CalDacs"}, {46, "AOChan1CalDacs"}, {100, "AOChan1CalDacs"},
                         {19, nullptr},          {-1, nullptr}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.caldac);
    tStatus2 status;
    // A new manager each pass, never closed explicitly. The next pass opens the same bags, which
    // works only if leaving the scope has given them back.
    tSerialDACRuntimeManager dacs("", guid(), status);
    dacs.open(status);
    dacs.selectCaldac(c.caldac, status);
    // The number is remembered even when the selection is refused.
    EXPECT_EQ(dacs.getCurrentCaldac(), c.caldac);
    if (c.bag) {
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_TRUE(dacs.getSelectedBag() == c.bag);
      EXPECT_NE(dacs.getSelectedWriter(), nullptr);
    } else {
      EXPECT_EQ(status.getCode(), -50003);
      EXPECT_TRUE(dacs.getSelectedBag().empty());
      EXPECT_EQ(dacs.getSelectedWriter(), nullptr);
    }
  }
}

TEST_F(SerialDACRuntimeManager, WritesReachTheSelectedCaldac) {
  tStatus2 status;
  tSerialDACRuntimeManager dacs("", guid(), status);
  // Selecting the number already current returns before any bag is looked up, so it raises no
  // error although nothing is open. A different number would give -50004 here.
  dacs.selectCaldac(9, status);  // the initial number: nothing happens
  EXPECT_EQ(status.getCode(), 0);
  dacs.write(5, status);
  EXPECT_EQ(status.getCode(), -223748);  // not opened

  // The one status is shared by the calls that follow, so the old error has to go before their
  // success can be checked.
  status.clear();
  dacs.open(status);
  ASSERT_TRUE(dacs.isStarted());
  dacs.selectCaldac(20, status);
  dacs.write(17, status);
  // Kept to show that a second selection within the bag reuses the pipeline.
  nQVMSRL100::iOutputStream* writer = dacs.getSelectedWriter();
  dacs.selectCaldac(21, status);  // same bag: the writer stays, the number changes
  EXPECT_EQ(dacs.getSelectedWriter(), writer);
  dacs.write(18, status);
  dacs.selectCaldac(55, status);
  dacs.write(200, status);
  dacs.selectCaldac(34, status);  // no constant of its own, still a caldac of the AO channel 0 bag
  dacs.write(4, status);
  EXPECT_EQ(status.getCode(), 0);
  // The log keeps the order of the calls across all three bags, and one zero status at the end
  // covers every selection and write above.
  EXPECT_EQ(writes(), (std::vector<tCaldacWrite>{{20, 17}, {21, 18}, {55, 200}, {34, 4}}));

  // Caldac 100 selects the AO channel 1 bag, which refuses a caldac not its own.
  dacs.selectCaldac(100, status);
  // The selection itself succeeds; the error comes from the write. The log stays at four entries
  // and the board drops nothing, so the refused value never got as far as the bus.
  dacs.write(1, status);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_EQ(writes().size(), 4u);
  EXPECT_EQ(circuit().droppedCaldacWrites(), 0u);

  status.clear();
  dacs.close(status);
  EXPECT_EQ(status.getCode(), 0);
  dacs.write(1, status);
  EXPECT_EQ(status.getCode(), -223748);

  // Opened again, on a runtime of its own, and closed again.
  for (u32 round = 0; round < 2; ++round) {
    // A new status each round keeps an error from one round out of the next. The rounds write 9
    // and then 10, so the last entry in the log proves that the second opening worked too.
    tStatus2 again;
    dacs.open(again);
    ASSERT_TRUE(dacs.isStarted());
    dacs.selectCaldac(22, again);
    dacs.write(9 + round, again);
    dacs.close(again);
    EXPECT_EQ(again.getCode(), 0);
  }
  EXPECT_EQ(writes().back(), (tCaldacWrite{22, 10}));
}

// 301 presets each bag's caldacs to mid-scale; 300 reloads every caldac with a constant of its own
// from the EEPROM, in the order AI, AO 0, AO 1 (34 and 35 have none).
TEST_F(SerialDACRuntimeManager, BagCodes) {
  // 3 is neither mid-scale (128) nor any constant stored below (120 to 155), so a caldac still at
  // 3 was not touched.
  for (u32 c = 20; c <= 55; ++c) circuit().setCaldac(c, 3);
  for (u32 c = 20; c <= 55; ++c) {
    tStatus2 s;
    u8 bytes[2] = {static_cast<u8>(c + 100), 0};
    // Each constant takes two bytes, low byte first, from 0x300: caldac 20 has its own at 0x328
    // and gets 120 there.
    device->eeprom().write(0x300 + 2 * c, bytes, 2, s);
  }
  circuit().clearCaldacLog();
  tStatus2 status;
  tSerialDACRuntimeManager dacs("", guid(), status);
  dacs.open(status);
  dacs.sendCode301ToAIBag(status);
  EXPECT_EQ(circuit().caldacCode(20), 128);
  // The AI code must leave the AO bags alone, so 34 keeps its starting value until the AO bags are
  // sent theirs.
  EXPECT_EQ(circuit().caldacCode(34), 3);
  dacs.sendCode301ToAOBags(status);
  EXPECT_EQ(circuit().caldacCode(34), 128);
  EXPECT_EQ(circuit().caldacCode(55), 128);

  // Drops the mid-scale writes, so the list compared below holds those of code 300 alone.
  circuit().clearCaldacLog();
  dacs.sendCode300ToAllBags(status);
  EXPECT_EQ(status.getCode(), 0);
  // Caldacs 20 to 33 and 36 to 55 make 34 writes in rising order, which is also the bag order.
  std::vector<tCaldacWrite> expected;
  for (u32 c = 20; c <= 55; ++c)
    if (c != 34 && c != 35) expected.push_back({c, static_cast<u16>(c + 100)});
  EXPECT_EQ(writes(), expected);
  // Having no constant, 34 is passed over by the reload and keeps the mid-scale value from 301.
  EXPECT_EQ(circuit().caldacCode(34), 128);

  dacs.close(status);
  // Sending to a bag needs an open manager just as write does, and gives the same code when there
  // is none.
  for (auto send : {&tSerialDACRuntimeManager::sendCode300ToAIBag, &tSerialDACRuntimeManager::sendCode301ToAOBags}) {
    tStatus2 s;
    (dacs.*send)(s);
    EXPECT_EQ(s.getCode(), -223748);
  }
}

// While an external calibration holds the EEPROM, 300 reloads the constants it has just stored.
TEST_F(SerialDACRuntimeManager, ReloadFollowsTheEEPROMSetInUse) {
  // One caldac from the AI bag and one from the AO channel 0 bag, so the reload is checked through
  // two pipelines.
  for (u32 c : {20u, 40u}) {
    tStatus2 s;
    const u8 working[2] = {11, 0}, external[2] = {99, 0};
    device->eeprom().write(0x300 + 2 * c, working, 2, s);
    // The external set lies 0x80 above the working one: caldac 20 is at 0x328 and 0x3A8. The
    // different values, 11 and 99, show which set a reload has read.
    device->eeprom().write(0x380 + 2 * c, external, 2, s);
  }
  tStatus2 status;
  tSerialDACRuntimeManager dacs("", guid(), status);
  dacs.open(status);
  {
    // Lives only in this block; its destruction is what gives the EEPROM back before the last
    // reload.
    tEEPROMRuntimeManager eeprom("", guid(), 0x18B0, status);
    eeprom.open(kEEPROMModeExternalCalibration, status);
    eeprom.start(status);
    dacs.sendCode300ToAllBags(status);
    EXPECT_EQ(circuit().caldacCode(20), 99);
    EXPECT_EQ(circuit().caldacCode(40), 99);
    // In ordinary mode the reload reads the working set again, although this manager still holds
    // the EEPROM.
    eeprom.setMode(kEEPROMModeOrdinary, status);
    eeprom.start(status);
    dacs.sendCode300ToAIBag(status);
    EXPECT_EQ(circuit().caldacCode(20), 11);
    // Goes back to the external mode on purpose, so that the last reload can find the working set
    // only through the release at the end of the block and not through a mode left ordinary.
    eeprom.setMode(kEEPROMModeExternalCalibration, status);
    eeprom.start(status);
  }
  dacs.sendCode300ToAOBags(status);  // the EEPROM given back: the working set
  EXPECT_EQ(status.getCode(), 0);
  // This caldac stood at 99 after the external reload, so 11 proves a new read.
  EXPECT_EQ(circuit().caldacCode(40), 11);
}

TEST_F(SerialDACRuntimeManager, BagsHeldByAnotherManagerAreRefused) {
  tStatus2 first, second;
  tSerialDACRuntimeManager a("", guid(), first);
  a.open(first);
  tSerialDACRuntimeManager b("", guid(), second);
  // The first manager still has the bags, so this open fails as a whole and leaves the second one
  // not started.
  b.open(second);
  EXPECT_EQ(first.getCode(), 0);
  EXPECT_EQ(second.getCode(), -200324);
  EXPECT_FALSE(b.isStarted());
  tStatus2 status;
  // Closing a manager that never started must raise nothing, as the same status is carried through
  // to the last check. Once the first is closed too, a third can take the bags.
  b.close(status);
  a.close(status);
  tSerialDACRuntimeManager c("", guid(), status);
  c.open(status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(SerialDACRuntimeManager, SelectionBeforeOpenFindsNoBag) {
  tStatus2 status;
  tSerialDACRuntimeManager dacs("", guid(), status);
  dacs.selectCaldac(25, status);
  EXPECT_EQ(status.getCode(), -50004);
  // The status also carries the place where the error was raised, and the test pins it, so moving
  // that place fails here even when the code is unchanged.
  EXPECT_STREQ(status.getFile(), "source/qvmfxr/zrk/tarnseries/cal/managers/tCalDacStreamHelper");
  EXPECT_EQ(status.getLine(), 228);
}

namespace {
// The helper over a runtime and change list of the test's own.
class CalDacStreamHelper : public nTestSupport::CalibrationBench {
 protected:
  void SetUp() override {
    CalibrationBench::SetUp();
    ASSERT_TRUE(makeDevice(0x18B0));
    tStatus2 status;
    runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override {
    tStatus2 status;
    // Undone in reverse order of creation, the change list before the runtime.
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    CalibrationBench::TearDown();
  }
  nQVMRL110::iRuntime* runtime = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
};
}  // namespace

TEST_F(CalDacStreamHelper, LocalPipelinesOnceEach) {
  tStatus2 status;
  tCalDacStreamHelper helper(runtime, changes, guid(), "", status);
  // All ones is the answer for a bag that has not been added.
  EXPECT_EQ(helper.getBagPrimitiveID("AICalDacs"), 0xFFFFFFFFu);
  helper.addBag("AICalDacs", status);
  const u32 id = helper.getBagPrimitiveID("AICalDacs");
  // Adding a bag again changes nothing: its identifier stays, and two bags of three primitives
  // give 6 changes, not 9.
  helper.addBag("AICalDacs", status);
  helper.addBag("AOChan0CalDacs", status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(helper.getBagPrimitiveID("AICalDacs"), id);
  ASSERT_EQ(changes->getChangeCount(), 6u);

  char text[40];
  // The device's identifier in text form ends the dispatcher's name, as checked below, which keeps
  // the names of different devices apart.
  guid().toText(text);
  struct tExpected {
    const char* cls;
    u32 environment;
  };
  const tExpected expected[] = {
      {"nQVTNR100::tDacBagSupervisor", 2},
      {"nQVLMSRL100::tOutputStreamDispatcherPrimitiveSupervisor", 2},
      {"nQVLMSRL100::tOutputStreamProxyPrimitiveSupervisor", 1},
  };
  // Each bag adds its three primitives in the same order, so i % 3 picks the kind: changes 0 to 2
  // are the AI bag's and 3 to 5 those of AO channel 0.
  for (u32 i = 0; i < 6; ++i) {
    const auto change = changes->getChange(i);
    EXPECT_STREQ(change.supervisorClassName, expected[i % 3].cls);
    EXPECT_EQ(change.environment->getEnvironment(), expected[i % 3].environment);
    EXPECT_EQ(change.environment->getValue(), 0u);
  }
  const auto* bag = nQVORB100::castTo<const tDacBagSettings>(changes->getChange(3).settings);
  ASSERT_NE(bag, nullptr);
  EXPECT_TRUE(bag->identifier.getKindName() == "AOChan0CalDacs");
  EXPECT_EQ(bag->identifier.getDevice(), guid());
  const auto* dispatcher =
      nQVORB100::castTo<const nQVLMSRL100::tUserKernelProxyPrimitiveSettings>(changes->getChange(4).settings);
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_TRUE(dispatcher->dispatcherName ==
              (std::string("nQVTNR100::tCalDacStreamHelper::AOChan0CalDacs::") + text).c_str());
  // This link ties the dispatcher to its bag; with another bag's identifier the writes would go to
  // the wrong caldacs.
  EXPECT_EQ(dispatcher->linkedStreamPrimitiveID, helper.getBagPrimitiveID("AOChan0CalDacs"));

  helper.removeAll(status);
  EXPECT_EQ(helper.getBagPrimitiveID("AICalDacs"), 0xFFFFFFFFu);
  // After removal the bag is unknown again, and asking for its stream gives null together with an
  // error.
  EXPECT_EQ(helper.getBagStream("AICalDacs", status), nullptr);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(CalDacStreamHelper, RemoteHostGetsNetworkPipelines) {
  tStatus2 status;
  // A host name that is not empty is the only difference from the local case, and it decides which
  // dispatcher and proxy classes are used.
  tCalDacStreamHelper helper(runtime, changes, guid(), "calhost", status);
  helper.addBag("AOChan1CalDacs", status);
  ASSERT_EQ(changes->getChangeCount(), 3u);
  const auto dispatcher = changes->getChange(1);
  const auto proxy = changes->getChange(2);
  EXPECT_STREQ(dispatcher.supervisorClassName, "nQVMSRL100::tOutputStreamNetworkDispatcherPrimitiveSupervisor");
  EXPECT_EQ(dispatcher.environment->getEnvironment(), 2u);
  EXPECT_STREQ(proxy.supervisorClassName, "nQVMSRL100::tOutputStreamNetworkProxyPrimitiveSupervisor");
  EXPECT_EQ(proxy.environment->getEnvironment(), 1u);
  // The local proxy has 0 here, so the environment value also depends on the pipeline being a
  // network one.
  EXPECT_EQ(proxy.environment->getValue(), 10u);
  // Both ends must agree on the data width and the host, so the same checks run on each.
  for (const auto& change : {dispatcher, proxy}) {
    const auto* s = nQVORB100::castTo<const nQVMSRL100::tNetworkProxyPrimitiveSettings>(change.settings);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rawDataWidth, 2u);
    EXPECT_TRUE(s->hostName == "calhost");
  }
}

TEST_F(CalDacStreamHelper, MissingRuntimeOrChangeList) {
  struct tCase {
    bool runtime;
    bool changes;
    i32 line;
  };
  // Both cases give the same code, so only the line tells a missing runtime (51) from a missing
  // change list (53).
  for (const tCase& c : {tCase{false, true, 51}, tCase{true, false, 53}}) {
    tStatus2 status;
    tCalDacStreamHelper helper(c.runtime ? runtime : nullptr, c.changes ? changes : nullptr, guid(), "", status);
    EXPECT_EQ(status.getCode(), -50004);
    EXPECT_EQ(status.getLine(), c.line);
  }
  tStatus2 status;
  tCalDacStreamHelper helper(nullptr, changes, guid(), "", status);
  // Clears the constructor's error, so that the line read next can only come from removeAll.
  status.clear();
  helper.removeAll(status);
  EXPECT_EQ(status.getLine(), 339);
  // A separate status, so the code checked is the one addBag raises itself and not one left by
  // removeAll.
  tStatus2 adding;
  helper.addBag("AICalDacs", adding);
  EXPECT_EQ(adding.getCode(), -50004);
}
