#pragma once
// Raise at a given source location: a raise helper takes the location as a defaulted argument, so
// that the error names the check that called it, not the helper.
#include "framework/dbg/tStatus2.h"

namespace nQVMDBG100 {
// The file and line of a call, taken where the defaulted argument is evaluated: at the caller.
class tSourceLocation {
 public:
  static constexpr tSourceLocation current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return tSourceLocation(file, line);
  }
  constexpr const char* file_name() const { return file_; }
  constexpr int line() const { return line_; }

 private:
  constexpr tSourceLocation(const char* file, int line) : file_(file), line_(line) {}
  const char* file_;
  int line_;
};

inline void raiseAt(tStatus2& status, i32 code, const char* component,
                    const tSourceLocation& where = tSourceLocation::current()) {
  status._allocateImplementationObject(code, component, where.file_name(), static_cast<i32>(where.line()), nullptr);
}
}  // namespace nQVMDBG100
