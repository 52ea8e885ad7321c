#include "framework/cal/tCalibrationContext.h"

namespace nQVCAL100 {
namespace {
// The header of the lookups as the status records it, with the lines of its two raises.
constexpr const char* kSource = "includes/qvcal/tCalibrationContext";
constexpr i32 kLineI32 = 308;
constexpr i32 kLineF64 = 444;
constexpr i32 kStatusNoSuchAttribute = -50150;

// The value as a number; false when it holds none.
bool numberOf(const nQVAVL100::iValue* value, f64& number, i32& integer) {
  if (!value) return false;
  if (const auto* v = nQVORB100::castTo<nQVAVL100::tValue<i32>>(value)) {
    integer = v->get();
    number = integer;
    return true;
  }
  if (const auto* v = nQVORB100::castTo<nQVAVL100::tValue<u32>>(value)) {
    integer = static_cast<i32>(v->get());
    number = v->get();
    return true;
  }
  if (const auto* v = nQVORB100::castTo<nQVAVL100::tValue<f64>>(value)) {
    number = v->get();
    integer = static_cast<i32>(number);
    return true;
  }
  return false;
}
}  // namespace

tCalibrationContext::tCalibrationContext(const tCalibrationContext& other) { *this = other; }

tCalibrationContext& tCalibrationContext::operator=(const tCalibrationContext& other) {
  if (this == &other) return *this;
  clear();
  nQVMDBG100::tStatus2 discarded;
  for (const auto& [attribute, value] : other.values_) set(attribute, *value, discarded);
  return *this;
}

void tCalibrationContext::set(i32 attribute, const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVAVL100::iValue* copy = value.cloneValue();
  if (!copy) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  auto it = values_.find(attribute);
  if (it != values_.end()) {
    delete it->second;
    it->second = copy;
    return;
  }
  try {
    values_.emplace(attribute, copy);
  } catch (...) {
    delete copy;
    status.setCode(nQVPAL100::kStatusMemoryFull);
  }
}

const nQVAVL100::iValue* tCalibrationContext::find(i32 attribute) const {
  auto it = values_.find(attribute);
  return it == values_.end() ? nullptr : it->second;
}

void tCalibrationContext::clear() {
  for (auto& [attribute, value] : values_) delete value;
  values_.clear();
}

i32 tCalibrationContext::getI32Attribute(i32 attribute, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return -1;
  f64 number = 0.0;
  i32 integer = 0;
  if (!numberOf(find(attribute), number, integer)) {
    status._allocateImplementationObject(kStatusNoSuchAttribute, "qvtnru", kSource, kLineI32);
    return -1;
  }
  return integer;
}

f64 tCalibrationContext::getF64Attribute(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  f64 number = 0.0;
  i32 integer = 0;
  if (!numberOf(find(kAttributeReferenceVoltage), number, integer)) {
    status._allocateImplementationObject(kStatusNoSuchAttribute, "qvtnru", kSource, kLineF64);
    return 0.0;
  }
  return number;
}
}  // namespace nQVCAL100
