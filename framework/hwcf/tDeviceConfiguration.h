#pragma once
// The hardware configuration's view of the devices: each device's identifier (the name users write,
// such as "Dev1") and its physical channels with the usage types they support; a port channel lists
// its lines. The table is process-wide; the host enters the devices it brings up.
#include <initializer_list>

#include "framework/dbg/tStatus2.h"
#include "framework/hwcf/tPhysicalChannelInfo.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tVector.h"
#include "framework/store/IprdStorage.h"

namespace nQVMHWCF100 {

// No device with that GUID or identifier.
constexpr i32 kStatusNoSuchDevice = -50004;

struct QV_FRAMEWORK_API tPhysicalChannel {
  nQVPAL100::tWString name;  // without the device prefix, e.g. "port0/line3"
  nQVPAL100::tVector<u32> usageTypes;
  tNameList lines;  // a port's lines, in order; empty on every other channel
};

class QV_FRAMEWORK_API tDeviceConfiguration {
 public:
  // Channel names compare without regard to case.
  // The channels a name denotes: a port's lines, or the name itself for any other channel of the
  // device; nothing for a name the device lacks.
  void expandPortPhysicalChannel(const nQVORB100::tGUID& device, const nQVPAL100::tWString& channel,
                                 tNameList& names, nQVMDBG100::tStatus2& status) const;
  // The number of lines the name denotes: a port's line count, 1 for any other channel, 0 for a name
  // the device lacks.
  u32 getNumLinesInPort(const nQVORB100::tGUID& device, const nQVPAL100::tWString& channel,
                        nQVMDBG100::tStatus2& status) const;
  void getDeviceIdentifier(const nQVORB100::tGUID& device, nQVPAL100::tWString& identifier,
                           nQVMDBG100::tStatus2& status) const;
  // The channels of the device named `identifier` that support one of `usageTypes` (matchAny non-zero)
  // or all of them (0), in the device's order: full names ("Dev1/port0") and names without the prefix.
  void getFilteredDevicePhysicalChannelsFromUsageType(const nQVPAL100::tWString& identifier,
                                                      const nQVPAL100::tVector<u32>& usageTypes, u32 matchAny,
                                                      tNameList& fullNames, tNameList& names,
                                                      nQVMDBG100::tStatus2& status) const;

  // The GUID of the device named `identifier` (without regard to case); -50004 when none is.
  void getDeviceGuidByDeviceIdentifier(const nQVTVXS100::tCaseInsensitiveBasicString& identifier,
                                       nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) const;
  // The product number of a device of the table, as its lower driver gives it (control code 11,
  // through the driver broker of the device's host); of
  // any other device, the store's (a module, say); -50004 for a device neither holds, the driver
  // broker's code when no driver answers.
  void getProductNumber(const nQVORB100::tGUID& device, u32& productNumber, nQVMDBG100::tStatus2& status) const;

  // The accessories the configuration store lists as cabled to `device`, in the store's order, and
  // entry for entry the connection objects between the board and them. Without a store both stay
  // empty; a failing store raises its code.
  void getConnectedAccessoriesForDevice(const nQVORB100::tGUID& device, nQVPAL100::tVector<nQVORB100::tGUID>& accessories,
                                        nQVPAL100::tVector<nQVORB100::tGUID>& connections,
                                        nQVMDBG100::tStatus2& status) const;

  // The class name of the device's routable registrar ("" when the host gave none); -50004 for a
  // device not in the table.
  void getRoutableRegistrar(const nQVORB100::tGUID& device, nQVPAL100::tString& registrar,
                            nQVMDBG100::tStatus2& status) const;

  // The host's side: enter (or replace) and withdraw a device, with the class name of its routable
  // registrar (null: none).
  static void addDevice(const nQVORB100::tGUID& device, const nQVPAL100::tWString& identifier,
                        const nQVPAL100::tVector<tPhysicalChannel>& channels, nQVMDBG100::tStatus2& status,
                        const char* routableRegistrar = nullptr);
  static void addDevice(const nQVORB100::tGUID& device, const nQVPAL100::tWString& identifier,
                        std::initializer_list<tPhysicalChannel> channels, nQVMDBG100::tStatus2& status,
                        const char* routableRegistrar = nullptr) {
    addDevice(device, identifier, nQVPAL100::tVector<tPhysicalChannel>(channels), status, routableRegistrar);
  }
  // The same with a supplier's records: each gives its name, usage types and expansion list.
  static void addDevice(const nQVORB100::tGUID& device, const nQVPAL100::tWString& identifier,
                        const tPhysicalChannelInfoList& records, nQVMDBG100::tStatus2& status,
                        const char* routableRegistrar = nullptr);
  // Withdraws the device, and the host set for it.
  static void removeDevice(const nQVORB100::tGUID& device);
  // The host whose server emulates the device (see tDriverProxy; "" or null: this one), kept
  // whether or not the device is in the table yet; -50352 when the name cannot be stored.
  static void setDeviceHost(const nQVORB100::tGUID& device, const char* hostName, nQVMDBG100::tStatus2& status);
  // "" for a device of this host.
  static nQVPAL100::tString getDeviceHost(const nQVORB100::tGUID& device);
  // Changes with every device entered, replaced or withdrawn: what was derived from the table at one
  // generation holds while the generation is the same.
  static u64 generation();

  // The configuration store that answers for devices outside the table (null: none).
  void useStore(nPRD::IprdStorage* store) { store_ = store; }

 private:
  nPRD::IprdStorage* store_ = nullptr;
};
}  // namespace nQVMHWCF100
