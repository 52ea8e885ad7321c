#pragma once
// Read-only facts about a device and its physical channels, asked by attribute ID and answered
// through a sink.
#include "framework/avl/tValue.h"
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tBasicString.h"

namespace nQVDCL100 {
// Receives the answers of one question, in the order they are given.
class QV_FRAMEWORK_API iDeviceAttributeSink {
 public:
  virtual ~iDeviceAttributeSink() = default;
  virtual void putValue(const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status) = 0;
};

class QV_FRAMEWORK_API iDeviceAttributes : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVDCL100::iDeviceAttributes)
  ~iDeviceAttributes() override = default;
  // `channel` names a physical channel without the device prefix; empty for device-wide attributes.
  virtual void getAttribute(u32 attributeID, const nQVPAL100::tWString& channel, iDeviceAttributeSink& sink,
                            nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVDCL100
