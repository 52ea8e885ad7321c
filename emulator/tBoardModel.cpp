/*
 * Keeps a constant table of board parameters, one row per product ID, and finds a row by ID or by
 * exact model name. Both lookups scan from the top and return a pointer into the table, which
 * stays valid for the whole run and is not the caller's to free. A search that finds nothing gives
 * null, so the result has to be tested before use.
 */
#include "emulator/tBoardModel.h"

#include <cstring>

namespace nTarnEmu {
namespace {
constexpr tDACCoding k2C = tDACCoding::kTwosComplement;

// The values are matched to the fields of tBoardModel by position, so a new field or a new order
// there must be carried through each row. The row for 0x1330, for example, gives 64 input
// channels, a 16-bit ADC, two 16-bit DACs, 12-bit trigger codes and an AO FIFO of 2048 codes. Rows
// without DACs have 0 DAC bits too, so code that shifts by the width less one must test dacCount
// first, as aoVolts does.
constexpr tBoardModel kModels[] = {
    // product ID, model, AI channels, ADC bits, CS5101A, FIFO, DACs, DAC bits, coding, AO and AI full scale,
    // analog-trigger code bits (0: no analog-trigger circuit), AO FIFO depth (0: updates from the latch)
    {0x70FA, "BenchPod-7525", 16, 16, false, 8192, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x7173, "BenchPod-7525 (BNC)", 16, 16, false, 8192, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x7172, "BenchPod-7525 (Mass Termination)", 16, 16, false, 8192, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x70FB, "BenchPod-7526", 16, 16, false, 8192, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x1930, "KLT-7610T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 512},
    {0x28B0, "PCI-7523", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x28C0, "PCI-7524", 16, 16, false, 1024, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x2A60, "PCI-7483T", 16, 12, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x2A70, "PCI-7484T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x2A80, "PCI-7485T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x1330, "PCI-7561T", 64, 16, true, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x1270, "PCI-7562T", 16, 16, true, 1024, 0, 0, k2C, 0.0, 10.0, 12, 0},
    {0x1340, "PCI-7563T", 64, 16, true, 1024, 0, 0, k2C, 0.0, 10.0, 12, 0},
    {0x2CA0, "PCI-7564T", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x2C80, "PCI-7565T", 16, 16, false, 1024, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x2890, "PCI-7566T", 16, 16, false, 1024, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x18B0, "PCI-7432T", 16, 16, false, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x1350, "PCI-7351T", 64, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 2048},
    {0x1180, "PCI-MFX-16T-1", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 2048},
    {0x1190, "PCI-MFX-16T-4", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 512},
    {0x1170, "PCI-MFX-16XT-10", 16, 16, true, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x0162, "PCI-MFX-16XT-50", 16, 16, true, 4096, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x24B0, "PXI-3800", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x7050, "PXI-3804", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x704F, "PXI-3820", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x7142, "PXI-3824", 16, 16, false, 1024, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x2AB0, "PXI-7485T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x11D0, "PXI-7560T", 16, 16, true, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x1580, "PXI-7561T", 64, 16, true, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x11C0, "PXI-7610T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 512},
    {0x18C0, "PXI-7432T", 16, 16, false, 1024, 2, 16, k2C, 10.0, 10.0, 12, 2048},
    {0x11B0, "PXI-7350T", 16, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 2048},
    {0x15B0, "PXI-7351T", 64, 12, false, 1024, 2, 12, k2C, 10.0, 10.0, 8, 2048},
    {0x0329, "QUBX-2730", 8, 16, false, 8192, 0, 0, k2C, 0.0, 10.0, 0, 0},
    {0x075E, "SlotCard-7484T", 16, 12, false, 4096, 2, 12, k2C, 10.0, 10.0, 0, 0},
    {0x0245, "SlotCard-7566T", 16, 16, false, 2048, 2, 16, k2C, 10.0, 10.0, 0, 0},
    {0x02C4, "SlotCard-7692T", 16, 12, false, 16384, 2, 12, k2C, 10.0, 10.0, 8, 2048},
};
constexpr u32 kModelCount = sizeof(kModels) / sizeof(kModels[0]);
// Adding or removing a row stops the build until this count is changed with it.
static_assert(kModelCount == 37);
}  // namespace

const tBoardModel* findBoardModel(u32 productID) {
  for (const tBoardModel& m : kModels) {
    if (m.productID == productID) return &m;
  }
  return nullptr;
}

const tBoardModel* findBoardModelByName(const char* modelName) {
  // strcmp must not be given a null pointer, so a null name counts as not found.
  if (!modelName) return nullptr;
  for (const tBoardModel& m : kModels) {
    // The whole name has to match, case included: "BenchPod-7525" does not find the row
    // "BenchPod-7525 (BNC)".
    if (std::strcmp(m.modelName, modelName) == 0) return &m;
  }
  return nullptr;
}
}  // namespace nTarnEmu
