#pragma once
// The terminal of a device in a task: where the task's readers find its data (the environment and
// runtime primitive that deliver it, the bytes of one sample aggregate) and how they read it.
#include "framework/mrl/tEnvironmentID.h"
#include "framework/streams/iStreamFlavor.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tTerminal {
 public:
  void setEnvironment(const nQVMRL100::tEnvironmentID& environment) { environment_ = environment; }
  void setRawDataWidth(u32 bytes) { rawDataWidth_ = bytes; }
  void setPrimitiveID(u32 primitiveID) { primitiveID_ = primitiveID; }
  void setStreamFlavor(const iStreamFlavor* flavor) { flavor_ = flavor; }

  const nQVMRL100::tEnvironmentID& getEnvironment() const { return environment_; }
  u32 getRawDataWidth() const { return rawDataWidth_; }
  u32 getPrimitiveID() const { return primitiveID_; }
  const iStreamFlavor* getStreamFlavor() const { return flavor_; }

 private:
  nQVMRL100::tEnvironmentID environment_;
  u32 rawDataWidth_ = 0;
  u32 primitiveID_ = 0xFFFFFFFF;
  const iStreamFlavor* flavor_ = nullptr;
};
}  // namespace nQVMSEL200
