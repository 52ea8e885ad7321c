#pragma once
// Maps a physical channel of a device (an accessory, a module) to the chain of device channels
// behind it, each with the class of the device expert that serves it.
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/orb/tClass.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"

namespace nQVMHWCF100 {
struct tMappedPhysicalChannel {
  nQVORB100::tGUID device;
  nQVPAL100::tVector<nQVPAL100::tWString> channels;
  nQVPAL100::tString expertClass;  // empty for none
};
using tMappedPhysicalChannelList = nQVPAL100::tVector<tMappedPhysicalChannel>;

class QV_FRAMEWORK_API iParentPhysicalChannelMapper : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMHWCF100::iParentPhysicalChannelMapper)
  ~iParentPhysicalChannelMapper() override = default;
  // Appends the chain of `child` to `parents`; the records already there stay.
  virtual void map(tMHWConfiguration& configuration, const tMappedPhysicalChannel& child,
                   tMappedPhysicalChannelList& parents, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMHWCF100
