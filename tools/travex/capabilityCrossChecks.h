/*
 * Installs all capability slots of one catalogue row and compares the defaults and ranges they
 * produce with the board's descriptor. crossCheckRow does the work; the small templates before it
 * read a default's surroundings (maximum, listed values, permitted values) out of an attribute.
 * Failures are collected as texts, so one call can report several, but a failed installation or an
 * empty AI slot ends the row early because the later checks dereference those slots. The demo step
 * opens the board upper bounds before its first call, and a caller has to keep that order.
 */
#pragma once
// The capability rows checked against the board catalogue: what a row installs must agree
// with the board's record.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace nTravex {
namespace nCrossChecks {
// The caller supplies T, and nothing here compares it with the type the clause declares, so each
// id must be paired with its own value type.
template <class T>
const tAttribute<T>& find(const tCapabilityAttributes& attributes, u32 id) {
  return attributes.typed<T>(attributes.indexOf(id));
}

// The cast is unchecked: use this only for attributes whose descriptor is a continuous range.
// Without a descriptor the result is T{}, which is 0 for numbers and so equals an expected value
// of 0.
template <class T>
T maximumOf(const tAttribute<T>& a) {
  const void* p = a.getFlyweight();
  return p ? static_cast<const nQVMEL200::tContinuousRangeFlyweight<T>*>(p)->maximum : T{};
}

// True when the attribute's range lets exactly `value` through among the values tried.
inline bool onlyAllows(const tAttribute<f64>& a, f64 value) {
  // Probes one whole step to each side: for 16, the range must accept 16 and refuse 15 and 17. An
  // attribute without a range fails.
  return a.getRange() && a.getRange()->contains(value) && !a.getRange()->contains(value + 1.0) &&
         !a.getRange()->contains(value - 1.0);
}

// An attribute without a range gives false here, so "no restriction" reads as "not allowed".
template <class T>
bool allows(const tAttribute<T>& a, const T& value) {
  return a.getRange() && a.getRange()->contains(value);
}

// The values of a discrete numeric descriptor; empty without one.
template <class T>
  requires std::is_arithmetic_v<T>
std::vector<T> listed(const tAttribute<T>& a) {
  const auto* d = static_cast<const nQVMEL200::tDiscreteRangeFlyweight<T>*>(a.getFlyweight());
  return d ? std::vector<T>(d->values, d->values + d->count) : std::vector<T>{};
}

// The distinct lower (or upper) ends of the board's input ranges, ascending.
inline std::vector<f64> inputRangeEnds(const nQVTNR100::tBoardAIDescriptor& ai, bool upper) {
  std::vector<f64> ends;
  // The list of ranges is an array of pointers ended by a null one.
  for (const nQVTNR100::tExactInterval* const* r = ai.converter->frontEnd->intervals->ranges; *r; ++r) {
    const nQVTNR100::tExactValue& v = upper ? (*r)->high : (*r)->low;
    // The ends are stored as decimal mantissa and exponent: 5 with exponent -2 becomes 0.05.
    const f64 end = v.mantissa * std::pow(10.0, v.exponent);
    bool seen = false;
    // Several ranges may share an end, which is kept once. The tolerance is there because the same
    // decimal value reached through different exponents can differ in its last bits.
    for (f64 e : ends) seen = seen || std::fabs(e - end) < 1e-9;
    if (!seen) ends.push_back(end);
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

// Compares position by position, so both lists must be in the same order; inputRangeEnds sorts
// ascending, and the attribute's list has to be ascending too.
inline bool nearlyEqual(const std::vector<f64>& a, const std::vector<f64>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) >= 1e-9) return false;
  return true;
}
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
  // Each slot gets a fresh status, so a fatal one does not keep the remaining slots from being
  // tried and reported.
  for (u32 s = 0; s < nQVTNR100::kBoardSlotCount; ++s) {
    nQVMDBG100::tStatus2 status;
    slots[s] = installSlot(entry, s, status);
    if (status.isFatal()) fail(std::string(nQVTNR100::nCapabilityClauses::kBoardSlotClauses[s].name) + " failed with " +
                               std::to_string(status.getCode()));
    // Only attributes left in the default state count as installed; a slot that came back null
    // adds nothing.
    for (u32 i = 0; slots[s] && i < slots[s]->slot().count; ++i)
      installed += slots[s]->at(i).getState() == nQVMEL200::kStateDefault ? 1 : 0;
  }
  if (!failures.empty()) return failures;  // the checks need every slot whole
  const auto& aiDevice = slots[0];
  const auto& aiTiming = slots[1];
  const auto& aiChannel = slots[2];
  // The three AI slots are required of every board, while the AO slots may be empty and are dealt
  // with further down.
  if (!aiDevice || !aiTiming || !aiChannel) {
    fail("an AI slot is empty");
    return failures;
  }
  const nQVTNR100::tBoardAIDescriptor& ai = *board.ai;
  // The depth is divided by the sample width to get samples: a depth of 1024 with 2-byte samples
  // gives 512. Both the default and the maximum of 8970 must equal that.
  const u64 fifoSamples = ai.fifo->depth / ai.fifo->sampleWidthBytes;
  const tAttribute<u64>& fifo = find<u64>(*aiDevice, 8970);
  if (fifo.getDefaultValue() != fifoSamples || maximumOf(fifo) != fifoSamples)
    fail("8970 is not the AI FIFO of " + std::to_string(fifoSamples) + " samples");
  if (maximumOf(find<u32>(*aiChannel, 8972)) != fifoSamples) fail("8972 does not end at the AI FIFO");
  const f64 adcBits = ai.converter->adc->resolutionBits;
  const tAttribute<f64>& resolution = find<f64>(*aiChannel, 5989);
  if (resolution.getDefaultValue() != adcBits || !onlyAllows(resolution, adcBits)) fail("5989 is not the ADC resolution");
  const bool sixteenBits = adcBits == 16.0;
  const tAttribute<u32>& frontEnd = find<u32>(*aiChannel, 104);
  // Each arm of the conditional states what counts as a failure. At 16 bits the default must be 1
  // and the list exactly {1}; at any other resolution the default must be 0 with no range at all.
  if (sixteenBits ? frontEnd.getDefaultValue() != 1 || listed(frontEnd) != std::vector<u32>{1}
                  : frontEnd.getDefaultValue() != 0 || frontEnd.getRange())
    fail("104 does not follow the ADC resolution");
  if (!nearlyEqual(listed(find<f64>(*aiChannel, 6166)), inputRangeEnds(ai, false)) ||
      !nearlyEqual(listed(find<f64>(*aiChannel, 6165)), inputRangeEnds(ai, true)))
    fail("6166 and 6165 are not the ends of the board's input ranges");
  // Comparing two booleans with != demands "exactly when": 10054 must be allowed with DMA and
  // refused without it. Many of the checks below use the same form.
  if (allows(find<i32>(*aiChannel, 6177), 10054) != (ai.transfers->dmaFlag != 0))
    fail("6177 does not follow the board's DMA");
  const tAttribute<u32>& transfer = find<u32>(*aiChannel, 6284);
  // A zero default must hold 6284 to the list {0}; a nonzero one must leave it without any range.
  // The second clause is needed because a list other than {0} would satisfy the first.
  if ((listed(transfer) == std::vector<u32>{0}) != (ai.transfers->onDemandTransferFlagDefault == 0) ||
      (ai.transfers->onDemandTransferFlagDefault != 0 && transfer.getRange()))
    fail("6284 does not follow the on-demand transfer default");
  const bool analogTrigger = ai.analogTrigger != nullptr;
  // The AO timing slot is null on a board without analog output and is then skipped.
  for (const auto* timing : {aiTiming.get(), slots[4].get()}) {
    if (!timing) continue;
    const tAttribute<i32>& type = find<i32>(*timing, 5011);
    if (allows(type, 10099) != analogTrigger || allows(type, 10103) != analogTrigger)
      fail(std::string("5011 of ") + timing->slot().name + " does not follow the analog-trigger circuit");
    if (listed(find<i32>(*timing, 4966)).size() != (analogTrigger ? 4u : 2u))
      fail(std::string("4966 of ") + timing->slot().name + " does not follow the analog-trigger circuit");
  }
  if (listed(find<i32>(*aiTiming, 5145)).size() != (analogTrigger ? 4u : 2u))
    fail("5145 does not follow the analog-trigger circuit");
  const bool cs5101A = ai.converter->adc->kind == nQVTNR100::kADCKindCS5101A;
  // For both ids a maximum of 5000000 must appear with the CS5101A and with no other ADC kind. The
  // value is exact in f64, so == is enough.
  for (u32 id : {4932u, 8904u})
    if ((maximumOf(find<f64>(*aiTiming, id)) == 5000000.0) != cs5101A)
      fail(std::to_string(id) + " does not follow the ADC kind");
  const u32 divisor = find<u32>(*aiTiming, 4917).getDefaultValue();
  if (divisor != ai.converter->convertPeriodSeveralChannels)
    fail("4917 is not the convert period for several channels");
  // Zero is tested first so that the division is never reached with it. A divisor of 96 gives
  // 208333.33, which floor turns into the expected 208333.
  if (divisor == 0 || find<f64>(*aiTiming, 6216).getDefaultValue() != std::floor(20000000.0 / divisor))
    fail("6216 is not the timebase over 4917");
  const bool hasAO = board.ao && board.channels && board.channels->aoChannels;
  // The else branch runs only when hasAO is true and slots 3 to 5 are all filled, which is what
  // allows the dereferences there.
  if (hasAO != (slots[3] && slots[4] && slots[5])) {
    fail("the AO slots do not follow the board's analog output");
  } else if (hasAO) {
    // Unlike the AI FIFO, this depth is compared as it stands, with no division by a sample width.
    const tAttribute<u64>& aoFIFO = find<u64>(*slots[3], 8971);
    if (aoFIFO.getDefaultValue() != board.ao->aoFIFODepth || maximumOf(aoFIFO) != board.ao->aoFIFODepth)
      fail("8971 is not the AO FIFO");
    const tAttribute<f64>& dac = find<f64>(*slots[5], 6188);
    if (dac.getDefaultValue() != board.ao->dacBits || !onlyAllows(dac, board.ao->dacBits))
      fail("6188 is not the DAC resolution");
    const nQVTNR100::tBoardAODescriptor& ao = *board.ao;
    const tCapabilityAttributes& channel = *slots[5];
    if ((listed(find<u32>(channel, 6202)) == std::vector<u32>{0}) != (ao.aoFIFODepth == 0))
      fail("6202 is not held to 0 exactly without an AO FIFO");
    if ((listed(find<u32>(channel, 6192)) == std::vector<u32>{0}) != (ao.groundReferenceFlag == 0))
      fail("6192 is not held to 0 exactly without the ground reference");
    const bool external = ao.externalReferenceFlag != 0;
    // The external reference limits, where the board has that reference, replace the bipolar ones
    // as the span both 6190 and 6189 must have exactly.
    const f64 low = external ? ao.externalReferenceLow : ao.bipolarLow;
    const f64 high = external ? ao.externalReferenceHigh : ao.bipolarHigh;
    for (u32 id : {6190u, 6189u}) {
      const auto* span = static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(find<f64>(channel, id).getFlyweight());
      if (!span || span->minimum != low || span->maximum != high) fail(std::to_string(id) + " does not span the output range");
    }
    const tAttribute<f64>& reference = find<f64>(channel, 6194);
    const auto* referenceRange = static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(reference.getFlyweight());
    // With an external reference the default is 5.5 in a range of 0 to 11; without one it is 10 in
    // a range of 0 to 10.
    if (reference.getDefaultValue() != (external ? 5.5 : 10.0) || !referenceRange || referenceRange->minimum != 0.0 ||
        referenceRange->maximum != (external ? 11.0 : 10.0))
      fail("6194 does not follow the external reference");
    // Vector comparison includes the order, so 10200 has to come first.
    if (listed(find<i32>(channel, 306)) != (external ? std::vector<i32>{10200, 10167} : std::vector<i32>{10200}))
      fail("306 does not follow the external reference");
    const tAttribute<nQVMEL200::tWideString>& terminal = find<nQVMEL200::tWideString>(channel, 8786);
    const auto* terminals = static_cast<const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>*>(terminal.getFlyweight());
    // With an external reference the default names the terminal and there must be no descriptor;
    // otherwise the default is empty and the descriptor lists exactly one empty string.
    const bool terminalFits = external ? terminal.getDefaultValue().view() == u"EXTREF" && !terminals
                                       : terminal.getDefaultValue().view().empty() && terminals && terminals->count == 1 &&
                                             std::u16string_view(terminals->values[0]).empty();
    if (!terminalFits) fail("8786 does not follow the external reference");
    // The earlier checks looked at single values and list sizes; this one requires the AO and AI
    // timing lists to match element by element.
    for (u32 id : {5011u, 4966u})
      if (listed(find<i32>(*slots[4], id)) != listed(find<i32>(*aiTiming, id)))
        fail(std::to_string(id) + " of ao-timing differs from ai-timing's");
  }
  return failures;
}
}  // namespace nTravex
