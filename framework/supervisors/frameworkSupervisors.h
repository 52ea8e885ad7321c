#pragma once
// The supervisors the framework itself holds (the library only names them): the runtime creates
// one by class name when the object broker has no class of that name.
#include "framework/orb/tClass.h"

namespace nQVMRL110 {
// The framework's class of that full name, or null. These classes are not registered with the
// broker: what a loaded library registers is all the broker lists.
QV_FRAMEWORK_API const nQVORB100::tClass* findFrameworkSupervisor(const char* className);

// The framework's settings classes (the routing and streaming records), not registered either:
// the remote runtime names a record by the class of its own type, and the runtime server rebuilds
// one by that name, when the broker has no class of it. Null for any other.
QV_FRAMEWORK_API const nQVORB100::tClass* findFrameworkSettings(const char* className);
QV_FRAMEWORK_API const nQVORB100::tClass* frameworkSettingsClassOf(const nQVORB100::tObject& settings);
}  // namespace nQVMRL110
