/*
 * Finds an attribute range initializer by class name, creates it, runs it on a provider and
 * deletes it, all within one call, so the caller never owns the object.
 */
#include "qvtnru/accessories/runChannelInitializer.h"

#include <string_view>

#include "qvtnru/experts/channelNameHelpers.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
nQVMDBG100::tStatus2 runChannelInitializer(const char16_t* className, nQVMEL200::iAttributeProvider& provider,
                                           const char* source, nQVMDBG100::tStatus2& status) {
  nQVMDBG100::tStatus2 deletion;
  if (status.isFatal()) return deletion;
  // A class name that got no storage is no name to skip: the initializer would go unrun.
  const nQVPAL100::tWString wide{std::u16string_view(className)};
  if (wide.failed()) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, source, 0);
    return deletion;
  }
  nQVPAL100::tString narrow;
  convertToNarrowString(wide, narrow, status);
  if (narrow.empty() || status.isFatal()) return deletion;
  i32 code = 0;
  // Look-up and creation share code and are checked together: without a class the creation is
  // skipped, so the look-up's code survives.
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(narrow.c_str(), code);
  nQVMEL200::iAttributeRangeInitializer* initializer = c ? createAttributeRangeInitializer(*c, code) : nullptr;
  if (code < 0) nQVTNR100::raiseAtLine(status, code, source, 0);
  if (status.isFatal() || !initializer) return deletion;
  initializer->initialize(&provider, status);
  // Reached whether or not initialize failed. An early return added between the two calls would
  // leak the initializer.
  nQVTNR100::deleteObjectByClass(initializer, deletion);
  return deletion;
}
}  // namespace nQVTNX100
