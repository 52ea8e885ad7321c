#pragma once
// The start of the demo's steps on analog output.
#include <string>

#include "framework/host/aoTaskRoad.h"
#include "framework/host/catalogueBoards.h"
#include "framework/host/tLibrary.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
enum class tAOStepStart { run, skip, fail };

// The start of a demo step on analog output: the library loaded into `library` and the context's
// board looked up. `skip` (with the context's skip text) on a board without analog output, `fail`
// with the reason in `text`.
inline tAOStepStart startAOStep(tDemoContext& ctx, tLibrary& library, std::string& text) {
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return tAOStepStart::fail;
  }
  tDemoBoard found;
  if (!findCatalogueBoard(ctx.model(), found, text)) return tAOStepStart::fail;
  if (!found.record->ao) {
    ctx.skipped = ctx.model() + " has no analog output";
    return tAOStepStart::skip;
  }
  return tAOStepStart::run;
}
}  // namespace nTravex
