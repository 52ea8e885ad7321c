#pragma once
// The device resources held by runtimes, one registry per process. A resource is named by the
// identifier of the primitive instance that uses it (device GUID, kind name, instance); one runtime
// may claim a resource several times, another runtime not at all until every claim is released.
#include "framework/dbg/tStatus2.h"
#include "framework/mrl/tGeneralIdentifier.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API tDeviceResourceRegistry {
 public:
  // -88708 when another owner holds the resource.
  static void claim(const tGeneralIdentifier& resource, const void* owner, nQVMDBG100::tStatus2& status);
  // Gives back one claim of `owner`.
  static void release(const tGeneralIdentifier& resource, const void* owner);
  // The owner holding the resource, or null.
  static const void* holder(const tGeneralIdentifier& resource);
};
}  // namespace nQVMRL100
