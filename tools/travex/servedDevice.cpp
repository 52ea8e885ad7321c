/*
 * Looks up the boards that another host's runtime server emulates and narrows them to the model
 * and device number a command names. One overload queries and filters, leaving a failure in the
 * status; the other wraps it for commands and turns a failure or an empty result into a message. A
 * device found this way can then be named in later output.
 */
#include "tools/travex/servedDevice.h"

#include <cstdio>

#include "emulator/tBoardModel.h"
#include "framework/host/statusText.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
bool isRemoteHost(const std::string& host) { return !nQVMRL110::isLocalHostName(host.c_str()); }

std::vector<tServedDevice> servedDevices(const std::string& host, const std::string& model, u32 deviceNumber,
                                         nQVMDBG100::tStatus2& status) {
  nQVPAL100::tVector<nQVMRL110::tRemoteDevice> devices;
  nQVMRL110::listRemoteDevices(host.c_str(), devices, status);
  // Null means either no model or an unknown name, so the filter tests both: no model lets every
  // product through, an unknown name lets none through.
  const nTarnEmu::tBoardModel* emulated = model.empty() ? nullptr : nTarnEmu::findBoardModelByName(model.c_str());
  std::vector<tServedDevice> found;
  for (const nQVMRL110::tRemoteDevice& d : devices) {
    if (!model.empty() && (!emulated || d.productID != emulated->productID)) continue;
    if (deviceNumber && d.deviceNumber != deviceNumber) continue;
    found.push_back({d.deviceNumber, d.productID, d.guid});
  }
  return found;
}

// Callers need only test for an empty vector: the reason has been reported by then.
std::vector<tServedDevice> servedDevices(const char* command, const std::string& host, const std::string& model,
                                         u32 deviceNumber) {
  nQVMDBG100::tStatus2 status;
  std::vector<tServedDevice> found = servedDevices(host, model, deviceNumber, status);
  if (status.isFatal()) {
    const i32 code = status.getCode();
    const std::string what = code == nQVMRL100::kStatusNotOffered
                                 ? "host " + host + " has no entry in " + nQVMRL110::kRemoteHostsVariable
                                 : code == nQVMRL100::kStatusHostUnreachable ? "no server answers for host " + host
                                                                             : "cannot reach host " + host;
    reportStatus(command, what, status);
    return {};
  }
  if (found.empty()) {
    // Model X with number 3 gives "X as device 3"; with neither, just "board".
    const std::string board = (model.empty() ? std::string("board") : model) +
                              (deviceNumber ? " as device " + std::to_string(deviceNumber) : std::string());
    std::fprintf(stderr, "travex %s: host %s serves no %s\n", command, host.c_str(), board.c_str());
  }
  return found;
}

std::string servedName(const tServedDevice& device, const std::string& host) {
  // A product missing from the catalogue still gets a name, as in "board device 2 on lab".
  const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModel(device.productID);
  return std::string(model ? model->modelName : "board") + " device " + std::to_string(device.deviceNumber) + " on " +
         host;
}
}  // namespace nTravex
