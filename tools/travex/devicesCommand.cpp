// travex devices: the boards of a state directory, a line each, from their EEPROM images.
#include <cstdio>
#include <string>

#include "framework/host/stateBoards.h"
#include "tools/travex/commands.h"
#include "tools/travex/guidText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/stateDirectory.h"
#include "tools/travex/timeText.h"

namespace nTravex {
namespace {
// The test is on presence, not on value: a stored 0 still prints as a time, and "none" appears
// where the optional is empty.
std::string timeText(const std::optional<u64>& seconds) { return seconds ? utcText(*seconds) : "none"; }
}  // namespace

// Exit codes: 2 for bad options or an unreadable directory, 1 for a board that cannot be read, 0
// otherwise, also when the directory holds no boards.
int runDevices(const tArgs& args) {
  tStateBoardOptions state;
  if (!readOptions("devices", args, {state.stateOption()})) return 2;
  std::string error;
  if (!state.readable(error)) {
    std::fprintf(stderr, "travex devices: %s\n", error.c_str());
    return 2;
  }
  const std::vector<tStateBoard> boards = boardsInStateDirectory(state.directory);
  if (boards.empty()) std::printf("no boards in %s\n", state.directory.c_str());
  for (const tStateBoard& b : boards) {
    const std::optional<tStateBoardRecord> r = readStateBoard(b, state.directory, error);
    if (!r) {
      // Flushing stdout first keeps the rows already printed ahead of the error when both streams
      // go to one place. The listing ends at this board.
      std::fflush(stdout);
      std::fprintf(stderr, "travex devices: cannot read device %u (%s): %s\n", b.deviceNumber, b.model().modelName,
                   error.c_str());
      return 1;
    }
    std::string external = timeText(r->externalCalibrated);
    // The old-layout date stands in only when both times are absent. With a self-calibration time
    // alone, the external column stays "none".
    if (!r->selfCalibrated && !r->externalCalibrated) {
      char date[48];
      std::snprintf(date, sizeof date, "%04u-%02u-%02u (EEPROM layout %u)", r->oldLayoutDate[0], r->oldLayoutDate[1],
                    r->oldLayoutDate[2], r->layoutLevel);
      external = date;
    }
    std::printf("%u\t%s\t0x%04X\t%s\tself %s\texternal %s\n", b.deviceNumber, b.model().modelName, b.productID,
                guidText(r->guid).c_str(), timeText(r->selfCalibrated).c_str(), external.c_str());
  }
  return 0;
}
}  // namespace nTravex
