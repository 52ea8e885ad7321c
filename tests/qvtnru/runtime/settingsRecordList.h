/*
 * Keeps the settings record types in one compile-time tuple and turns a run-time index into a call
 * made with the matching type. The callable receives an empty std::type_identity tag, so no record
 * is constructed here. A record's index is its place in the tuple, so reordering the list
 * renumbers what index-driven callers see.
 */
#pragma once
// The 18 settings record classes, in one list for the unit tests and the fuzz programs.
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "qvtnru/runtime/tAIADCSettings.h"
#include "qvtnru/runtime/tAIDMATapSettings.h"
#include "qvtnru/runtime/tAIDeviceFIFOSettings.h"
#include "qvtnru/runtime/tAIImmediateTapSettings.h"
#include "qvtnru/runtime/tAIInterruptTapSettings.h"
#include "qvtnru/runtime/tAIScanningFrontEndSettings.h"
#include "qvtnru/runtime/tAISubsystemSettings.h"
#include "qvtnru/runtime/tAITimingControllerSettings.h"
#include "qvtnru/runtime/tAIWFNSCSettings.h"
#include "qvtnru/runtime/tAODACSettings.h"
#include "qvtnru/runtime/tAODACWriterSettings.h"
#include "qvtnru/runtime/tAOFIFOSettings.h"
#include "qvtnru/runtime/tAOGroundRefSettings.h"
#include "qvtnru/runtime/tAOMemoryMappedSettings.h"
#include "qvtnru/runtime/tAOTimingSettings.h"
#include "qvtnru/runtime/tAnalogTriggerSettings.h"
#include "qvtnru/runtime/tDacBagSettings.h"
#include "qvtnru/runtime/tTarnSeriesEEPROMSettings.h"

namespace settingsTest {
using tRecordList = std::tuple<
    nQVTNR100::tAIADCSettings, nQVTNR100::tAIScanningFrontEndSettings, nQVTNR100::tAITimingControllerSettings,
    nQVTNR100::tAISubsystemSettings, nQVTNR100::tAIDeviceFIFOSettings, nQVTNR100::tAIDMATapSettings,
    nQVTNR100::tAIImmediateTapSettings, nQVTNR100::tAIInterruptTapSettings, nQVTNR100::tAIWFNSCSettings,
    nQVTNR100::tAOMemoryMappedSettings, nQVTNR100::tAODACSettings, nQVTNR100::tAODACWriterSettings,
    nQVTNR100::tAOFIFOSettings, nQVTNR100::tAOGroundRefSettings, nQVTNR100::tAOTimingSettings,
    nQVTNR100::tAnalogTriggerSettings, nQVTNR100::tTarnSeriesEEPROMSettings, nQVTNR100::tDacBagSettings>;
// Taken from the tuple, so it follows the list when a record is added or removed.
inline constexpr std::size_t kRecordCount = std::tuple_size_v<tRecordList>;

// Calls f(std::type_identity<R>{}) for the record at `index` of `List`.
template <class List, class F, std::size_t... I>
void withRecordAt(std::size_t index, F&& f, std::index_sequence<I...>) {
  ((index == I ? f(std::type_identity<std::tuple_element_t<I, List>>{}) : void()), ...);
}
// f must compile for every type in List, although at most one call runs. An index past the end
// calls nothing and reports nothing.
template <class List = tRecordList, class F>
void withRecordAt(std::size_t index, F&& f) {
  withRecordAt<List>(index, f, std::make_index_sequence<std::tuple_size_v<List>>());
}
// Calls f(std::type_identity<R>{}, index) for every record of `List`.
template <class List = tRecordList, class F>
void forEachRecord(F&& f) {
  // The lambda adds the index to the tag: for i = 2 of the default list, f gets the tag of
  // tAITimingControllerSettings and 2.
  for (std::size_t i = 0; i < std::tuple_size_v<List>; ++i) withRecordAt<List>(i, [&](auto type) { f(type, i); });
}

// The class name without its namespace.
template <class R>
std::string shortName() {
  // Cuts 11 characters without checking what they are. A class name shorter than that would make
  // substr throw std::out_of_range.
  return std::string(R::___classID.name).substr(std::strlen("nQVTNR100::"));
}
}  // namespace settingsTest
