/*
 * Clones and serialises the supervisor's settings. The three entry points first ask classLost, so
 * a record whose manager class text was lost is neither copied nor sent; visitFields names the
 * fields in their serialised order.
 */
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
namespace {
// The manager class could not be stored: -50352 before anything else.
bool classLost(const tRemotingCalibrationManagerSettings& record, nQVMDBG100::tStatus2& status) {
  // An earlier error also counts as true, so one test tells the callers to skip their work.
  if (status.isFatal()) return true;
  if (!record.managerClass.failed()) return false;
  QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return true;
}
}  // namespace

template <class R, class F>
void tRemotingCalibrationManagerSettings::visitFields(R& record, F& fields) {
  // This order is what the peer reads: moving or adding a field changes the serialised form on
  // both hosts.
  fields.values(record.productId, record.device, record.managerClass);
}

nQVORB100::iCloneable* tRemotingCalibrationManagerSettings::clone(nQVMDBG100::tStatus2& status) const {
  if (classLost(*this, status)) return nullptr;
  return cloneRecord(*this, status, __FILE__, __LINE__);
}

void tRemotingCalibrationManagerSettings::writeExternal(nQVORB100::iObjectWriter& writer,
                                                        nQVMDBG100::tStatus2& status) const {
  if (!classLost(*this, status)) transferRecord(*this, writer, status, __FILE__, __LINE__);
}

void tRemotingCalibrationManagerSettings::readExternal(nQVORB100::iObjectReader& reader,
                                                       nQVMDBG100::tStatus2& status) {
  if (!classLost(*this, status)) transferRecord(*this, reader, status, __FILE__, __LINE__);
}
}  // namespace nQVTNR100
