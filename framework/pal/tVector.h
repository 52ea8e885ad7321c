/*
 * Wraps std::vector so that an exception in a growing call becomes a false return and a sticky
 * mark. Later successful pushes do not clear the mark, so a caller can make a series of them and
 * test failed() once at the end. Copies and moves carry the mark along with the elements. Element
 * access, erase and pop_back go straight to the inner vector, without bounds checks.
 */
#pragma once
// Growable array on the platform allocator. It never throws: a growth or copy that cannot allocate
// leaves the contents as they were and sets the failure mark, which callers turn into -50352.
#include <algorithm>
#include <utility>
#include <vector>

#include "framework/pal/tAllocator.h"

namespace nQVPAL100 {
template <class T>
class tVector {
 public:
  using value_type = T;
  using iterator = typename std::vector<T, tAllocator<T>>::iterator;
  using const_iterator = typename std::vector<T, tAllocator<T>>::const_iterator;

  tVector() = default;
  // A constructor returns nothing, so a failed allocation shows only in failed().
  tVector(std::initializer_list<T> init) { assign(init.begin(), init.end()); }
  tVector(const tVector& o) { *this = o; }
  tVector(tVector&& o) noexcept : v_(std::move(o.v_)), failed_(o.failed_) { o.failed_ = false; }
  // The mark is copied too, so a source that failed earlier marks this vector even when the copy
  // itself succeeds.
  tVector& operator=(const tVector& o) {
    if (this == &o) return *this;
    try {
      v_ = o.v_;
      failed_ = o.failed_;
    } catch (...) {
      failed_ = true;
    }
    return *this;
  }
  // The source gives up its mark together with its elements, so it can be filled again without
  // reporting the old failure.
  tVector& operator=(tVector&& o) noexcept {
    v_ = std::move(o.v_);
    failed_ = o.failed_;
    o.failed_ = false;
    return *this;
  }

  template <class It>
  bool assign(It first, It last) {
    try {
      v_.assign(first, last);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool push_back(const T& x) {
    try {
      v_.push_back(x);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool push_back(T&& x) {
    try {
      v_.push_back(std::move(x));
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  // After a success, pushes up to n elements need no growth here, though copying an element may
  // still fail.
  bool reserve(std::size_t n) {
    try {
      v_.reserve(n);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool resize(std::size_t n) {
    try {
      v_.resize(n);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool resize(std::size_t n, const T& x) {
    try {
      v_.resize(n, x);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  // Needs pos <= size(); pos == size() appends.
  bool insert(std::size_t pos, const T& x) {
    try {
      v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(pos), x);
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  bool insert(std::size_t pos, T&& x) {
    try {
      v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(x));
      return true;
    } catch (...) {
      failed_ = true;
      return false;
    }
  }
  // Needs pos < size(); the elements behind it move down one place and keep their order.
  void erase(std::size_t pos) { v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(pos)); }
  void pop_back() { v_.pop_back(); }
  // Drops the elements but not the failure mark, which clearFailed resets.
  void clear() noexcept { v_.clear(); }
  std::size_t size() const noexcept { return v_.size(); }
  std::size_t capacity() const noexcept { return v_.capacity(); }
  bool empty() const noexcept { return v_.empty(); }
  T& operator[](std::size_t i) { return v_[i]; }
  const T& operator[](std::size_t i) const { return v_[i]; }
  T& back() { return v_.back(); }
  const T& back() const { return v_.back(); }
  T* data() noexcept { return v_.data(); }
  const T* data() const noexcept { return v_.data(); }
  iterator begin() noexcept { return v_.begin(); }
  iterator end() noexcept { return v_.end(); }
  const_iterator begin() const noexcept { return v_.begin(); }
  const_iterator end() const noexcept { return v_.end(); }

  bool failed() const noexcept { return failed_; }
  void setFailed(bool f = true) noexcept { failed_ = f; }
  void clearFailed() noexcept { failed_ = false; }

  // Compares elements only, so vectors that differ just in the failure mark are equal.
  bool operator==(const tVector& o) const { return v_ == o.v_; }

 private:
  std::vector<T, tAllocator<T>> v_;
  bool failed_ = false;
};
}  // namespace nQVPAL100
