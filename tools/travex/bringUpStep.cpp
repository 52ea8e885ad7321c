// travex demo, step bring-up: the board of the state directory brought up through the library's
// device initializer (tBoardBringUp), and what that did printed.
#include <cstdio>
#include <string>

#include "framework/host/tBoardBringUp.h"
#include "framework/host/tLibrary.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
std::string hex(u32 value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// The device's properties as the store holds them: "0x58C0000C=0x00000000 ...".
std::string propertiesText(const tBoardBringUp& bringUp) {
  std::string text;
  for (u32 i = 0; i < tBoardBringUp::kPropertyCount; ++i) {
    const std::optional<u32>& value = bringUp.properties()[i];
    text += (i ? " " : "") + hex(tBoardBringUp::kFirstProperty + i, 8) + "=" + (value ? hex(*value, 8) : "none");
  }
  return text;
}

std::string requestsText(const std::vector<u32>& codes) {
  if (codes.empty()) return "no layout field written";
  std::string text = "layout requests";
  for (std::size_t i = 0; i < codes.size(); ++i) text += (i ? ", " : " ") + std::to_string(codes[i]);
  return text;
}
}  // namespace

bool stepBringUp(tDemoContext& ctx, std::string& text) {
  const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModelByName(ctx.model().c_str());
  if (!model) {
    text = "no emulated board is named " + ctx.model();
    return false;
  }
  if (!ctx.ensureStateDir(text)) return false;
  tLibrary lib;
  if (!lib.load()) {
    text = "cannot load " + lib.path() + ": " + lib.error();
    return false;
  }
  tBoardBringUp bringUp;
  if (!bringUp.run(ctx.stateBoard(), ctx.stateDir, text)) return false;
  text = ctx.model() + " (" + hex(model->productID, 4) + "): stored " + propertiesText(bringUp) + "; EEPROM layout " +
         std::to_string(bringUp.layoutBefore()) + " -> " + std::to_string(bringUp.layoutAfter()) + ", " +
         requestsText(bringUp.layoutRequests());
  // The store holds the board's product ID, and the EEPROM the current layout.
  if (bringUp.property(tBoardBringUp::kPropertyProductID) != model->productID) {
    text += ": the store does not hold the product ID " + hex(model->productID, 4);
    return false;
  }
  if (bringUp.layoutAfter() != nTarnEmu::tEEPROMContents().layoutLevel) {
    text += ": the EEPROM is not on layout " + std::to_string(nTarnEmu::tEEPROMContents().layoutLevel);
    return false;
  }
  return true;
}
}  // namespace nTravex
