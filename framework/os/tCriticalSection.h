#pragma once
// Recursive critical sections. Creation and deletion are reported to an observer so tests can see
// the order of start-up and teardown.
#include <mutex>

#include "framework/pal/tTypes.h"

namespace nQVOS {
class QV_FRAMEWORK_API tCriticalSection {
 public:
  // InitializeCriticalSection; false (and not initialized) when the platform fails to create it.
  bool initialize();
  void destroy();     // DeleteCriticalSection
  void enter() { m_.lock(); }
  void leave() { m_.unlock(); }
  bool isInitialized() const { return initialized_; }

 private:
  std::recursive_mutex m_;
  bool initialized_ = false;
};

using tCriticalSectionObserver = void (*)(const tCriticalSection* cs, bool created, void* context);
QV_FRAMEWORK_API void setCriticalSectionObserver(tCriticalSectionObserver observer, void* context);
// Fault injection: the `n`-th initialize from now fails (1 = the next one; 0 switches off).
QV_FRAMEWORK_API void failCriticalSectionAfter(u32 n);
}  // namespace nQVOS
