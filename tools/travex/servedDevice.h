#pragma once
// --host NAME: a command that acts on a board of another host finds it among the devices that the
// host's runtime server emulates. The name reaches a server only through TRAVEX_REMOTE_HOSTS; the
// names of this machine (none, "localhost", "127.0.0.1") mean a board of this host.
#include <string>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"

namespace nTravex {
// Whether `host` names another host.
bool isRemoteHost(const std::string& host);

struct tServedDevice {
  u32 deviceNumber = 0;
  nQVORB100::tGUID guid{};
};
// The device of the emulated `model` (device number `deviceNumber`, or with 0 the lowest of that
// model) that the server of `host` emulates: false when it serves none, or with the status of a
// host that does not answer; `served` counts the devices it serves.
bool lookUpServedDevice(const std::string& host, const std::string& model, u32 deviceNumber, tServedDevice& found,
                        std::size_t& served, nQVMDBG100::tStatus2& status);
// The same for a command: false after its one line on standard error
// for the exit code 1: no entry for the host (-50256), no server answering (-88705), no such
// device.
bool findServedDevice(const char* command, const std::string& host, const std::string& model, u32 deviceNumber,
                      tServedDevice& found);
}  // namespace nTravex
