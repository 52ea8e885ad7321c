/*
 * Builds the names under which kernel listeners are found and carries out calls to them over a
 * socket. The constructor loads the endpoint and then opens the socket on it; call uses that
 * socket, and close undoes both in reverse. A missing listener shows as a null socket, which call
 * silently skips, so users that depend on it run requireListener first.
 */
#include "qvtnru/runtime/tKernelExchange.h"

#include <cstdio>

#include "framework/pal/tBus.h"
#include "qvtnru/support/raise.h"

namespace nQVTNP100 {
namespace {
nQVPAL100::tKernelAddress makeCompanionAddress() {
  nQVPAL100::tKernelAddress a{};
  std::snprintf(a.host, sizeof a.host, "%s", "localhost");
  std::snprintf(a.service, sizeof a.service, "%s", "qvtnrk");
  return a;
}
}  // namespace

void buildBusListenerName(nQVPAL100::tBus* bus, const char* suffix, char* name, nQVMDBG100::tStatus2& status) {
  u32 attribute[3] = {};
  // Starts from the present code so that an earlier error survives; only a negative result is
  // written back.
  i32 code = status.getCode();
  for (u32 i = 0; i < 3; ++i) attribute[i] = bus ? bus->getAttribute(i, &code) : 0;
  if (code < 0) status.setCode(code);
  // Attributes 0, 26 and 3 give "0x0::0x1A::0x3::" before the suffix; a null bus gives three
  // zeros. Longer names are cut to the buffer size.
  std::snprintf(name, kListenerNameSize, "0x%X::0x%X::0x%X::%s", attribute[0], attribute[1], attribute[2], suffix);
}

void buildDeviceListenerName(const nQVORB100::tGUID& device, const char* suffix, char* name) {
  char guid[40];
  device.toText(guid);
  std::snprintf(name, kListenerNameSize, "%s::%s", guid, suffix);
}

const nQVPAL100::tKernelAddress& companionAddress() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const nQVPAL100::tKernelAddress address = makeCompanionAddress();
  return address;
}

tKernelExchange::tKernelExchange(const char* listener, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQVPAL100::tParamLoad load{1, &companionAddress(), 0};
  i32 code = 0;
  endpoint_ = nQVPAL100::libLoad(load, &code);
  if (endpoint_) socket_ = endpoint_->openSocket(listener, 0, 0, &code);
  status.setCode(code);
}

tKernelExchange::~tKernelExchange() {
  nQVMDBG100::tStatus2 dropped;
  close(dropped);
}

void tKernelExchange::requireListener(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal() && !socket_) QVTNR_RAISE(status, kStatusNoListener);
}

void tKernelExchange::call(u32 op, const void* request, u32 requestSize, void* reply, u32 replySize,
                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !socket_) return;
  u64 returned = 0;  // not looked at
  i32 code = 0;
  socket_->call(request, requestSize, reply, replySize, &returned, op, 0, &code);
  status.setCode(code);
}

void tKernelExchange::close(nQVMDBG100::tStatus2& status) {
  // The socket goes first because it is closed through the endpoint, which must still be loaded.
  if (socket_) endpoint_->closeSocket(&socket_, 0);
  if (endpoint_) {
    i32 code = 0;
    nQVPAL100::libUnload(endpoint_, &code);
    endpoint_ = nullptr;
    status.setCode(code);
  }
}
}  // namespace nQVTNP100
