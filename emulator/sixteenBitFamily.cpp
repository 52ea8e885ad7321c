/*
 * Tells by product ID where a board departs from the common calibration circuit. A board outside
 * the family gets the caller's own value back, so callers can ask about any board without testing
 * it first.
 */
#include "emulator/sixteenBitFamily.h"

namespace nTarnEmu {
namespace {
constexpr f64 kReferenceVolts = 4.99;
constexpr f64 kGainStep = 2.5e-5;
constexpr f64 kPostgainStep = 0.2e-3;

constexpr u32 kFamily[] = {
    0x70FA, 0x7173, 0x7172, 0x70FB, 0x28C0,  // the BenchPod models and PCI-7524
    0x2C80,                                  // PCI-7565T
    0x2890, 0x0245,                          // PCI-7566T, SlotCard-7566T
    0x28B0, 0x2CA0,                          // PCI-7523, PCI-7564T
    0x24B0, 0x7050, 0x704F, 0x7142,          // PXI-3800, PXI-3804, PXI-3820, PXI-3824
    0x0329,                                  // QUBX-2730
};
// These IDs all stand in kFamily too, but the terminal query reads this table alone, so a new
// board with such terminals needs both entries.
constexpr u32 kExternalTerminalBoards[] = {0x24B0, 0x7050, 0x704F, 0x7142, 0x0329};

template <u32 N>
bool listed(const u32 (&list)[N], u32 productID) {
  for (u32 id : list)
    if (id == productID) return true;
  return false;
}
}  // namespace

bool isSixteenBitFamily(u32 productID) { return listed(kFamily, productID); }

f64 onboardReferenceVolts(u32 productID, f64 otherwise) {
  return isSixteenBitFamily(productID) ? kReferenceVolts : otherwise;
}

f64 caldacStep(u32 productID, u32 caldac, f64 commonStep) {
  // Tested first, so that caldacs 20 and 24 of other boards keep the common step.
  if (!isSixteenBitFamily(productID)) return commonStep;
  if (caldac == 20) return kGainStep;
  if (caldac == 24) return kPostgainStep;
  return commonStep;
}

bool hasExternalCalibrationTerminals(u32 productID) { return listed(kExternalTerminalBoards, productID); }
}  // namespace nTarnEmu
