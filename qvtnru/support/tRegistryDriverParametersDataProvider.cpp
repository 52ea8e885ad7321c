/*
 * Looks up a 32-bit driver parameter in the registry. getDriverParameter has
 * buildParametersKeyPath turn the driver name into a key path, opens that key under rootKey, reads
 * one value and closes the key. A missing key or value gives false without an error, while other
 * failures are raised into the caller's status.
 */
#include "qvtnru/support/tRegistryDriverParametersDataProvider.h"

#include <cstring>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"

namespace nQVMRTB100 {
namespace {
constexpr const char* kSource = "includes/qvmrtb/impl/tRegistryDriverParametersDataProvider";
}  // namespace

// The suffix starts with the 'k' that replaces the dropped letter: "qvtnru" is cut to "qvtnr", and
// the service name in the path becomes "qvtnrk".
constinit const tRegistryDriverParametersDataProvider kRegistryDriverParametersDataProvider{
    nQVOS::kHKeyLocalMachine, u"SYSTEM\\CurrentControlSet\\Services\\", u"k\\Parameters"};

void tRegistryDriverParametersDataProvider::buildParametersKeyPath(const char* driverName, nQVPAL100::tWString& path,
                                                                   nQVMDBG100::tStatus2& status) const {
  // Each byte becomes one unit of the same value; no code page.
  const std::size_t n = driverName ? std::strlen(driverName) : 0;
  nQVPAL100::tWString name;
  if (!name.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) name[i] = static_cast<u8>(driverName[i]);
  if (n == 0) {
    nQVTNR100::raiseAtLine(status, -50003, kSource, 63);
    return;
  }
  // n is at least 1 here, so the index is valid. A name with neither ending keeps all its letters
  // and still gets the suffix: "abc" leads to the service "abck".
  if (name[n - 1] == u'k' || name[n - 1] == u'u') name.resize(n - 1);
  path.assign(keyPrefix);
  path.append(name.view());
  path.append(keySuffix);
  if (path.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
}

bool tRegistryDriverParametersDataProvider::getDriverParameter(const char* driverName, const char16_t* valueName,
                                                               u32* data, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return false;
  nQVPAL100::tWString path;
  buildParametersKeyPath(driverName, path, status);
  if (status.isFatal()) return false;
  *data = 0;
  bool found = false;
  nQVOS::tRegKey key = 0;
  const i32 opened = nQVOS::regOpenKeyEx(rootKey, path.c_str(), 0, nQVOS::kKeyRead, &key);
  if (opened == nQVOS::kErrorSuccess) {
    u32 type = 0;
    u32 size = sizeof(u32);
    const i32 read = nQVOS::regQueryValueExW(key, valueName, &type, reinterpret_cast<u8*>(data), &size);
    if (read == nQVOS::kErrorFileNotFound) {
      // no such value: no error
    } else if (read != nQVOS::kErrorSuccess) {
      nQVTNR100::raiseAtLine(status, -50202, kSource, 213);  // also a value longer than 4 bytes
    } else if (type != nQVOS::kRegDword) {
      // The query may already have copied the bytes of a short value of another type into *data,
      // so a caller must go by the result and not by *data.
      nQVTNR100::raiseAtLine(status, -50150, kSource, 217);
    } else {
      found = true;
    }
  } else if (opened != nQVOS::kErrorFileNotFound) {
    nQVTNR100::raiseAtLine(status, -50202, kSource, 194);
  }
  // Reached after a failed read as well, so an opened key does not leak.
  if (key != 0 && key != ~nQVOS::tRegKey{0}) nQVOS::regCloseKey(key);
  return found;
}
}  // namespace nQVMRTB100
