// The library's own handler for a call through a pure virtual slot, bound inside the library: every
// abstract class's vtable fills its pure slots with this function, and a hidden local definition
// spares the loader a symbol lookup for each of those slots. It behaves as the run-time library's
// handler does.
#include <exception>
#include <unistd.h>

extern "C" [[noreturn]] __attribute__((visibility("hidden"))) void __cxa_pure_virtual() {
  static const char kMessage[] = "pure virtual method called\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::terminate();
}
