/*
 * Answers version and name queries from constants, through one instance in a static slot. The slot
 * must be constructed before the instance is fetched, and the reference must not be used after it
 * is destroyed.
 */
#include "qvtnru/device/tNetworkVersion.h"

#include "qvtnru/support/raise.h"
#include "qvtnru/support/tStaticSlot.h"
#include "qvtnru/support/version.h"

namespace nQVTNR100 {
namespace {
constinit tStaticSlot<tNetworkVersion> gNetworkVersion;
}

void tNetworkVersion::getVersion(u32& version, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) version = kCurrentVersion;
}

// Reports the current version as the compatible one too, so no older version is announced as
// compatible.
void tNetworkVersion::getCompatibleVersion(u32& version, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) version = kCurrentVersion;
}

void tNetworkVersion::getComponentName(nQVPAL100::tString& name, nQVMDBG100::tStatus2& status) {
  // A string that has already failed is reported before the status is looked at.
  if (name.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  if (status.isFatal()) return;
  if (!name.assign(kNetworkComponentName)) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

void constructNetworkVersion() { gNetworkVersion.construct(); }
void destroyNetworkVersion() { gNetworkVersion.destroy(); }
tNetworkVersion& networkVersion() { return gNetworkVersion.get(); }
}  // namespace nQVTNR100
