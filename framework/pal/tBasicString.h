/*
 * Wraps std::basic_string so that a failed allocation sets a mark instead of throwing. The methods
 * that may allocate catch the exception and record it in failed_, so callers can make several
 * changes and ask failed() once at the end. Later successful changes to the text leave the mark
 * set; it goes when it is cleared, or when a copy or move replaces it or carries it off.
 */
#pragma once
// Narrow and UTF-16 strings on the platform allocator with a failure mark, as tVector.
#include <string>
#include <string_view>

#include "framework/pal/tAllocator.h"

namespace nQVPAL100 {
template <class C>
class tBasicString {
 public:
  using char_type = C;
  using std_type = std::basic_string<C, std::char_traits<C>, tAllocator<C>>;

  tBasicString() = default;
  tBasicString(const C* s) { assign(s); }
  tBasicString(std::basic_string_view<C> s) { assign(s); }
  tBasicString(const tBasicString& o) { *this = o; }
  // The mark travels with the text, and the source is left unmarked.
  tBasicString(tBasicString&& o) noexcept : s_(std::move(o.s_)), failed_(o.failed_) { o.failed_ = false; }
  tBasicString& operator=(const tBasicString& o) {
    if (this == &o) return *this;
    try {
      s_ = o.s_;
      // Copying takes over the source's mark, so a good source clears an old failure here.
      failed_ = o.failed_;
    } catch (...) {
      s_.clear();
      failed_ = true;
    }
    return *this;
  }
  tBasicString& operator=(tBasicString&& o) noexcept {
    s_ = std::move(o.s_);
    failed_ = o.failed_;
    o.failed_ = false;
    return *this;
  }
  tBasicString& operator=(const C* s) {
    assign(s);
    return *this;
  }

  bool assign(const C* s) { return assign(s ? std::basic_string_view<C>(s) : std::basic_string_view<C>()); }
  // Failure drops the old text, so no stale value remains; success returns true but leaves an
  // earlier mark set.
  bool assign(std::basic_string_view<C> s) {
    try {
      s_.assign(s.data(), s.size());
      return true;
    } catch (...) {
      s_.clear();
      failed_ = true;
      return false;
    }
  }
  bool append(std::basic_string_view<C> s) {
    try {
      s_.append(s.data(), s.size());
      return true;
    } catch (...) {
      // The text from before the call is still there, unlike after a failed assign.
      failed_ = true;
      return false;
    }
  }
  bool append(C c) { return append(std::basic_string_view<C>(&c, 1)); }
  bool resize(std::size_t n, C c = C()) {
    try {
      s_.resize(n, c);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool reserve(std::size_t n) {
    try {
      s_.reserve(n);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  // Empties the text only; the failure mark stays.
  void clear() noexcept { s_.clear(); }

  const C* c_str() const noexcept { return s_.c_str(); }
  C* data() noexcept { return s_.data(); }
  const C* data() const noexcept { return s_.data(); }
  std::size_t size() const noexcept { return s_.size(); }
  std::size_t length() const noexcept { return s_.size(); }
  bool empty() const noexcept { return s_.empty(); }
  C& operator[](std::size_t i) { return s_[i]; }
  const C& operator[](std::size_t i) const { return s_[i]; }
  // The view borrows the buffer and goes stale once the string is changed or destroyed.
  std::basic_string_view<C> view() const noexcept { return {s_.data(), s_.size()}; }
  operator std::basic_string_view<C>() const noexcept { return view(); }

  bool failed() const noexcept { return failed_; }
  void setFailed(bool f = true) noexcept { failed_ = f; }
  void clearFailed() noexcept { failed_ = false; }

  bool operator==(const tBasicString& o) const { return s_ == o.s_; }
  bool operator==(std::basic_string_view<C> o) const { return view() == o; }
  bool operator==(const C* o) const { return view() == std::basic_string_view<C>(o ? o : empty_()); }
  bool operator<(const tBasicString& o) const { return s_ < o.s_; }

 private:
  // A zero-terminated empty array for whichever C is used, since a plain literal would fit char
  // only.
  static const C* empty_() {
    static const C e[1] = {};
    return e;
  }
  std_type s_;
  bool failed_ = false;
};

using tString = tBasicString<char>;
using tWString = tBasicString<char16_t>;
}  // namespace nQVPAL100
