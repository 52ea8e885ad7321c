/*
 * Carries a chain's samples from the device FIFO to the streaming library's DMA tap. applySettings
 * keeps only the ids of the two partners, and transferFIFO looks both up again at each call,
 * drains the one and hands the bytes to the other.
 */
#include "framework/supervisors/tBaseAIDMATapSupervisor.h"

#include "framework/streams/tDMATapPrimitiveSupervisor.h"
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"

namespace nQVTNR100 {
void tBaseAIDMATapSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                            nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  const u32 fifo = r.readU32(status);
  const u32 dmaTap = r.readU32(status);
  if (status.isFatal()) return;
  // Stored only once the whole record has decoded, so a short record leaves the earlier ids as
  // they were.
  fifo_ = fifo;
  dmaTap_ = dmaTap;
  join(identifier, status);
}

void tBaseAIDMATapSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                      nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBaseAIDMATapSupervisor::transferFIFO(u32 converted, nQVMDBG100::tStatus2& status) {
  auto* fifo = partner<tBaseAIDeviceFIFOSupervisor>(fifo_, status);
  auto* tap = partner<nQVLMSDR100::tDMATapPrimitiveSupervisor>(dmaTap_, status);
  nQVPAL100::tVector<u8> bytes;
  if (fifo) fifo->drain(bytes, converted, status);
  // An empty drain is not passed on. Samples drained before a failure still are, together with the
  // status that holds the error.
  if (tap && !bytes.empty()) tap->transfer(bytes.data(), static_cast<u32>(bytes.size()), status);
}
}  // namespace nQVTNR100
