/*
 * Accepts writes as an output stream and passes them on, by dispatcher name, to the supervisor
 * committed under that name at that moment. It keeps the name from its settings but no pointer to
 * the other end, so either end may be set up first and the dispatcher may be replaced between
 * writes.
 */
#include "framework/streams/tOutputStreamProxyPrimitiveSupervisor.h"

#include "framework/orb/tClass.h"
#include "framework/streams/tOutputStreamDispatcherPrimitiveSupervisor.h"

namespace nQVLMSRL100 {
void tOutputStreamProxyPrimitiveSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                          nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tUserKernelProxyPrimitiveSettings>(settings, status);
  if (!s) return;
  name_ = s->dispatcherName;
  if (name_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tOutputStreamProxyPrimitiveSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                    nQVMRL100::tFixedSizeControlParameterBlock*,
                                                    nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

// The supervisor is itself the stream, so the pointer is good only as long as this object lives.
nQVMSRL100::iOutputStream* tOutputStreamProxyPrimitiveSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tOutputStreamProxyPrimitiveSupervisor::write(u32 count, u32 channelCount, const void* data, const void* tags,
                                                 nQVMDBG100::tStatus2& status) {
  return tOutputStreamDispatcherPrimitiveSupervisor::dispatch(name_, count, channelCount, data, tags, status);
}
}  // namespace nQVLMSRL100
