#pragma once
// The framework's mapper for a board's analog-input channel: puts the experts of the accessories
// cabled to the board on top of the board's own, a connection expert right after the board's record
// and an accessory device expert per accessory that has one at the end.
#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/store/tPrdRef.h"

namespace nQVTNX100 {
class tChildAccessoriesPhysicalChannelMapper : public virtual nQVORB100::tObject,
                                               public virtual nQVMHWCF100::iParentPhysicalChannelMapper {
 public:
  QV_CLASS(nQVTNX100::tChildAccessoriesPhysicalChannelMapper)
  tChildAccessoriesPhysicalChannelMapper() = default;

  void map(nQVMHWCF100::tMHWConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child,
           nQVMHWCF100::tMappedPhysicalChannelList& out, nQVMDBG100::tStatus2& status) override;

  // A record for `device` with the child's first channel name and `expertClass`: appended for a
  // position below 1, else inserted there.
  static void addMappedChannel(nQVMHWCF100::tMappedPhysicalChannelList& out, const nQVORB100::tGUID& device,
                               const nQVMHWCF100::tMappedPhysicalChannel& child, const char* expertClass, i32 position,
                               nQVMDBG100::tStatus2& status);
  // Whether the connection's connector is `connectorName` ("Connector N", case-sensitive); any
  // connector for an empty name.
  static bool isOnConnector(const nQVPAL100::tWString& connectorName, const nQVORB100::tGUID& connection,
                            nPRD::IprdStorage* storage, nQVMDBG100::tStatus2& status);
  // The connection's child objects, each with a reference of its own.
  static void getChildObjects(nPRD::IprdObject* object, nQVPAL100::tVector<nPRD::IprdObjectEZPtr>& out,
                              nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNX100
