#pragma once
// The framework's writers of a stream of values: iWriteable2 of T, a writer over a fixed array of
// the caller's, and the adaptor that gives any writer the virtual interface.
//
// The array writer fills {base, capacity, position}. A block larger than the room left is cut to
// the room and reports warning 88800 (unless the status already holds a warning); once the status
// holds an error or that warning, the writer takes nothing more. The header is compiled into the
// module that uses it, whose component the warning carries.
#include <cstring>

#include "framework/dbg/tStatus2.h"

namespace nQVVXSL100 {
inline constexpr i32 kStatusWriterFull = 88800;
inline constexpr const char* kArrayWriterSource = "includes/qvvxsl/tArrayWriter2";

template <class T>
class iWriteable2 {
 public:
  virtual ~iWriteable2() = default;
  virtual void write(const T* block, u32 count, nQVMDBG100::tStatus2& status) = 0;
  // 1 when the value was taken.
  virtual u32 put(T value, nQVMDBG100::tStatus2& status) = 0;
  virtual void flush(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 remaining() const = 0;
  virtual void reset(nQVMDBG100::tStatus2& status) = 0;
};

template <class T>
class tArrayWriter2 {
 public:
  tArrayWriter2(T* base, u32 capacity) : base_(base), capacity_(base ? capacity : 0) {}

  void write(const T* block, u32 count, nQVMDBG100::tStatus2& status) {
    if (stopped(status)) return;
    u32 taken = count;
    if (count > remaining()) {
      taken = remaining();
      if (status.getCode() == 0) raise(status, 166);
    }
    if (status.isNotFatal() && taken) std::memcpy(base_ + position_, block, taken * sizeof(T));
    position_ += taken;
  }
  u32 put(T value, nQVMDBG100::tStatus2& status) {
    if (stopped(status)) return 0;
    if (remaining()) {
      base_[position_++] = value;
      return 1;
    }
    if (!status.isWarning()) raise(status, 148);
    return 0;
  }
  u32 remaining() const { return capacity_ - position_; }
  u32 position() const { return position_; }

 private:
  static bool stopped(const nQVMDBG100::tStatus2& status) {
    return status.isFatal() || status.getCode() == kStatusWriterFull;
  }
  static void raise(nQVMDBG100::tStatus2& status, i32 line) {
    status._allocateImplementationObject(kStatusWriterFull, "qvtnru", kArrayWriterSource, line, nullptr);
  }
  T* base_;
  u32 capacity_;
  u32 position_ = 0;
};

// Any writer W of T behind the virtual interface.
template <class W, class T>
class tVirtualWriter2 final : public iWriteable2<T> {
 public:
  template <class... A>
  explicit tVirtualWriter2(A&&... args) : writer_(static_cast<A&&>(args)...) {}
  void write(const T* block, u32 count, nQVMDBG100::tStatus2& status) override { writer_.write(block, count, status); }
  u32 put(T value, nQVMDBG100::tStatus2& status) override { return writer_.put(value, status); }
  void flush(nQVMDBG100::tStatus2&) override {}
  u32 remaining() const override { return writer_.remaining(); }
  void reset(nQVMDBG100::tStatus2&) override {}
  W& writer() { return writer_; }

 private:
  W writer_;
};
}  // namespace nQVVXSL100
