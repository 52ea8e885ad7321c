/*
 * Reads a 32-bit device property and turns failures into status codes; the tStatus2 form runs the
 * i32 form on a fresh code and stores the outcome.
 */
#include "qvtnru/support/getDeviceU32Property.h"

namespace nQVTNR100 {
u32 getDeviceU32Property(const nPRD::tPrdRef<nPRD::IprdObject>& holder, u32 property, i32& code) {
  if (!holder) nQVPAL100::storeCode(code, -50004);
  // Stops for an empty holder as well, before it is dereferenced below.
  if (code < 0) return 0;
  u32 value = 0;
  const nPRD::HRESULT hr = holder->getU32Property(property, &value);
  if (nPRD::failed(hr)) code = hr == nPRD::kE_NOTFOUND ? -50401 : hr;
  return value;
}

u32 getDeviceU32Property(const nPRD::tPrdRef<nPRD::IprdObject>& holder, u32 property, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  i32 code = 0;
  const u32 value = getDeviceU32Property(holder, property, code);
  status.setCode(code);
  return value;
}
}  // namespace nQVTNR100
