/*
 * Flattens a serialized object into one vector, so a test can compare field values and their order
 * without decoding bytes. Widths are not kept: a u8 5 and an f64 5 look the same.
 */
#pragma once
// An object writer that keeps every value written, as a double, in order.
#include <vector>

#include "framework/orb/iObjectStream.h"

namespace nTestSupport {
struct tRecordingWriter : nQVORB100::iObjectWriter {
  void writeI8(i8 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  void writeU8(u8 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  void writeI16(i16 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  void writeU16(u16 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  void writeI32(i32 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  void writeU32(u32 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  // Above 2^53 the conversion rounds: 9007199254740993 is kept as 9007199254740992.
  void write64(u64 v, nQVMDBG100::tStatus2&) override { values.push_back(static_cast<f64>(v)); }
  void writeF64(f64 v, nQVMDBG100::tStatus2&) override { values.push_back(v); }
  std::vector<f64> values;
};
}  // namespace nTestSupport
