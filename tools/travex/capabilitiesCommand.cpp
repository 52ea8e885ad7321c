// travex capabilities MODEL [SLOT]: a board's capability slots installed into fresh attributes;
// and the demo step that installs every row and checks it against the catalogue.
//
// The host runs its own copy of the generated tables, as it does with the catalogue; it opens the
// 6124 ranges first, as the library's start-up does.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/host/attributeNames.h"
#include "framework/host/statusText.h"
#include "qvtnru/module/kOpenUpperBounds.h"
#include "tools/travex/capabilityCrossChecks.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using nQVTNR100::kBoardSlotCount;
using nQVTNR100::nCapabilityClauses::kBoardSlotClauses;

// The local static is initialised on the first call only, so the command and the demo step can
// both call this and the ranges are still opened once per process.
void openRanges() {
  static const bool opened = (nQVTNR100::openBoardUpperBounds(), true);
  (void)opened;
}

// Each pointer is tested before the next one is followed, so a board without `ao` or without
// `channels` gives false. crossCheckRow applies the same condition.
bool hasAnalogOutput(const nQVTNR100::tBoardDescriptor& board) {
  return board.ao && board.channels && board.channels->aoChannels;
}

int printSlot(const nQVTNR100::tBoardRangeInitializerEntry& entry, u32 slot) {
  nQVMDBG100::tStatus2 status;
  const std::unique_ptr<tCapabilityAttributes> attributes = installSlot(entry, slot, status);
  // The clause table and the installed attributes run in parallel: ids[i], types[i] and at(i) all
  // belong to clause i, which is printed counting from 1.
  const tSlotClauses& clauses = kBoardSlotClauses[slot];
  for (u32 i = 0; i < clauses.count; ++i)
    std::printf("%s\t%u\t%s\t%s\t%s\t%s\n", clauses.name, i + 1, attributeText(clauses.ids[i]).c_str(),
                typeName(clauses.types[i]),
                defaultText(attributes->at(i), clauses.types[i]).c_str(),
                rangeText(attributes->at(i), clauses.types[i]).c_str());
  if (reportStatus("capabilities", std::string("cannot install ") + clauses.name, status)) return 1;
  return 0;
}
}  // namespace

// Returns 2 for a usage error, an unknown model or an unknown slot, 1 when the named slot needs
// analog output the board lacks or an installation fails, and 0 otherwise.
int runCapabilities(const tArgs& args) {
  std::vector<std::string> values;
  if (!readArguments("capabilities", args, {"MODEL", "SLOT"}, 1, values, {})) return 2;
  u32 row = 0;
  // Stopping at kBoardCount means not found. The row found here indexes both the descriptor table
  // and the range initializer table below, so the two must keep the same order.
  while (row < nQVTNR100::kBoardCount &&
         ::strcasecmp(values[0].c_str(), nQVTNR100::kBoardDescriptorTable[row]->modelName.get()) != 0)
    ++row;
  if (row == nQVTNR100::kBoardCount) {
    std::fprintf(stderr, "travex capabilities: no board is named %s in the catalogue ('travex boards' lists them)\n",
                 values[0].c_str());
    return 2;
  }
  // The slots to print are the half-open range [first, last). Without SLOT that is all of them;
  // naming slot 4 gives first 4 and last 5.
  u32 first = 0, last = kBoardSlotCount;
  if (values.size() == 2) {
    while (first < kBoardSlotCount && values[1] != kBoardSlotClauses[first].name) ++first;
    if (first == kBoardSlotCount) {
      std::fprintf(stderr, "travex capabilities: SLOT: no slot '%s' (ai-device, ai-timing, ai-channel, ao-device, "
                   "ao-timing, ao-channel)\n", values[1].c_str());
      return 2;
    }
    last = first + 1;
  }
  const nQVTNR100::tBoardDescriptor& board = *nQVTNR100::kBoardDescriptorTable[row];
  const nQVTNR100::tBoardRangeInitializerEntry& entry = nQVTNR100::kBoardRangeInitializerTable[row];
  const bool ao = hasAnalogOutput(board);
  // Slots from index 3 on are the analog output ones. Only a slot asked for by name is refused
  // here; a full listing passes over the empty ones in the loop below.
  if (first >= 3 && last == first + 1 && !ao) {
    std::fprintf(stderr, "travex capabilities: %s has no analog output\n", board.modelName.get());
    return 1;
  }
  openRanges();
  int result = 0;
  // kBoardSlots[s] is a pointer to member that picks the slot out of the entry, and a null slot is
  // skipped. OR-ing the results keeps an earlier failure while the later slots are still printed.
  for (u32 s = first; s < last; ++s)
    if (entry.*nQVTNR100::kBoardSlots[s]) result |= printSlot(entry, s);
  return result;
}

// Every row is checked even after one fails, and `installed` adds up across them. With three
// failures the text holds the first, followed by "(and 2 more)".
bool stepCapabilities(tDemoContext&, std::string& text) {
  openRanges();
  u32 installed = 0;
  std::vector<std::string> failures;
  for (u32 r = 0; r < nQVTNR100::kBoardCount; ++r)
    for (std::string& f : crossCheckRow(r, installed)) failures.push_back(std::move(f));
  if (!failures.empty()) {
    text = failures.front() + (failures.size() > 1 ? " (and " + std::to_string(failures.size() - 1) + " more)" : "");
    return false;
  }
  text = "rows 1-" + std::to_string(nQVTNR100::kBoardCount) + ": " + std::to_string(installed) +
         " clauses installed, catalogue cross-checks hold";
  return true;
}
}  // namespace nTravex
