#pragma once
// What the framework's in-memory logs share: the records of a few kinds kept under one lock, read
// back as copies and cleared together, and messages formatted into a bounded buffer.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nQVPAL100 {
template <class... Ts>
class tCaptureLogs {
 public:
  template <class T>
  void push(T record) {
    std::lock_guard<std::mutex> g(lock_);
    std::get<std::vector<T>>(records_).push_back(std::move(record));
  }
  template <class T>
  std::vector<T> snapshot() {
    std::lock_guard<std::mutex> g(lock_);
    return std::get<std::vector<T>>(records_);
  }
  void clear() {
    std::lock_guard<std::mutex> g(lock_);
    (std::get<std::vector<Ts>>(records_).clear(), ...);
  }

 private:
  std::mutex lock_;
  std::tuple<std::vector<Ts>...> records_;
};

inline const char* orEmpty(const char* s) { return s ? s : ""; }

// The message `format` gives with `ap`, cut at 1023 characters.
inline std::string formatMessage(const char* format, va_list ap) {
  char buf[1024];
  std::vsnprintf(buf, sizeof buf, format ? format : "", ap);
  return buf;
}
}  // namespace nQVPAL100
