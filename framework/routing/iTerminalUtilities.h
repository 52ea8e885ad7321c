#pragma once
// Terminal names as the routing library understands them. A name is either bare ("PFI0",
// "ai/SampleClock", an alias such as "ZRK/PFI0") and refers to a default device, or fully qualified
// with its device: a leading "/", the device's identifier, "/", then the bare name ("/Dev1/PFI0").
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tGUID.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API iTerminalUtilities {
 public:
  virtual ~iTerminalUtilities() = default;
  // "/", the device's identifier, "/", then the channel (its own leading separators dropped): exactly
  // one leading "/". -50004 for a device the hardware configuration lacks.
  virtual void qualifyName(const nQVORB100::tGUID& device, const nQVPAL100::tString& channel,
                           nQVTVXS100::tCaseInsensitiveBasicString& qualified, nQVMDBG100::tStatus2& status) = 0;
  // The device a name is on (the default device for a bare name) and the name without its device
  // part, as written. -50004 for a qualified name whose device the hardware configuration lacks.
  virtual void splitTerminalName(const nQVPAL100::tWString& name, const nQVORB100::tGUID& defaultDevice,
                                 nQVORB100::tGUID& device, nQVPAL100::tString& terminal,
                                 nQVMDBG100::tStatus2& status) = 0;
  // The canonical name of the terminal a name denotes on `device` (letters without regard to case,
  // through aliases and the qualified form); a name qualified with another device keeps its device
  // part. A name the device's topography lacks, the empty one included, comes back unchanged without
  // an error, as does every name when the device has no topography or `device` is null and the name
  // is bare. `out` may be `name`.
  virtual void resolve(const nQVPAL100::tWString& name, const nQVORB100::tGUID* device,
                       nQVTVXS100::tCaseInsensitiveBasicString& out, nQVMDBG100::tStatus2& status) = 0;
  // Nonzero when both names denote the same terminal of the same device; names that resolve to no
  // terminal are the same when their resolved forms are equal without regard to case.
  virtual u32 isSameTerminal(const nQVPAL100::tWString& a, const nQVPAL100::tWString& b,
                             const nQVORB100::tGUID* device, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRU220
