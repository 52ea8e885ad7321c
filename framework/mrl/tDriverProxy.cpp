/*
 * Holds a device GUID and a host name and forwards each control call, to the remote runtime's
 * function for another host or to the local driver broker otherwise. The host is judged anew on
 * every call, and no connection or driver pointer is kept here. Both proxy classes duplicate
 * through one template.
 */
#include "framework/mrl/tDriverProxy.h"

#include "framework/mrl/tRemoteRuntime.h"
#include "framework/pal/memory.h"

namespace {
constexpr const char* kComponent = "qvvxdfu";

template <class P>
P* copyOf(const P& proxy, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  P* copy = new P(proxy);
  // The copy constructor has no status to report through, so a host name that could not be stored
  // shows only in failed().
  if (copy && copy->failed()) {
    delete copy;
    copy = nullptr;
  }
  if (!copy) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
  return copy;
}
}  // namespace

namespace nQVMRL100 {
tDriverProxy::tDriverProxy(const nQVORB100::tGUID& device, const char* hostName, nQVMDBG100::tStatus2& status)
    : device_(device), host_(hostName ? hostName : "") {
  if (host_.failed()) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}

tDriverProxy::tDriverProxy(const tDriverProxy& other)
    : nQVORB100::tObject(), device_(other.device_), host_(other.host_) {}

tDriverProxy* tDriverProxy::duplicate(nQVMDBG100::tStatus2& status) const { return copyOf(*this, status); }

void tDriverProxy::control(u32 code, tFixedSizeControlParameterBlock* input, tFixedSizeControlParameterBlock* output,
                           nQVMDBG100::tStatus2& status) {
  // A device of another host is reached through that host's driver broker.
  if (!nQVMRL110::isLocalHostName(host_.c_str()))
    nQVMRL110::controlRemoteDriver(host_.c_str(), device_, code, input, output, status);
  else
    nQVMRL120::tDriverBroker::controlDriver(device_, code, input, output, status);
}

nQVORB100::tGUID tDriverProxy::getDeviceGUID(nQVMDBG100::tStatus2& status) const {
  return status.isFatal() ? nQVORB100::tGUID{} : device_;
}

// The text belongs to the proxy and must not be used after the proxy is gone.
const char* tDriverProxy::getHostName(nQVMDBG100::tStatus2& status) const {
  return status.isFatal() ? "" : host_.c_str();
}
}  // namespace nQVMRL100

namespace nQVMRL120 {
// Here copyOf is instantiated for the derived class; the inherited version would create a proxy of
// the base type.
tDriverProxy* tDriverProxy::duplicate(nQVMDBG100::tStatus2& status) const { return copyOf(*this, status); }
}  // namespace nQVMRL120
