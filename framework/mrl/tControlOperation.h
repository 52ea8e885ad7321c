#pragma once
// The address of one control: a runtime primitive and its request code. The runtime knows it as a
// primitive control; experts collect it as a control operation (commit 1, start 2, stop 3,
// uncommit 4) for the framework to run. One type under both names.
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
struct tPrimitiveControl {
  u32 primitiveID;
  u32 code;
  bool operator==(const tPrimitiveControl&) const = default;
};
}  // namespace nQVMRL110

namespace nQVMRL100 {
using tControlOperation = nQVMRL110::tPrimitiveControl;
}  // namespace nQVMRL100
