#pragma once
// What the status library knows of a code and of a report item's key, in words for a person: the
// codes the framework and the library raise, and the keys of the framework's report-item catalogue.
#include "framework/pal/tTypes.h"

namespace nQVMDBG100 {
// The description of `code` ("allocation failed"), or null for a code it does not describe.
QV_FRAMEWORK_API const char* describeCode(i32 code);
// The name of report-item key `key` ("rejected value"), or null for a key it does not name.
QV_FRAMEWORK_API const char* reportItemName(i32 key);
}  // namespace nQVMDBG100
