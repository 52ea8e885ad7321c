#pragma once
// The physical channels of a device, read from its board's catalogue record: one record per entry
// of the analog-input, internal calibration, internal sensor, analog-output, digital and counter
// lists, in that order.
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/expertStatus.h"

namespace nQVTNX100 {
// Catalogue terminal-configuration code (0 to 3) and usage code (0 to 32) to the framework's values.
inline constexpr const auto& kTerminalConfigurationMap = nQVTNR100::kTerminalConfigurationValues;
inline constexpr const auto& kUsageTypeMap = nQVTNR100::kUsageTypes;

class tPhysicalChannelSupplier : public nQVMHWCF100::iPhysicalChannelSupplier {
 public:
  QV_CLASS(nQVTNX100::tPhysicalChannelSupplier)
  tPhysicalChannelSupplier() = default;
  ~tPhysicalChannelSupplier() override = default;

  // The device's product ID from the configuration, its board from the catalogue (-223747 as a
  // plain code when there is none), then its channels.
  void enumerate(const nQVORB100::tGUID& device, nQVMHWCF100::tPhysicalChannelInfoList& channels,
                 nQVMHWCF100::tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status) override;
  // Aliases of a digital entry; none here.
  virtual void getAliases(const nQVTNR100::tChannelDescriptor& entry, nQVMHWCF100::tNameList& aliases,
                          nQVMDBG100::tStatus2& status);

  // The records of `board`'s channels for `device`. The walk stops at the first error; the
  // record being filled then stays as far as it got.
  void enumerateBoard(const nQVTNR100::tBoardDescriptor& board, const nQVORB100::tGUID& device,
                      nQVMHWCF100::tPhysicalChannelInfoList& channels, nQVMDBG100::tStatus2& status);

 protected:
  void addChannel(const nQVTNR100::tChannelDescriptor& entry, const nQVORB100::tGUID& device,
                  nQVMHWCF100::tPhysicalChannelInfoList& channels, nQVMDBG100::tStatus2& status);
  void addDigitalChannel(const nQVTNR100::tChannelDescriptor& entry, const nQVORB100::tGUID& device,
                         nQVMHWCF100::tPhysicalChannelInfoList& channels, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNX100
