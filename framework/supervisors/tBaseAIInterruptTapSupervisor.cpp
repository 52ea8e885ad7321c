/*
 * Carries a chain's samples from the device FIFO to a kernel-mode buffer stream. applySettings
 * keeps the ids of the two partners, and transferFIFO resolves them at each call, drains the FIFO
 * into a local vector and appends that to the stream.
 */
#include "framework/supervisors/tBaseAIInterruptTapSupervisor.h"

#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"

namespace nQVTNR100 {
void tBaseAIInterruptTapSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                  nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  // This record names the destination first and the FIFO second, so the two reads must keep this
  // order.
  const u32 kernelStream = r.readU32(status);
  const u32 fifo = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  kernelStream_ = kernelStream;
  fifo_ = fifo;
  join(identifier, status);
}

void tBaseAIInterruptTapSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                            nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBaseAIInterruptTapSupervisor::transferFIFO(u32 converted, nQVMDBG100::tStatus2& status) {
  auto* fifo = partner<tBaseAIDeviceFIFOSupervisor>(fifo_, status);
  auto* kernel = partner<nQVLMSRL100::tBufferInputStreamKernelModeSupervisor>(kernelStream_, status);
  nQVPAL100::tVector<u8> bytes;
  if (fifo) fifo->drain(bytes, converted, status);
  // The append is made for an empty drain too, with a length of 0.
  if (kernel) kernel->append(bytes.data(), static_cast<u32>(bytes.size()), status);
}
}  // namespace nQVTNR100
