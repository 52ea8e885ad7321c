#pragma once
// The capability rows checked against the board catalogue: what a built row installs must agree
// with the board's record.
#include <string>
#include <vector>

#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace nTravex {
namespace nCrossChecks {
template <class T>
const tAttribute<T>& find(const tCapabilityAttributes& attributes, u32 id) {
  return attributes.typed<T>(attributes.indexOf(id));
}

template <class T>
T maximumOf(const tAttribute<T>& a) {
  const void* p = a.getFlyweight();
  return p ? static_cast<const nQVMEL200::tContinuousRangeFlyweight<T>*>(p)->maximum : T{};
}

// True when the attribute's range lets exactly `value` through among the values tried.
inline bool onlyAllows(const tAttribute<f64>& a, f64 value) {
  return a.getRange() && a.getRange()->contains(value) && !a.getRange()->contains(value + 1.0) &&
         !a.getRange()->contains(value - 1.0);
}

inline bool allows(const tAttribute<i32>& a, i32 value) { return a.getRange() && a.getRange()->contains(value); }
}  // namespace nCrossChecks

// The cross-checks that fail on catalogue row `row` (0-based; its slots must be filled where the
// board has them), as texts; empty when all hold. `installed` grows by the clauses installed.
inline std::vector<std::string> crossCheckRow(u32 row, u32& installed) {
  using namespace nCrossChecks;
  const nQVTNR100::tBoardDescriptor& board = *nQVTNR100::kBoardDescriptorTable[row];
  const nQVTNR100::tBoardRangeInitializerEntry& entry = nQVTNR100::kBoardRangeInitializerTable[row];
  std::vector<std::string> failures;
  auto fail = [&](const std::string& what) { failures.push_back(std::string(board.modelName) + ": " + what); };
  std::unique_ptr<tCapabilityAttributes> slots[nQVTNR100::kBoardSlotCount];
  for (u32 s = 0; s < nQVTNR100::kBoardSlotCount; ++s) {
    nQVMDBG100::tStatus2 status;
    slots[s] = installSlot(entry, s, status);
    if (status.isFatal()) fail(std::string(nQVTNR100::nCapabilityClauses::kBoardSlotClauses[s].name) + " failed with " +
                               std::to_string(status.getCode()));
    for (u32 i = 0; slots[s] && i < slots[s]->slot().count; ++i)
      installed += slots[s]->at(i).getState() == nQVMEL200::kStateDefault ? 1 : 0;
  }
  const auto& aiDevice = slots[0];
  const auto& aiTiming = slots[1];
  const auto& aiChannel = slots[2];
  if (!aiDevice || !aiTiming || !aiChannel) {
    fail("an AI slot is empty");
    return failures;
  }
  const nQVTNR100::tBoardAIDescriptor& ai = *board.ai;
  const u64 fifoSamples = ai.fifo->depth / ai.fifo->sampleWidthBytes;
  const tAttribute<u64>& fifo = find<u64>(*aiDevice, 8970);
  if (fifo.getDefaultValue() != fifoSamples || maximumOf(fifo) != fifoSamples)
    fail("8970 is not the AI FIFO of " + std::to_string(fifoSamples) + " samples");
  if (maximumOf(find<u32>(*aiChannel, 8972)) != fifoSamples) fail("8972 does not end at the AI FIFO");
  const f64 adcBits = ai.converter->adc->resolutionBits;
  const tAttribute<f64>& resolution = find<f64>(*aiChannel, 5989);
  if (resolution.getDefaultValue() != adcBits || !onlyAllows(resolution, adcBits)) fail("5989 is not the ADC resolution");
  const bool analogTrigger = ai.analogTrigger != nullptr;
  for (const auto* timing : {aiTiming.get(), slots[4].get()}) {
    if (!timing) continue;
    const tAttribute<i32>& type = find<i32>(*timing, 5011);
    if (allows(type, 10099) != analogTrigger || allows(type, 10103) != analogTrigger)
      fail(std::string("5011 of ") + timing->slot().name + " does not follow the analog-trigger circuit");
  }
  const bool hasAO = board.ao && board.channels && board.channels->aoChannels;
  if (hasAO != (slots[3] && slots[4] && slots[5])) {
    fail("the AO slots do not follow the board's analog output");
  } else if (hasAO) {
    const tAttribute<u64>& aoFIFO = find<u64>(*slots[3], 8971);
    if (aoFIFO.getDefaultValue() != board.ao->aoFIFODepth || maximumOf(aoFIFO) != board.ao->aoFIFODepth)
      fail("8971 is not the AO FIFO");
    const tAttribute<f64>& dac = find<f64>(*slots[5], 6188);
    if (dac.getDefaultValue() != board.ao->dacBits || !onlyAllows(dac, board.ao->dacBits))
      fail("6188 is not the DAC resolution");
  }
  return failures;
}
}  // namespace nTravex
