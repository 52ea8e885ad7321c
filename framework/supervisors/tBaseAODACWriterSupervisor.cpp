#include "framework/supervisors/tBaseAODACWriterSupervisor.h"

#include "framework/supervisors/tBaseAODACSupervisor.h"

namespace nQVTNR100 {
namespace {
enum eControl : u32 { kStart = 1, kStop = 3, kEnd = 4 };
}  // namespace

void tBaseAODACWriterSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  const u32 atOnce = r.readU32(status);
  const u32 value2 = r.readU32(status);
  const u32 value3 = r.readU32(status);
  const u32 value4 = r.readU32(status);
  nQVPAL100::tVector<u32> dacs = readList(r, status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  atOnce_ = atOnce;
  value2_ = value2;
  value3_ = value3;
  value4_ = value4;
  dacs_ = std::move(dacs);
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tBaseAODACWriterSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kStart:
      startWhen(getContext() != nullptr, running_, status);
      return;
    case kStop:
    case kEnd:
      running_ = false;
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

nQVMSRL100::iOutputStream* tBaseAODACWriterSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBaseAODACWriterSupervisor::write(u32 count, u32, const void* data, const void*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || count == 0) return 0;
  if (!inState(running_ && atOnce_ != 0, status)) return 0;
  const u32 channels = static_cast<u32>(dacs_.size());
  if (channels == 0 || count % channels != 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return 0;
  }
  if (!data) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  const u16* codes = static_cast<const u16*>(data);
  for (u32 i = 0; i < count; ++i) {
    auto* dac = partner<tBaseAODACSupervisor>(dacs_[i % channels], status);
    if (dac) dac->write(1, 1, codes + i, nullptr, status);
    if (status.isFatal()) return i;
  }
  return count;
}
}  // namespace nQVTNR100
