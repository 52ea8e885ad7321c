#pragma once
// Object writer that records what is written: each value with its kind, and where each nested
// object (identifier, settings base part) begins and ends. Golden-sequence tests compare with it.
#include "framework/orb/iObjectStream.h"
#include "framework/pal/tVector.h"

namespace nQVORB100 {
struct tRecordedValue {
  eValueKind kind;
  u64 value;           // signed kinds sign-extended, F64 as its bits
  const char* nested;  // in the collapsed view: the class of the nested object this entry stands for
};

class QV_FRAMEWORK_API tRecordingObjectWriter final : public iObjectWriter {
 public:
  // The values of one outermost nested object: [first, end) in values().
  struct tNestedSpan {
    const char* className;
    std::size_t first;
    std::size_t end;
  };

  void writeI8(i8 value, nQVMDBG100::tStatus2& status) override;
  void writeU8(u8 value, nQVMDBG100::tStatus2& status) override;
  void writeI16(i16 value, nQVMDBG100::tStatus2& status) override;
  void writeU16(u16 value, nQVMDBG100::tStatus2& status) override;
  void writeI32(i32 value, nQVMDBG100::tStatus2& status) override;
  void writeU32(u32 value, nQVMDBG100::tStatus2& status) override;
  void write64(u64 value, nQVMDBG100::tStatus2& status) override;
  void writeF64(f64 value, nQVMDBG100::tStatus2& status) override;
  void beginNested(const char* className) override;
  void endNested() override;

  const nQVPAL100::tVector<tRecordedValue>& values() const { return values_; }
  const nQVPAL100::tVector<tNestedSpan>& nested() const { return spans_; }
  // The values with each outermost nested object replaced by one entry naming its class.
  nQVPAL100::tVector<tRecordedValue> collapsed() const;
  // Recording could not grow at some point: the record is incomplete.
  bool failed() const { return values_.failed() || spans_.failed(); }

 private:
  void record(eValueKind kind, u64 value, nQVMDBG100::tStatus2& status);
  nQVPAL100::tVector<tRecordedValue> values_;
  nQVPAL100::tVector<tNestedSpan> spans_;
  u32 depth_ = 0;
};
}  // namespace nQVORB100
