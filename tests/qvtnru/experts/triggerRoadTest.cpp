// The trigger road end to end on an emulated KLT-7610T: the start trigger as an analog edge on PFI0
// programs and arms the board's circuit, counts a comparison event, and the uncommit puts it all
// back; a pass without an analog trigger withdraws the circuit. A board without the circuit names
// the analog attributes the user set.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/triggerTask.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;
using nQVTNX100::tRouteName;
using nTestSupport::tTriggerTask;
using tItems = std::vector<std::string>;


bool contains(const std::vector<tControlOperation>& operations, const tControlOperation& op) {
  return std::find(operations.begin(), operations.end(), op) != operations.end();
}

void setStartAnalogEdge(tTriggerTask& t, tStatus2& status) {
  t.attribute<nQVMEL200::tAttributeObservable<i32>>(5011).setUserDesiredValue(10099, status);
  t.attribute<nQVMEL200::tObservableChannelName>(5016).setUserDesiredValue(tRouteName(u"pfi0"), status);
  t.attribute<nQVMEL200::tAttributeObservable<f64>>(5014).setUserDesiredValue(0.0, status);
  t.attribute<nQVMEL200::tAttributeObservable<f64>>(5013).setUserDesiredValue(1.0, status);
}

TEST(TriggerRoad, AnAnalogStartTriggerOnPFI0ArmsTheBoardsCircuitUntilTheUncommit) {
  tTriggerTask t;
  ASSERT_EQ(t.status.getCode(), 0);
  // The row's AI timing defaults reached the triggers.
  EXPECT_EQ(t.road->start()->getTypeAttribute().getCurrentValue(), 10230);
  EXPECT_EQ(t.road->start()->analogAttributes().source.getCurrentValue(), u"PFI0");
  EXPECT_EQ(t.road->start()->getDelayUnitsAttribute().getCurrentValue(), 10304);
  EXPECT_EQ(t.road->pause()->getInputRoute()->getSourceAttribute().getCurrentValue(), u"PFI1");
  tStatus2& status = t.status;
  setStartAnalogEdge(t, status);
  t.road->verify(status);
  ASSERT_EQ(status.getCode(), 0) << nQVTest::itemTexts(status.getDescription()).size();

  nQVTNX100::tAnalogTriggerSubExpert& circuit = *t.road->circuit();
  const nQVTNR100::tAnalogTriggerSettings& record = circuit.getSettingsManager().getSettings();
  EXPECT_EQ(record.sourceCode, 0);
  EXPECT_EQ(record.conditionCode, 3);
  EXPECT_EQ(record.firstCode, 128u);
  EXPECT_EQ(record.secondCode, 141u);
  EXPECT_TRUE(circuit.getSettingsManager().isRegistered());
  // The achieved hysteresis became the attribute's coerced value; the source its resolved name.
  EXPECT_EQ(t.road->start()->analogAttributes().hysteresis.getCurrentValue(), 1.015625);
  EXPECT_EQ(t.road->start()->analogAttributes().source.getCurrentValue(), u"PFI0");
  // The start delay: 2 ticks at the default units.
  EXPECT_EQ(t.road->delayTicks(), 2u);
  EXPECT_EQ(t.road->referenceCount(), 0u);

  const nQVTNX100::tRouteExpert& startRoute = *t.road->start()->getInputRoute();
  EXPECT_EQ(std::u16string(nRouteTest::routeSpecifierOf(startRoute).getSource().view()), u"AnalogComparisonEvent");
  EXPECT_EQ(nRouteTest::routeSpecifierOf(startRoute).getSignalModifiers(), 0u);

  const std::vector<tControlOperation> commits = t.road->commitOperations(status);
  const std::vector<tControlOperation> uncommits = t.road->uncommitOperations(status);
  const u32 id = circuit.getSettingsManager().getPrimitiveID();
  ASSERT_FALSE(commits.empty());
  EXPECT_EQ(commits.back(), (tControlOperation{id, 1}));
  // The circuit's own operation comes first on the uncommit side.
  const auto first = std::find_if(uncommits.begin(), uncommits.end(), [&](const tControlOperation& op) {
    return op.primitiveID == id;
  });
  ASSERT_NE(first, uncommits.end());
  EXPECT_EQ(*first, (tControlOperation{id, 4}));
  EXPECT_EQ(first, uncommits.begin());

  const std::string before = nRouteTest::bankText(*t.emulated);
  t.timing->run(commits, status);
  ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
  const nTarnEmu::tAnalogTriggerState armed = t.circuitState();
  EXPECT_TRUE(armed.armed);
  EXPECT_EQ(armed.mode, 3u);
  EXPECT_EQ(armed.upperCode, 128u);
  EXPECT_EQ(armed.lowerCode, 141u);
  EXPECT_EQ(armed.source, 0u);
  // The selector bank holds AnalogComparisonEvent -> ai/StartTrigger and the chip's lock-out routes.
  for (const nQVMRU220::tSelectorSetting& s : nRouteTest::routeSpecifierOf(startRoute).getRoute().settings)
    EXPECT_EQ(t.emulated->selectorSetting(s.selector), (nTarnEmu::tSelectorSetting{s.input, s.inverted != 0}));
  EXPECT_FALSE(nRouteTest::routeSpecifierOf(startRoute).getRoute().settings.empty());

  nTarnEmu::tAnalogTriggerCircuit& emulated = *t.emulated->analogTrigger();
  emulated.setPFI0Voltage(-2.0);
  emulated.setPFI0Voltage(2.0);
  EXPECT_EQ(t.circuitState().events, armed.events + 1);

  t.timing->run(uncommits, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(t.circuitState().armed);
  EXPECT_EQ(nRouteTest::bankText(*t.emulated), before);

  // A pass without an analog trigger withdraws the record; the circuit adds no operation.
  t.attribute<nQVMEL200::tAttributeObservable<i32>>(5011).setUserDesiredValue(10230, status);
  t.road->verify(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_FALSE(circuit.getSettingsManager().isRegistered());
  EXPECT_FALSE(contains(t.road->commitOperations(status), tControlOperation{id, 1}));
  EXPECT_FALSE(contains(t.road->uncommitOperations(status), tControlOperation{id, 4}));
}

TEST(TriggerRoad, ABoardWithoutTheCircuitNamesExactlyTheAnalogAttributesSet) {
  tTriggerTask t(nTestSupport::kTriggerPCI7523);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_TRUE(t.road->circuit()->isUnavailable());
  tStatus2& status = t.status;
  // Every analog attribute in its default state: the pass goes through.
  t.road->verify(status);
  ASSERT_EQ(status.getCode(), 0);
  // One set, with the trigger type left at 10230.
  t.attribute<nQVMEL200::tAttributeObservable<f64>>(5014).setUserDesiredValue(1.5, status);
  t.road->verify(status);
  EXPECT_EQ(status.getCode(), -200214);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), (tItems{"43=attr 5014", "83=f64 1.5"}));
}
}  // namespace
