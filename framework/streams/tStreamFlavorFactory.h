#pragma once
// Makes the stream flavors that experts hand to their terminals. Every creation gives null with
// -50352 when it cannot allocate, and null without doing anything under an error.
#include "framework/dbg/tStatus2.h"
#include "framework/streams/iStreamFlavor.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tStreamFlavorFactory {
 public:
  static iStreamFlavor* createOutputStreamFlavor(nQVMDBG100::tStatus2& status);
  static iStreamFlavor* createBufferOutputStreamFlavor(nQVMDBG100::tStatus2& status);
  // Null is allowed; runs whatever the status holds.
  static void destroyStreamFlavor(iStreamFlavor* flavor, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMSEL200
