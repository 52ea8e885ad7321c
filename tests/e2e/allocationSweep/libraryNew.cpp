// operator new of this process, replaced: it looks at its caller while counting is switched on.
#include "tests/e2e/allocationSweep/libraryNew.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The sanitizers' symbolizer, when the program runs under them.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, std::size_t size)
    __attribute__((weak));

namespace {
constexpr const char* kLibraryName = "libqvtnru.so";
std::atomic<bool> gCounting{false};
std::atomic<u64> gCount{0};
// Null stands for "no counted call yet": the exchange in allocate relies on it, and
// firstLibraryNewCaller turns it into an empty string.
std::atomic<void*> gFirstCaller{nullptr};

// Compares just the file name after the last slash, so the library is recognised whatever
// directory it was loaded from. An address that dladdr can't place counts as outside the library.
bool inLibrary(void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  const char* name = std::strrchr(info.dli_fname, '/');
  return std::strcmp(name ? name + 1 : info.dli_fname, kLibraryName) == 0;
}

void* allocate(std::size_t size, void* caller) {
  if (gCounting.load(std::memory_order_relaxed) && inLibrary(caller)) {
    void* none = nullptr;
    // The exchange succeeds only while the pointer is still null, so the first caller stays
    // recorded even when several threads allocate at once.
    gFirstCaller.compare_exchange_strong(none, caller);
    gCount.fetch_add(1);
  }
  // malloc may answer a size of 0 with null, which allocateOrThrow would take for exhausted
  // memory.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size, void* caller) {
  void* p = allocate(size, caller);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace nSweep {
void countLibraryNew(bool on) {
  // Both results are cleared before counting goes on. Switching off leaves them in place, so they
  // can be read afterwards.
  if (on) {
    gCount.store(0);
    gFirstCaller.store(nullptr);
  }
  gCounting.store(on);
}
u64 libraryNewCount() { return gCount.load(); }
std::string firstLibraryNewCaller() {
  void* caller = gFirstCaller.load();
  return caller ? describeCodeAddress(caller) : "";
}

std::string describeCodeAddress(void* address) {
  char text[512] = "";
  // The weak symbol is null when no sanitizer runtime is linked in, hence the test before the
  // call.
  if (__sanitizer_symbolize_pc) {
    __sanitizer_symbolize_pc(address, "%F %L", text, sizeof text);
    return text;
  }
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return "?";
  std::snprintf(text, sizeof text, "%s+%#lx", info.dli_fname,
                static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
  return text;
}
}  // namespace nSweep

// The return address has to be taken in the operator itself: inside allocate it would point into
// this file and inLibrary would never match.
void* operator new(std::size_t size) { return allocateOrThrow(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, __builtin_return_address(0));
}
// Memory comes from malloc in allocate, so each form of delete has to give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
