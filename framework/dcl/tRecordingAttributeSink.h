#pragma once
// A sink that keeps a copy of every answer it receives, for the host and for tests.
#include "framework/dcl/iDeviceAttributes.h"
#include "framework/pal/tVector.h"

namespace nQVDCL100 {
class QV_FRAMEWORK_API tRecordingAttributeSink : public iDeviceAttributeSink {
 public:
  tRecordingAttributeSink() = default;
  tRecordingAttributeSink(const tRecordingAttributeSink&) = delete;
  tRecordingAttributeSink& operator=(const tRecordingAttributeSink&) = delete;
  ~tRecordingAttributeSink() override;

  // Keeps a copy; -50352 when it cannot (nothing is kept then).
  void putValue(const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status) override;

  u32 getCount() const { return static_cast<u32>(values_.size()); }
  const nQVAVL100::iValue* getValue(u32 index) const { return index < values_.size() ? values_[index] : nullptr; }
  template <class T>
  const nQVAVL100::tValue<T>* getValueAs(u32 index) const {
    return nQVORB100::castTo<nQVAVL100::tValue<T>>(static_cast<const nQVORB100::tObject*>(getValue(index)));
  }
  void clear();

 private:
  nQVPAL100::tVector<nQVAVL100::iValue*> values_;
};
}  // namespace nQVDCL100
