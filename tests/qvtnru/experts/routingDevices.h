#pragma once
// The started library with six devices in the hardware configuration: Dev1 to Dev4 on the four
// routable registrars of the bus kinds (NoSYNK, NoSYNK with OBR, PCI, PXI, in that order), Dev5
// without a routable registrar and Dev6 on the 38xx boards' registrar (a PXI board).
#include "framework/hwcf/tDeviceConfiguration.h"
#include "tests/helpers/tStartedLibrary.h"

namespace nTopographyTest {
inline constexpr const char* kRegistrars[] = {
    "nQVTNR100::tNoSYNKRoutableRegistrar", "nQVTNR100::tNoSYNKWithOBRRoutableRegistrar",
    "nQVTNR100::tPCIRoutableRegistrar",    "nQVTNR100::tPXIRoutableRegistrar",
    "",                                    "nQVKSD100::n38xx::tPXIRoutableRegistrar"};
inline constexpr u32 kDeviceCount = 6;

inline nQVORB100::tGUID deviceGUID(u32 index) { return nQVORB100::tGUID{0x70C0A000u + index, 0x23, 0x23, {1, 2, 3}}; }
inline std::u16string deviceName(u32 index) { return u"Dev" + std::u16string(1, static_cast<char16_t>(u'1' + index)); }

struct tRoutingDevices {
  tRoutingDevices() {
    for (u32 i = 0; i < kDeviceCount; ++i) {
      nQVMDBG100::tStatus2 status;
      nQVMHWCF100::tDeviceConfiguration::addDevice(deviceGUID(i), nQVPAL100::tWString(deviceName(i)), {}, status,
                                                   kRegistrars[i]);
    }
  }
  ~tRoutingDevices() {
    for (u32 i = 0; i < kDeviceCount; ++i) nQVMHWCF100::tDeviceConfiguration::removeDevice(deviceGUID(i));
  }
  tRoutingDevices(const tRoutingDevices&) = delete;
  tRoutingDevices& operator=(const tRoutingDevices&) = delete;

  nTestSupport::tStartedLibrary library;
};
}  // namespace nTopographyTest
