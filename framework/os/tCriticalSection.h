#pragma once
// Recursive critical sections. Creation and deletion are reported to an observer so tests can see
// the order of start-up and teardown.
#include <mutex>

#include "framework/pal/tTypes.h"

namespace nQVOS {
class QV_FRAMEWORK_API tCriticalSection {
 public:
  void initialize();  // InitializeCriticalSection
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
}  // namespace nQVOS
