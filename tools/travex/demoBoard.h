#pragma once
// The demo's board for a step that needs a topography: the context's model, or a fallback model
// where the context's board cannot serve the step.
#include <string>

#include "framework/host/catalogueBoards.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
// The context's board for a step that needs its topography: false with the reason in `text` when there
// is no such board; a board whose routable registrar names no topography marks the step skipped.
inline bool findDemoBoardWithTopography(tDemoContext& ctx, tDemoBoard& found, std::string& text) {
  if (!findCatalogueBoard(ctx.model(), found, text)) return false;
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  if (!nQVMRU220::topographyClassForRegistrar(registrar))
    ctx.skipped = ctx.model() + "'s registrar " + registrar + " has no topography";
  return true;
}

// The demo board when `usable`(its record) holds, else an emulated `fallback`, with its model in
// `model`; false with the reason in `text` when there is no such board. A board whose routable
// registrar names no topography marks the step skipped.
template <class tUsable>
bool findRoutableDemoBoard(tDemoContext& ctx, tUsable usable, const char* fallback, tDemoBoard& found,
                           std::string& model, std::string& text) {
  model = ctx.model();
  if (!findDemoBoard(model, found, text)) return false;
  if (!found.record || !usable(*found.record)) {
    model = fallback;
    if (!findCatalogueBoard(model, found, text)) return false;
  }
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  if (!nQVMRU220::topographyClassForRegistrar(registrar))
    ctx.skipped = model + "'s registrar " + registrar + " has no topography";
  return true;
}

}  // namespace nTravex
