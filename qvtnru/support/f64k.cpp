#include "qvtnru/support/f64k.h"

#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
f64 f64k::get(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  if (!known) {
    raiseAtLine(status, kStatusUnsetValueRead, "source/qvmfxx/f64k", 53);
    return 0.0;
  }
  return value;
}

bool f64kRange::isInverted(nQVMDBG100::tStatus2& status) const {
  const f64 h = high.get(status);
  const f64 l = low.get(status);
  return l > h;
}

f64 f64kRange::getWidth(nQVMDBG100::tStatus2& status) const {
  const f64 h = high.get(status);
  const f64 l = low.get(status);
  return h - l;
}
}  // namespace nQVTNR100
