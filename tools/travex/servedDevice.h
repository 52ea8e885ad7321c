#pragma once
// --host NAME: a command that acts on a board of another host finds it among the devices that the
// host's runtime server emulates. The name reaches a server only through TRAVEX_REMOTE_HOSTS; the
// names of this machine (none, "localhost", "127.0.0.1") mean a board of this host.
#include <string>
#include <vector>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"
#include "tools/travex/commands.h"

namespace nTravex {
// The option of the commands that take it.
inline tOption hostOption(std::string& host) { return {"--host", &host}; }
// Whether `host` names another host.
bool isRemoteHost(const std::string& host);

struct tServedDevice {
  u32 deviceNumber = 0;
  u32 productID = 0;
  nQVORB100::tGUID guid{};
};
// The devices that the server of `host` emulates, in device-number order: those of the emulated
// `model` ("": of any) with device number `deviceNumber` (0: any). The status of a host that does
// not answer.
std::vector<tServedDevice> servedDevices(const std::string& host, const std::string& model, u32 deviceNumber,
                                         nQVMDBG100::tStatus2& status);
// The same for a command: none after its one line on standard error (for the exit code 1): no
// entry for the host (-50256), no server answering (-88705), no such device.
std::vector<tServedDevice> servedDevices(const char* command, const std::string& host, const std::string& model,
                                         u32 deviceNumber);
// "PCI-7566T device 2 on lab".
std::string servedName(const tServedDevice& device, const std::string& host);
}  // namespace nTravex
