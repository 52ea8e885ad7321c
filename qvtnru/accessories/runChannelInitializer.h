#pragma once
// Creating a channel's attribute range initializer by class name and running it on a provider.
#include "framework/mel/iAttributeProvider.h"

namespace nQVTNX100 {
// Creates the initializer named `className` (nothing for an empty name), runs its initialize on
// `provider` and deletes it on a status of its own, which is returned for the caller to merge or
// drop. A failed look-up or creation, and a name that cannot be copied (-50352), are raised at
// `source`.
nQVMDBG100::tStatus2 runChannelInitializer(const char16_t* className, nQVMEL200::iAttributeProvider& provider,
                                           const char* source, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
