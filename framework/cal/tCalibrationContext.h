#pragma once
// The framework's calibration context: an ordered map from attribute ID to a value that the
// framework hands to a calibration-data collector, with the typed lookups the calibration managers
// read it through. The context owns copies of its values.
#include <map>

#include "framework/avl/tValue.h"
#include "framework/dbg/tStatus2.h"

namespace nQVCAL100 {
// The attributes a calibration manager reads.
inline constexpr i32 kAttributeReferenceVoltage = 8960;       // f64 volts of an external calibration
inline constexpr i32 kAttributeCalibrationManagerCode = 8962;  // the board's calibration-manager code
inline constexpr i32 kAttributeCalibrationKind = 10757;        // 14830: an external calibration

class QV_FRAMEWORK_API tCalibrationContext {
 public:
  tCalibrationContext() = default;
  tCalibrationContext(const tCalibrationContext& other);
  tCalibrationContext& operator=(const tCalibrationContext& other);
  ~tCalibrationContext() { clear(); }

  // Stores a copy of `value` under `attribute`, replacing what was there; -50352 when it cannot.
  void set(i32 attribute, const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status);
  void setI32(i32 attribute, i32 value, nQVMDBG100::tStatus2& status) { set(attribute, nQVAVL100::tValue<i32>(value), status); }
  void setF64(i32 attribute, f64 value, nQVMDBG100::tStatus2& status) { set(attribute, nQVAVL100::tValue<f64>(value), status); }
  // The value under `attribute`, or null.
  const nQVAVL100::iValue* find(i32 attribute) const;
  u32 size() const { return static_cast<u32>(values_.size()); }
  void clear();

  // The value under `attribute` as a 32-bit signed integer (a u32 or f64 value converts; f64
  // truncates toward zero): -1 under an incoming error; -50150 and -1 when the context has no
  // number under it.
  i32 getI32Attribute(i32 attribute, nQVMDBG100::tStatus2& status) const;
  // The value under attribute 8960 as f64: 0.0 under an incoming error; -50150 and 0.0 when the
  // context has no number under it.
  f64 getF64Attribute(nQVMDBG100::tStatus2& status) const;

 private:
  std::map<i32, nQVAVL100::iValue*> values_;
};
}  // namespace nQVCAL100
