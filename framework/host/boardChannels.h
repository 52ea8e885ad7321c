#pragma once
// The physical channels of a device as the host enters them into the hardware configuration: the
// user channels (class 0) that the library's physical-channel supplier, created by name, lists for
// the device, each with its usage types; a port lists its lines.
#include "framework/host/brokerObjects.h"
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mrl/deleteThroughClass.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVMHST100 {
inline constexpr const char* kChannelSupplierClass = "nQVTNX100::tMFXPhysicalChannelSupplier";

// The supplier's records of `device`, appended to `records`. The configuration must know the
// device to give its product ID: a device it does not know yet is entered without channels first.
inline void enumerateDeviceChannels(const nQVORB100::tGUID& device, const char16_t* identifier,
                                    nQVMHWCF100::tPhysicalChannelInfoList& records, nQVMDBG100::tStatus2& status,
                                    const char* supplierClass = kChannelSupplierClass) {
  if (status.isFatal()) return;
  nQVMHWCF100::tMHWConfiguration* configuration =
      nQVMHWCF100::tMHWConfiguration::initialize(nQVPAL100::tWString(), 0, status);
  if (!configuration) return;
  nQVPAL100::tWString known;
  nQVMDBG100::tStatus2 lookup;
  configuration->getDeviceConfiguration(status)->getDeviceIdentifier(device, known, lookup);
  if (lookup.isFatal()) nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(identifier), {}, status);
  auto* supplier = newObjectAs<nQVMHWCF100::iPhysicalChannelSupplier>(supplierClass, status);
  if (supplier) supplier->enumerate(device, records, *configuration, status);
  nQVMRL100::deleteThroughClass(supplier);
  nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
}

// Enters (or replaces) the device under `identifier` with the user channels among `records` and the
// class name of its routable registrar (null: none).
inline void enterDeviceChannels(const nQVORB100::tGUID& device, const char16_t* identifier,
                                const nQVMHWCF100::tPhysicalChannelInfoList& records, nQVMDBG100::tStatus2& status,
                                const char* routableRegistrar = nullptr) {
  nQVMHWCF100::tPhysicalChannelInfoList user;
  for (const nQVMHWCF100::tPhysicalChannelInfo& record : records)
    if (record.channelClass == 0 && !user.push_back(record)) status.setCode(nQVPAL100::kStatusMemoryFull);
  nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(identifier), user, status,
                                               routableRegistrar);
}

// Enters a brought-up device under `identifier` (for example u"Dev1") with its user channels.
inline void enterBoardDevice(const nQVORB100::tGUID& device, const char16_t* identifier, nQVMDBG100::tStatus2& status,
                             const char* routableRegistrar = nullptr) {
  nQVMHWCF100::tPhysicalChannelInfoList records;
  enumerateDeviceChannels(device, identifier, records, status);
  enterDeviceChannels(device, identifier, records, status, routableRegistrar);
}

// The same with the board's routable registrar.
inline void enterBoardDevice(const nQVORB100::tGUID& device, const char16_t* identifier,
                             const nQVTNR100::tBoardDescriptor& board, nQVMDBG100::tStatus2& status) {
  enterBoardDevice(device, identifier, status, board.channels ? board.channels->routableRegistrar : nullptr);
}
}  // namespace nQVMHST100
