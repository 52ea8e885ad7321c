#pragma once
// The register window of a circuit of the board (calibration, analog trigger): each access a direct
// call of the circuit's read or write, over the size of the circuit's window map.
#include "framework/pal/iRegisterWindow.h"

namespace nTarnEmu {
template <class tCircuit>
class tCircuitRegisterWindow final : public nQVPAL100::iRegisterWindow {
 public:
  explicit tCircuitRegisterWindow(tCircuit& circuit) : circuit_(circuit) {}
  u32 getSize() const override { return tCircuit::tWindowMap::kSize; }
  u16 read16(u32 offset) override { return circuit_.read(offset); }
  void write16(u32 offset, u16 value) override { circuit_.write(offset, value); }

 private:
  tCircuit& circuit_;
};
}  // namespace nTarnEmu
