#include "framework/host/statusText.h"

#include "framework/dbg/tStatus2Description.h"

namespace nQVMHST100 {
std::string statusText(const nQVMDBG100::tStatus2& status) {
  std::string text = std::to_string(status.getCode());
  if (status.hasImplementationObject())
    text += std::string(" ") + status.getComponent() + " " + status.getFile() + ":" + std::to_string(status.getLine());
  if (const nQVMDBG100::iStatus2Description* d = status.getDescription()) {
    char items[256];
    d->toString(items, sizeof(items));
    text += std::string(" ") + items;
  }
  return text;
}
}  // namespace nQVMHST100
