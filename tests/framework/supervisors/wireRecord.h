#pragma once
// Records of another module for supervisor tests, written in their wire form.
#include <utility>
#include <vector>

#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/iObjectStream.h"

namespace nQVTestWire {
// A record of another module in its wire form: values in order, the identifier among them.
class tWireRecord final : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_INTERFACE(tWireRecord)
  enum class tKind { kU32, kI32, kI16, k64, kIdentifier };
  tWireRecord& u(u32 v) { return add(tKind::kU32, v); }
  tWireRecord& i(i32 v) { return add(tKind::kI32, static_cast<u32>(v)); }
  tWireRecord& h(i16 v) { return add(tKind::kI16, static_cast<u16>(v)); }
  tWireRecord& w(u64 v) { return add(tKind::k64, v); }
  tWireRecord& id() { return add(tKind::kIdentifier, 0); }
  // An exact value of volts: mantissa in millivolts, exponent -3, unit 0.
  tWireRecord& volts(f64 v) { return i(static_cast<i32>(v * 1000.0)).h(-3).h(0); }

  nQVORB100::iCloneable* clone(nQVMDBG100::tStatus2& status) const override {
    return status.isFatal() ? nullptr : new tWireRecord(*this);
  }
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override {
    for (const auto& [kind, value] : items) {
      switch (kind) {
        case tKind::kU32: writer.writeU32(static_cast<u32>(value), status); break;
        case tKind::kI32: writer.writeI32(static_cast<i32>(value), status); break;
        case tKind::kI16: writer.writeI16(static_cast<i16>(value), status); break;
        case tKind::k64: writer.write64(value, status); break;
        case tKind::kIdentifier: identifier.writeExternal(writer, status); break;
      }
    }
    tPrimitiveSettings::writeExternal(writer, status);
  }
  void readExternal(nQVORB100::iObjectReader&, nQVMDBG100::tStatus2&) override {}

  std::vector<std::pair<tKind, u64>> items;
  nQVMRL100::tGeneralIdentifier identifier;

 private:
  tWireRecord& add(tKind kind, u64 value) {
    items.push_back({kind, value});
    return *this;
  }
};

// The timing controller's values 2 to 48 for a hardware-timed acquisition, a conversion every
// microsecond on the 20 MHz timebase and a sample clock of `divisor`; `scans` 0: continuous.
inline tWireRecord& hardwareTiming(tWireRecord& r, u32 divisor, u32 scans) {
  for (u32 p = 2; p <= 48; ++p) {
    u32 v = 0;
    switch (p) {
      case 3: v = 3; break;      // hardware-timed
      case 10: v = 20; break;    // a conversion every microsecond
      case 11: v = 2; break;     // after 100 ns
      case 26: v = 2; break;     // the first sample clock 100 ns after the start
      case 27: v = divisor; break;
      case 29: v = 1; break;
      case 35: v = scans ? 2 : 1; break;
      case 41: v = scans; break;
    }
    r.u(v);
  }
  return r;
}
}  // namespace nQVTestWire
