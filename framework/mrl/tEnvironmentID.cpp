#include "framework/mrl/tEnvironmentID.h"

namespace nQVMRL100 {
tEnvironmentID::tEnvironmentID(u32 environment, u32 value, nQVMDBG100::tStatus2&)
    : environment_(environment), value_(value) {}
}  // namespace nQVMRL100
