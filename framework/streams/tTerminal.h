#pragma once
// A terminal of a task's stream: the stream flavor it feeds, the environment of the primitive
// behind it, the bytes of one sample aggregate, that primitive's runtime ID and whether samples
// are masked. Experts set it; the framework takes it from the terminal collector.
#include "framework/mrl/tEnvironmentID.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/streams/iStreamFlavor.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tTerminal {
 public:
  void setStreamFlavor(const iStreamFlavor* flavor) { flavor_ = flavor; }
  void setEnvironment(const nQVMRL100::tEnvironmentID& environment) { environment_ = environment; }
  void setRawDataWidth(u32 bytes) { rawDataWidth_ = bytes; }
  void setPrimitiveID(u32 id) { primitiveID_ = id; }
  void setMaskingEnabled(u32 enabled) { maskingEnabled_ = enabled; }

  const iStreamFlavor* getStreamFlavor() const { return flavor_; }
  const nQVMRL100::tEnvironmentID& getEnvironment() const { return environment_; }
  u32 getRawDataWidth() const { return rawDataWidth_; }
  u32 getPrimitiveID() const { return primitiveID_; }
  u32 isMaskingEnabled() const { return maskingEnabled_; }

 private:
  const iStreamFlavor* flavor_ = nullptr;
  nQVMRL100::tEnvironmentID environment_;
  u32 rawDataWidth_ = 0;
  u32 primitiveID_ = nQVMRL100::kNoPrimitiveID;
  u32 maskingEnabled_ = 0;
};
}  // namespace nQVMSEL200
