// travex demo, step timing: the analog-input timing road on the demo board: the rate and divisors
// verified, the routes committed into the board's selector bank and put back by the uncommit.
// Skipped on a board whose routable registrar has no topography, where nothing can be routed.
#include <string>

#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/timingRoad.h"

namespace nTravex {
namespace {
bool runRoad(const tDemoBoard& b, const nTarnEmu::tBoard& board, std::string& text) {
  nQVMDBG100::tStatus2 status;
  tAITimingRoad road(*b.record, board.deviceGUID(), status);
  road.verify(status);
  if (status.isFatal()) {
    text = "verify: " + statusText(status);
    return false;
  }
  const std::string before = selectorsSet(board);
  road.commit(status);
  const std::string committed = selectorsSet(board);
  if (status.isFatal() || committed.empty()) {
    text = "commit: " + (status.isFatal() ? statusText(status) : "no selector set");
    return false;
  }
  road.uncommit(status);
  if (status.isFatal() || selectorsSet(board) != before) {
    text = "uncommit: " + (status.isFatal() ? statusText(status) : "selectors left: " + selectorsSet(board));
    return false;
  }
  text = road.summary() + "; routes committed (selectors " + committed + "), uncommitted";
  return true;
}
}  // namespace

bool stepTiming(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findDemoBoardWithTopography(ctx, b, text)) return false;
  if (!ctx.skipped.empty()) return true;
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  return runOnDemoDevice(b, ctx.model(), text,
                         [&](const nTarnEmu::tBoard& board, std::string& t) { return runRoad(b, board, t); });
}
}  // namespace nTravex
