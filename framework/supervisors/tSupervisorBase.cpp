#include "framework/supervisors/tSupervisorBase.h"

namespace nQVMRL110 {
void tSupervisorBase::attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
                             nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  context_ = nQVORB100::castTo<tPrimitiveContext>(context);
  if (!context_) {
    raise(status, kStatusSupervisorMissing);
    return;
  }
  applySettings(settings, status);
}

void tSupervisorBase::raise(nQVMDBG100::tStatus2& status, i32 code) const {
  status._allocateImplementationObject(code, component(), __FILE__, __LINE__, nullptr);
}

bool tSupervisorBase::inState(bool ready, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return false;
  if (!ready) raise(status, kStatusSupervisorState);
  return ready;
}

tSettingsWire::tSettingsWire(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!settings) {
    status._allocateImplementationObject(kStatusSupervisorMissing, "qvtnrsvu", __FILE__, __LINE__, nullptr);
    return;
  }
  settings->writeExternal(writer_, status);
}
}  // namespace nQVMRL110
