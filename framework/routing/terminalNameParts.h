#pragma once
// Splitting a terminal name at its device part, shared by the terminal utilities and the route search.
#include <string_view>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"

namespace nQVMRU220 {
struct tTerminalNameParts {
  bool qualified;  // the name began with "/"
  std::u16string_view device;    // the identifier after the leading "/"; empty when not qualified
  std::u16string_view terminal;  // the rest
};
// "/Dev1/PFI0" gives "Dev1" and "PFI0"; "/Dev1" gives "Dev1" and ""; "PFI0" no device part.
tTerminalNameParts splitTerminalNameParts(std::u16string_view name);
// The device the name is on: `defaultDevice` for a bare name (false when it is null), else the device
// with that identifier (false, with -50004 in `status`, when none has it).
bool deviceOfName(const tTerminalNameParts& parts, const nQVORB100::tGUID* defaultDevice, nQVORB100::tGUID& device,
                  nQVMDBG100::tStatus2& status);
}  // namespace nQVMRU220
