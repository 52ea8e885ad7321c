#pragma once
// The broker's object writer and reader: untagged little-endian values whose width is fixed by
// their kind.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVORB100 {
// The kinds of values the streams carry.
enum class eValueKind : u8 { kI8, kU8, kI16, kU16, kI32, kU32, k64, kF64 };

// Bytes a value of `kind` takes on the wire.
constexpr u32 wireSize(eValueKind kind) {
  switch (kind) {
    case eValueKind::kI8:
    case eValueKind::kU8:
      return 1;
    case eValueKind::kI16:
    case eValueKind::kU16:
      return 2;
    case eValueKind::kI32:
    case eValueKind::kU32:
      return 4;
    case eValueKind::k64:
    case eValueKind::kF64:
      return 8;
  }
  return 0;
}

// The input ended before the value or the count that was read (plain store).
inline constexpr i32 kStatusEndOfInput = -50003;

class QV_FRAMEWORK_API iObjectWriter {
 public:
  virtual ~iObjectWriter() = default;
  virtual void writeI8(i8 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeU8(u8 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeI16(i16 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeU16(u16 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeI32(i32 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeU32(u32 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void write64(u64 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void writeF64(f64 value, nQVMDBG100::tStatus2& status) = 0;
  // Bracket the values of a nested object (an identifier, a settings base part). They put nothing
  // on the wire; a writer may note them.
  virtual void beginNested(const char* className) { (void)className; }
  virtual void endNested() {}
};

class QV_FRAMEWORK_API iObjectReader {
 public:
  virtual ~iObjectReader() = default;
  virtual i8 readI8(nQVMDBG100::tStatus2& status) = 0;
  virtual u8 readU8(nQVMDBG100::tStatus2& status) = 0;
  virtual i16 readI16(nQVMDBG100::tStatus2& status) = 0;
  virtual u16 readU16(nQVMDBG100::tStatus2& status) = 0;
  virtual i32 readI32(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 readU32(nQVMDBG100::tStatus2& status) = 0;
  virtual u64 read64(nQVMDBG100::tStatus2& status) = 0;
  virtual f64 readF64(nQVMDBG100::tStatus2& status) = 0;
  // Bytes left in the input: counts read from the wire are bounded by it.
  virtual u64 remaining() const = 0;

  // Whether the rest of the input can hold `count` values of `kind`.
  bool canHold(u64 count, eValueKind kind) const { return count <= remaining() / wireSize(kind); }
};

class QV_FRAMEWORK_API iCloneable : public virtual tObject {
 public:
  QV_INTERFACE(nQVORB100::iCloneable)
  virtual iCloneable* clone(nQVMDBG100::tStatus2& status) const = 0;
};

class QV_FRAMEWORK_API iExternalizable : public virtual tObject {
 public:
  QV_INTERFACE(nQVORB100::iExternalizable)
  virtual void writeExternal(iObjectWriter& writer, nQVMDBG100::tStatus2& status) const = 0;
  virtual void readExternal(iObjectReader& reader, nQVMDBG100::tStatus2& status) = 0;
};

class QV_FRAMEWORK_API iCloneableExternalizable : public virtual iCloneable, public virtual iExternalizable {
 public:
  QV_INTERFACE(nQVORB100::iCloneableExternalizable)
};
}  // namespace nQVORB100
