// The route-specifier strategy and its factory, and the routing library behind them: a compiled route
// is a primitive of the task that the device's registrar writes into the emulated timing chip.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/routing/routingStatus.h"
#include "framework/routing/terminalOperation.h"
#include "qvtnru/experts/routeStrategyFactory.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/experts/routeTask.h"

namespace {
using namespace nRouteTest;
using nQVMRU220::tRouteSpecifier;
using nQVTNX100::tMRURouteSpecifierStrategy;

// A parameter block of another class.
class tOtherBlock final : public nQVTNX100::iRouteSpecifierStrategyParamBlock {};

// A warning, being positive, lets the factory go on and stays in the status. An error already
// there, being negative, stops it before the parameter block is judged, so a null block under -5
// still reports -5 and not -89000.
TEST(RouteSpecifierStrategy, TheFactoryWantsTheLibrarysParameterBlock) {
  nTestSupport::tStartedLibrary library;
  nQVTNX100::tMRURouteSpecifierStrategyParamBlock block;
  tOtherBlock other;
  struct tCase {
    const nQVTNX100::iRouteSpecifierStrategyParamBlock* block;
    i32 before;
    i32 after;
    bool created;
  };
  const tCase cases[] = {
      {&block, 0, 0, true},
      {&block, 7, 7, true},         // a warning stays
      {nullptr, 0, -89000, false},  // no block
      {&other, 7, -89000, false},   // another class; the error replaces the warning
      {&block, -5, -5, false},      // an error already there: nothing created, nothing changed
      {nullptr, -5, -5, false},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    status.setCode(c.before);
    nQVTNX100::iRouteSpecifierStrategy* strategy = nQVTNX100::createRouteSpecifierStrategy(c.block, status);
    EXPECT_EQ(status.getCode(), c.after) << c.before;
    EXPECT_EQ(strategy != nullptr, c.created) << c.before;
    // The cast succeeds exactly when a strategy was created: a null strategy casts to null, and
    // true has to differ from !created. For a created row the comparison is true against false,
    // for a refused row false against true.
    EXPECT_NE(dynamic_cast<tMRURouteSpecifierStrategy*>(strategy) != nullptr, !c.created);
    // Deleting null does nothing, so the refused rows need no branch here.
    delete strategy;
  }
  // With an allocation fault armed, the factory has to return null and report -50352 even though
  // the block is the right one. The expectations do not leave the test when they fail, so the
  // fault is cleared in either case and does not reach the teardown or later tests.
  nQVPAL100::memFailAfter(1);
  tStatus2 status;
  EXPECT_EQ(nQVTNX100::createRouteSpecifierStrategy(&block, status), nullptr);
  EXPECT_EQ(status.getCode(), -50352);
  nQVPAL100::memClearFault();
}

// The names in the class registry have to yield objects that work together: a block created by
// name is accepted by the factory just as one declared on the stack is. The objects made by name
// are destroyed through their class, the one made by the factory with a plain delete.
TEST(RouteSpecifierStrategy, ConcreteAndAbstractByName) {
  nTestSupport::tStartedLibrary library;
  tStatus2 status;
  auto* strategy =
      nQVTNR100::createByName<nQVTNX100::iRouteSpecifierStrategy>("nQVTNX100::tMRURouteSpecifierStrategy", status);
  auto* block = nQVTNR100::createByName<nQVTNX100::iRouteSpecifierStrategyParamBlock>(
      "nQVTNX100::tMRURouteSpecifierStrategyParamBlock", status);
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_NE(strategy, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(nQVORB100::castTo<tMRURouteSpecifierStrategy>(strategy), nullptr);
  // The block made by name selects the strategy.
  nQVTNX100::iRouteSpecifierStrategy* made = nQVTNX100::createRouteSpecifierStrategy(block, status);
  EXPECT_NE(made, nullptr);
  delete made;
  nQVMRL100::deleteThroughClass(strategy);
  nQVMRL100::deleteThroughClass(block);
  // The two interfaces are registered as well, so looking them up by name succeeds, but creating
  // an instance gives null and -88306.
  for (const char* name : {"nQVTNX100::iRouteSpecifierStrategy", "nQVTNX100::iRouteSpecifierStrategyParamBlock"}) {
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, code);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(c->isAbstract());
    EXPECT_EQ(c->newInstance(code), nullptr);
    EXPECT_EQ(code, -88306) << name;
  }
}

// The owner arrives as a plain tObject, so the strategy has to find out whether it is the settings
// manager. Null and an object of another class both give -89000, and the call count shows that the
// route specifier behind the strategy is not initialized in those cases.
TEST(RouteSpecifierStrategy, InitializeWantsTheTasksSettingsManager) {
  tRouteTask task;
  nQVTNX100::tMRURouteSpecifierStrategyParamBlock notAManager;
  struct tCase {
    nQVORB100::tObject* owner;
    i32 code;
    u32 initialized;
  };
  const tCase cases[] = {{nullptr, -89000, 0}, {&notAManager, -89000, 0}, {task.owner(), 0, 1}};
  for (const tCase& c : cases) {
    tMRURouteSpecifierStrategy strategy;
    tStatus2 status;
    strategy.initialize(c.owner, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(strategy.getRouteSpecifier().callCount(tRouteSpecifier::kInitialize), c.initialized);
  }
  // Nothing under an error.
  tMRURouteSpecifierStrategy strategy;
  tStatus2 status;
  // The null owner would give -89000 by itself, so the unchanged -1 shows that the earlier error
  // is respected before the owner is looked at.
  status.setCode(-1);
  strategy.initialize(nullptr, status);
  EXPECT_EQ(status.getCode(), -1);
}

// A strategy over the task, on one board.
class RouteSpecifier : public testing::TestWithParam<u32> {
 protected:
  // The owner and the device are set once per test. After that, route() may be called repeatedly
  // on the same strategy, which the recompile tests depend on.
  void SetUp() override {
    strategy.initialize(task.owner(), status);
    strategy.setDefaultDevice(device(), status);
    ASSERT_EQ(status.getCode(), 0);
  }
  const nQVORB100::tGUID& device() const { return task.devices[GetParam()]; }
  nTarnEmu::tBoard& board() { return *task.boards[GetParam()]; }
  const tRouteSpecifier& specifier() const { return strategy.getRouteSpecifier(); }
  // Sets each input of the search again and compiles, so no terminal or modifier is left over from
  // an earlier call. The calls share the fixture's status, so a test that provokes an error has to
  // clear it before it routes again. Identical terminals are made an error here, which the PFI7
  // case of the routing codes needs.
  void route(const char16_t* source, const char16_t* destination, u32 modifiers = 0) {
    strategy.setSource(tRouteName(source), status);
    strategy.setDestination(tRouteName(destination), status);
    strategy.setSignalModifiers(modifiers, status);
    strategy.setErrorOnIdenticalTerminals(1, status);
    strategy.compile(status);
  }
  using tRouteName = nQVTVXS100::tCaseInsensitiveBasicString;

  // The task is declared before the strategy and so is destroyed after it: the manager and the
  // boards still exist when the strategy goes.
  tRouteTask task;
  tStatus2 status;
  tMRURouteSpecifierStrategy strategy;
};
// The parameter indexes the task's boards and devices and kRouteBoards alike, so the enumerators
// have to keep the order of that table.
INSTANTIATE_TEST_SUITE_P(PCIOBRAndKS, RouteSpecifier, testing::Values(kPCI, kOBR, kKS));

TEST_P(RouteSpecifier, ACompiledRouteIsAPrimitiveItsRegistrarWritesAndPutsBack) {
  route(u"ai/SampleClockTimebase", u"ai/SampleClock");
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(strategy.expectsControlOperations(status), 1u);
  const tControlOperation commit = strategy.getCommitControlOperation(status);
  const tControlOperation uncommit = strategy.getUncommitControlOperation(status);
  // Commit and uncommit name the same primitive and differ only in the control code, 1 against 4.
  EXPECT_EQ(commit.code, 1u);
  EXPECT_EQ(uncommit.code, 4u);
  EXPECT_EQ(commit.primitiveID, uncommit.primitiveID);
  EXPECT_TRUE(task.manager.holdsPrimitiveID(commit.primitiveID));
  // This is a reference into the specifier's route, so it is used only until the release further
  // down. The selector number needed later is copied.
  const auto& settings = specifier().getRoute().settings;
  ASSERT_EQ(settings.size(), 2u);

  // One selector holds something before: it gets it back.
  const u32 first = settings[0].selector;
  i32 code = 0;
  nQVPAL100::tBusMapping* zrk = board().bus().map(1, 0, 0, 0, &code);
  ASSERT_NE(zrk, nullptr);
  // The bank is reached through two registers: the selector number goes to the address register
  // first, then its entry to the data register. The entry is input 9, inverted, so an uncommit
  // that merely cleared the selector would be noticed.
  nQVPAL100::busWrite16(zrk->base + nQVMRU220::tSelectorBankRegisters::kAddressOffset, static_cast<u16>(first));
  nQVPAL100::busWrite16(zrk->base + nQVMRU220::tSelectorBankRegisters::kDataOffset,
                        nQVMRU220::tSelectorBankRegisters::selectorEntry(9, 1));
  board().bus().unmap(&zrk, nullptr);
  // The snapshot is taken after the preset and before the commit. Comparing the whole bank
  // afterwards also catches a change to a selector that the route does not use.
  const std::string before = bankText(board());

  task.runtime->control(commit, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);
  for (const nQVMRU220::tSelectorSetting& s : settings) {
    const auto set = board().selectorSetting(s.selector);
    ASSERT_TRUE(set) << s.selector;
    EXPECT_EQ(set->input, s.input);
    EXPECT_EQ(set->inverted, s.inverted != 0);
  }
  task.runtime->control(uncommit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(bankText(board()), before);
  EXPECT_EQ(board().selectorSetting(first), (nTarnEmu::tSelectorSetting{9, true}));

  // Released: the primitive and its ID are given back; nothing is expected any more.
  strategy.release(status);
  EXPECT_EQ(strategy.expectsControlOperations(status), 0u);
  EXPECT_FALSE(task.manager.holdsPrimitiveID(commit.primitiveID));
  // The old commit operation is played once more with an ID that has been given back. The runtime
  // has to refuse it instead of writing to the board.
  task.runtime->control(commit, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
}

// No uncommit is played here, so the release itself has to restore the bank. That the bank holds
// something is asserted first, since otherwise the final comparison with an empty text would prove
// nothing.
TEST_P(RouteSpecifier, ARouteTakenDownWhileInTheBoardPutsItBack) {
  route(u"ai/SampleClockTimebase", u"ai/SampleClock");
  task.runtime->control(strategy.getCommitControlOperation(status), nullptr, nullptr, status);
  ASSERT_FALSE(bankText(board()).empty());
  strategy.release(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(bankText(board()), "");
}

// Control operations carry the primitive's ID, so a compile that replaces a route has to keep the
// ID for operations handed out earlier to stay usable.
TEST_P(RouteSpecifier, ARecompiledRouteKeepsItsPrimitive) {
  route(u"ai/SampleClockTimebase", u"ai/SampleClock");
  const u32 id = strategy.getCommitControlOperation(status).primitiveID;
  route(u"PFI1", u"ai/SampleClock", 2);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(strategy.getCommitControlOperation(status).primitiveID, id);
  task.runtime->control(strategy.getCommitControlOperation(status), nullptr, nullptr, status);
  // The inverted route passes an odd number of inverting inputs.
  u32 inversions = 0;
  // Each inverting input flips the signal once: one or three flips leave it inverted, two cancel
  // out. The sum therefore has to be odd for modifier 2.
  for (const nQVMRU220::tSelectorSetting& s : specifier().getRoute().settings) {
    EXPECT_EQ(board().selectorSetting(s.selector)->inverted, s.inverted != 0);
    inversions += s.inverted;
  }
  EXPECT_EQ(inversions % 2, 1u);
}

// A compile with nothing changed hands the same route over again; a change of anything the route
// was searched from (destination, modifiers, the device's entry in the hardware configuration) is
// followed by the next compile, each result the one a fresh specifier compiles.
TEST_P(RouteSpecifier, ARecompileFollowsEachChangeOfWhatTheRouteWasSearchedFrom) {
  using tSettings = std::vector<std::tuple<u32, u32, u32>>;
  // Copies the route into tuples that can be compared and that stay valid when the specifier
  // compiles again.
  const auto settingsOf = [](const tRouteSpecifier& s) {
    tSettings out;
    for (const nQVMRU220::tSelectorSetting& x : s.getRoute().settings) out.emplace_back(x.selector, x.input, x.inverted);
    return out;
  };
  // Compiles the same inputs in a new strategy, which has no earlier route to hand back. Its
  // result is the reference for what the long-lived strategy should have found.
  const auto fresh = [&](const char16_t* source, const char16_t* destination, u32 modifiers) {
    tMRURouteSpecifierStrategy other;
    tStatus2 s;
    other.initialize(task.owner(), s);
    other.setDefaultDevice(device(), s);
    other.setSource(tRouteName(source), s);
    other.setDestination(tRouteName(destination), s);
    other.setSignalModifiers(modifiers, s);
    other.setErrorOnIdenticalTerminals(1, s);
    other.compile(s);
    EXPECT_EQ(s.getCode(), 0);
    return settingsOf(other.getRouteSpecifier());
  };
  route(u"PFI1", u"ai/SampleClock");
  ASSERT_EQ(status.getCode(), 0);
  const u32 id = strategy.getCommitControlOperation(status).primitiveID;
  const tSettings plain = settingsOf(specifier());
  route(u"PFI1", u"ai/SampleClock");
  EXPECT_EQ(settingsOf(specifier()), plain);

  struct tCase {
    const char16_t* destination;
    u32 modifiers;
  };
  // Each row differs from the route before it: first the destination changes, then the destination
  // and the modifiers, then the modifiers alone. The last row returns to the starting inputs and
  // so must give the plain settings again.
  for (const tCase& c : {tCase{u"ai/StartTrigger", 0}, tCase{u"ai/SampleClock", 2}, tCase{u"ai/SampleClock", 0}}) {
    route(u"PFI1", c.destination, c.modifiers);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(strategy.getCommitControlOperation(status).primitiveID, id);
    EXPECT_EQ(settingsOf(specifier()), fresh(u"PFI1", c.destination, c.modifiers));
  }
  EXPECT_EQ(settingsOf(specifier()), plain);
  // Shows that the modifier really changes the settings. If both routes were equal, a compile that
  // ignored the modifier would pass the loop above.
  EXPECT_NE(fresh(u"PFI1", u"ai/SampleClock", 2), plain);

  // The device withdrawn from the hardware configuration, entered without its registrar, then as it was.
  const nQVORB100::tGUID d = device();
  const nQVPAL100::tWString name(kRouteBoards[GetParam()].name);
  tStatus2 local;
  // The registrar's name is taken from the catalogue so that the device can be entered again at
  // the end as the task entered it.
  const char* registrar = nQVTNR100::findBoard(kRouteBoards[GetParam()].productID, local)->channels->routableRegistrar;
  // The strategy's inputs stay the same from here on and only the configuration changes. Without
  // an entry the compile gives -50004 and drops the earlier route; with an entry that lacks a
  // registrar it gives kStatusNoTopography. The status is cleared after each, because the next
  // route() reuses it.
  nQVMHWCF100::tDeviceConfiguration::removeDevice(d);
  route(u"PFI1", u"ai/SampleClock");
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(strategy.expectsControlOperations(status), 0u);
  status.clear();
  nQVMHWCF100::tDeviceConfiguration::addDevice(d, name, {}, local);
  route(u"PFI1", u"ai/SampleClock");
  EXPECT_EQ(status.getCode(), nQVMRU220::kStatusNoTopography);
  status.clear();
  nQVMHWCF100::tDeviceConfiguration::addDevice(d, name, {}, local, registrar);
  ASSERT_EQ(local.getCode(), 0);
  route(u"PFI1", u"ai/SampleClock");
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(settingsOf(specifier()), plain);
}

// Neither an empty destination name nor an empty list is an error. Even the unknown source goes
// unreported, since there is nothing to route it to, and no primitive is left in the runtime.
TEST_P(RouteSpecifier, NoDestinationDrivesNothing) {
  for (const char16_t* source : {u"ai/SampleClock", u"NoSuchTerminal"}) {
    route(source, u"");
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(strategy.expectsControlOperations(status), 0u);
    strategy.setDestinations({}, status);
    strategy.compile(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(strategy.expectsControlOperations(status), 0u);
  }
  EXPECT_EQ(task.runtime->getState(status), nQVMRL110::kStateNoPrimitives);
}

TEST_P(RouteSpecifier, RoutingCodesPassThroughAndGiveTheRouteUp) {
  struct tCase {
    const char16_t* source;
    const char16_t* destination;
    u32 modifiers;
    i32 code;
  };
  const tCase cases[] = {
      {u"NoSuchTerminal", u"ai/SampleClock", 0, nQVMRU220::kStatusUnknownTerminal},
      {u"ai/SampleClock", u"PFI7", 2, nQVMRU220::kStatusNoRoute},  // PFI7's one input inverts nothing
      {u"PFI7", u"zrk/pfi7", 0, nQVMRU220::kStatusIdenticalTerminals},
  };
  for (const tCase& c : cases) {
    // A good route is compiled first in each row, so that there is a primitive to lose. The
    // failing compile has to remove it rather than leave the old route ready to be committed.
    route(u"ai/SampleClockTimebase", u"ai/SampleClock");
    ASSERT_EQ(strategy.expectsControlOperations(status), 1u);
    route(c.source, c.destination, c.modifiers);
    EXPECT_EQ(status.getCode(), c.code);
    status.clear();
    EXPECT_EQ(strategy.expectsControlOperations(status), 0u);
    EXPECT_EQ(task.runtime->getState(status), nQVMRL110::kStateNoPrimitives);
  }
}

// The specifier is used directly here and has a device, a source and a destination but no manager,
// so compile reports -50004 and offers no control operation.
TEST(RouteSpecifierAlone, WithoutInitializeNothingCompiles) {
  tRouteTask task;
  tRouteSpecifier specifier;
  tStatus2 status;
  specifier.setDefaultDevice(task.devices[kPCI], status);
  specifier.setSource(nQVTVXS100::tCaseInsensitiveBasicString(u"ai/SampleClockTimebase"), status);
  specifier.setDestination(nQVTVXS100::tCaseInsensitiveBasicString(u"ai/SampleClock"), status);
  specifier.compile(status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(specifier.expectsControlOperations(status), 0u);
}
}  // namespace

namespace {
TEST_P(RouteSpecifier, ATerminalOperationDrivesAPFITerminalFromCommitToUncommit) {
  nQVMRU230::tTerminalOperationSpecifier operation;
  operation.initialize(task.manager, status);
  operation.setDefaultDevice(device(), status);
  operation.setWhatToDo(nQVMRU230::tTerminalOperationFlavor::kEnableOutputDriver, status);
  struct tCase {
    const char16_t* terminal;
    i32 code;
  };
  // The fully qualified spelling for the board under test, such as /Dev1/zrk/pfi3 for the first.
  // The string has to outlive the table, which keeps only a pointer to its characters.
  const std::u16string qualified = u"/" + std::u16string(kRouteBoards[GetParam()].name) + u"/zrk/pfi3";
  const tCase cases[] = {
      {u"ai/SampleClock", nQVMRU220::kStatusNoOutputDriver},
      {u"NoSuchTerminal", nQVMRU220::kStatusUnknownTerminal},
      {u"/Dev9/PFI3", -50004},
      {qualified.c_str(), 0},
  };
  for (const tCase& c : cases) {
    tStatus2 s;
    operation.setTerminal(nQVPAL100::tWString(c.terminal), s);
    operation.compile(s);
    EXPECT_EQ(s.getCode(), c.code);
    EXPECT_EQ(operation.expectsCommitControlOperation(s), c.code == 0 ? 1u : 0u);
    EXPECT_EQ(operation.expectsUncommitControlOperation(s), c.code == 0 ? 1u : 0u);
  }
  EXPECT_EQ(operation.getOutputLine(), 3u);
  task.runtime->control(operation.getCommitControlOperation(status), nullptr, nullptr, status);
  EXPECT_TRUE(board().terminalOutputEnabled(3));
  // Any other control is not offered by the registrar.
  const nQVMRL100::tControlOperation start{operation.getCommitControlOperation(status).primitiveID, 2};
  tStatus2 other;
  task.runtime->control(start, nullptr, nullptr, other);
  EXPECT_EQ(other.getCode(), nQVMRL100::kStatusNotOffered);
  task.runtime->control(operation.getUncommitControlOperation(status), nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(board().terminalOutputEnabled(3));
  operation.release(status);
  EXPECT_EQ(operation.expectsCommitControlOperation(status), 0u);
  tStatus2 flavor;
  operation.setWhatToDo(static_cast<nQVMRU230::tTerminalOperationFlavor>(1), flavor);
  EXPECT_EQ(flavor.getCode(), -50150);
}
}  // namespace
