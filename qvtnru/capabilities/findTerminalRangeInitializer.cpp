/*
 * Picks a channel's range initializer by a linear search in which a row must agree on every key
 * field; the first match wins.
 */
#include <cstring>

#include "qvtnru/capabilities/kTerminalRangeInitializerTable.h"

namespace nQVTNR100 {
namespace {
// Stops at the first difference or at the end of a, so "ai" against "ai0" compares the terminator
// with '0' and fails.
bool sameWide(const char16_t* a, const char16_t* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

bool matches(const tTerminalRangeInitializerEntry& row, const tChannelDescriptor& d) {
  if (row.terminalConfigurations != d.terminalConfigurations || row.usages != d.usages ||
      row.channelFlags != d.channelFlags)
    return false;
  if (std::strcmp(row.rangeInitializerClass, d.rangeInitializerClass ? d.rangeInitializerClass : "") != 0) return false;
  // A channel without a sensor matches only rows with kind 0 and an empty name.
  if (!d.sensor) return row.sensorKind == 0 && row.sensorName[0] == u'\0';
  return row.sensorKind == d.sensor->kind && sameWide(row.sensorName, d.sensor->name ? d.sensor->name : u"");
}
}  // namespace

tRangeInitializerFunction findTerminalRangeInitializer(const tChannelDescriptor& descriptor) {
  for (const tTerminalRangeInitializerEntry& row : kTerminalRangeInitializerTable)
    if (matches(row, descriptor)) return row.initialize;
  return nullptr;
}
}  // namespace nQVTNR100
