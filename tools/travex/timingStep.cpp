// travex demo, step timing: the analog-input timing road on the demo board (an emulated KLT-7610T
// while the demo board's capability row is not built): the rate and divisors verified, the routes
// committed into the board's selector bank and put back by the uncommit. Skipped on a board whose
// routable registrar has no topography, where nothing can be routed.
#include <string>

#include "tools/travex/demoBoard.h"
#include "tools/travex/statusText.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/tLibrary.h"
#include "tools/travex/timingRoad.h"

namespace nTravex {
namespace {
constexpr const char* kFallbackModel = "KLT-7610T";

bool rowBuilt(const nQVTNR100::tBoardDescriptor& record) {
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(&record);
  return row && row->aiTimingRanges;
}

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
  std::string model;
  if (!findRoutableDemoBoard(ctx, rowBuilt, kFallbackModel, b, model, text)) return false;
  if (!ctx.skipped.empty()) return true;
  tLibrary library;
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  return runOnDemoDevice(b, model, text,
                         [&](const nTarnEmu::tBoard& board, std::string& t) { return runRoad(b, board, t); });
}
}  // namespace nTravex
