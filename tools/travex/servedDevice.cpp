#include "tools/travex/servedDevice.h"

#include <cstdio>

#include "emulator/tBoardModel.h"
#include "framework/host/statusText.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
bool isRemoteHost(const std::string& host) { return !nQVMRL110::isLocalHostName(host.c_str()); }

bool lookUpServedDevice(const std::string& host, const std::string& model, u32 deviceNumber, tServedDevice& found,
                        std::size_t& served, nQVMDBG100::tStatus2& status) {
  served = 0;
  nQVPAL100::tVector<nQVMRL110::tRemoteDevice> devices;
  nQVMRL110::listRemoteDevices(host.c_str(), devices, status);
  if (status.isFatal()) return false;
  served = devices.size();
  const nTarnEmu::tBoardModel* emulated = nTarnEmu::findBoardModelByName(model.c_str());
  for (const nQVMRL110::tRemoteDevice& d : devices) {
    if (!emulated || d.productID != emulated->productID || (deviceNumber && d.deviceNumber != deviceNumber)) continue;
    found = {d.deviceNumber, d.guid};
    return true;
  }
  return false;
}

bool findServedDevice(const char* command, const std::string& host, const std::string& model, u32 deviceNumber,
                      tServedDevice& found) {
  nQVMDBG100::tStatus2 status;
  std::size_t served = 0;
  if (lookUpServedDevice(host, model, deviceNumber, found, served, status)) return true;
  if (status.isFatal()) {
    const i32 code = status.getCode();
    const std::string what = code == nQVMRL100::kStatusNotOffered
                                 ? "host " + host + " has no entry in " + nQVMRL110::kRemoteHostsVariable
                                 : code == nQVMRL100::kStatusHostUnreachable ? "no server answers for host " + host
                                                                             : "cannot reach host " + host;
    reportStatus(command, what, status);
    return false;
  }
  const std::string device = deviceNumber ? " as device " + std::to_string(deviceNumber) : std::string();
  std::fprintf(stderr, "travex %s: host %s serves no %s%s (%zu devices served)\n", command, host.c_str(),
               model.c_str(), device.c_str(), served);
  return false;
}
}  // namespace nTravex
