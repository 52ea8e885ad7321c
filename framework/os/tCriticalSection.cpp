#include "framework/os/tCriticalSection.h"

#include <atomic>

namespace nQVOS {
namespace {
std::atomic<tCriticalSectionObserver> gObserver{nullptr};
std::atomic<void*> gContext{nullptr};
}  // namespace

void tCriticalSection::initialize() {
  initialized_ = true;
  if (auto o = gObserver.load()) o(this, true, gContext.load());
}

void tCriticalSection::destroy() {
  initialized_ = false;
  if (auto o = gObserver.load()) o(this, false, gContext.load());
}

void setCriticalSectionObserver(tCriticalSectionObserver observer, void* context) {
  gContext.store(context);
  gObserver.store(observer);
}
}  // namespace nQVOS
