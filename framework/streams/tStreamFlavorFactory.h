#pragma once
// Makes and destroys the stream flavors; -50352 and null when one cannot be allocated.
#include "framework/streams/iStreamFlavor.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tStreamFlavorFactory {
 public:
  static iStreamFlavor* createInputStreamFlavor(nQVMDBG100::tStatus2& status);
  // Its flavor casts to iBufferInputStreamFlavor.
  static iStreamFlavor* createBufferInputStreamFlavor(nQVMDBG100::tStatus2& status);
  // A null flavor is ignored; runs whatever the status holds.
  static void destroyStreamFlavor(iStreamFlavor* flavor, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMSEL200
