#pragma once
// The supervisors the framework itself holds (the library only names them): the runtime creates
// one by class name when the object broker has no class of that name.
#include "framework/orb/tClass.h"

namespace nQVMRL110 {
// The framework's class of that full name, or null. These classes are not registered with the
// broker: what a loaded library registers is all the broker lists.
QV_FRAMEWORK_API const nQVORB100::tClass* findFrameworkSupervisor(const char* className);
}  // namespace nQVMRL110
