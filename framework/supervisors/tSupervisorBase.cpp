/*
 * Supplies what the supervisors share: attaching to a context, raising errors under the
 * component's name, checking state and decoding settings. attach() stores the context before it
 * calls the derived applySettings(), which usually serializes the settings through tSettingsWire
 * and reads them back field by field.
 */
#include "framework/supervisors/tSupervisorBase.h"

#include "framework/pal/memory.h"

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

void tSupervisorBase::raise(nQVMDBG100::tStatus2& status, i32 code, nQVMDBG100::tSourceLocation where) const {
  nQVMDBG100::raiseAt(status, code, component(), where);
}

nQVPAL100::tVector<u32> tSupervisorBase::readList(nQVORB100::tBufferObjectReader& r,
                                                  nQVMDBG100::tStatus2& status) const {
  nQVPAL100::tVector<u32> list;
  const u32 count = r.readU32(status);
  if (status.isFatal()) return list;
  // Dividing the remaining bytes avoids an overflow in count * 4: with 10 bytes left, at most 2
  // entries pass. The check precedes reserve(), so a corrupt count cannot request a huge
  // allocation.
  if (count > r.remaining() / sizeof(u32)) {
    raise(status, kStatusSupervisorValue);
    return list;
  }
  if (!list.reserve(count)) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return list;
  }
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) list.push_back(r.readU32(status));
  return list;
}

bool tSupervisorBase::inState(bool ready, nQVMDBG100::tStatus2& status, nQVMDBG100::tSourceLocation where) const {
  // An earlier fatal error gives false even when ready is true, and is not raised over, so callers
  // can simply return.
  if (status.isFatal()) return false;
  if (!ready) raise(status, kStatusSupervisorState, where);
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
