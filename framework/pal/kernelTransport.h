#pragma once
// The platform's kernel transport: a user loads the endpoint of a kernel-side service by its
// address, opens a socket on one of the service's named listeners, makes calls with fixed-size
// request and reply blocks, closes the socket and unloads the endpoint. Kernel-side services enter
// themselves under their address and answer calls through their listeners.
//
//   tKernelAddress address{"localhost", "qvtnrk"};
//   tParamLoad load{1, &address, 0};
//   iLibEndpoint* endpoint = libLoad(load, &status);             // -50400: no service there
//   iLibSocket* socket = endpoint->openSocket("name", 0, 0, &status);  // null: no such listener
//   socket->call(&request, sizeof request, &reply, sizeof reply, &returned, op, 0, &status);
//   endpoint->closeSocket(&socket, 0);
//   libUnload(endpoint, &status);
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
inline constexpr i32 kStatusNoKernelService = -50400;
inline constexpr u32 kKernelNameSize = 32;

struct tKernelAddress {
  char host[kKernelNameSize];     // "localhost"
  char service[kKernelNameSize];  // the service's name
};

struct tParamLoad {
  u32 kind = 1;  // 1: a kernel-side service
  const tKernelAddress* address = nullptr;
  u32 flags = 0;
};

// A kernel-side listener: answers one call. `reply` holds `replySize` bytes as the caller preset
// them; the listener writes at most that many and reports how many in *returned. The result is a
// status code for the caller.
class QV_FRAMEWORK_API iKernelListener {
 public:
  virtual ~iKernelListener() = default;
  virtual i32 onCall(u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize, u64* returned) = 0;
};

// A kernel-side service: its listeners by name (null when it has no such listener).
class QV_FRAMEWORK_API iKernelService {
 public:
  virtual ~iKernelService() = default;
  virtual iKernelListener* findListener(const char* name) = 0;
};

class QV_FRAMEWORK_API iLibSocket {
 public:
  // Nothing under an error; otherwise the listener's code lands in status. *returned (when given)
  // receives the byte count of the reply.
  virtual void call(const void* request, u32 requestSize, void* reply, u32 replySize, u64* returned, u32 op,
                    u32 flags, i32* status) = 0;

 protected:
  virtual ~iLibSocket() = default;
};

class QV_FRAMEWORK_API iLibEndpoint {
 public:
  // A socket on the listener `name`; null (and no error) when the service has no such listener.
  virtual iLibSocket* openSocket(const char* name, u32 flags, u32 reserved, i32* status) = 0;
  // Closes *socket and nulls it; a null socket is ignored.
  virtual void closeSocket(iLibSocket** socket, u32 flags) = 0;

 protected:
  virtual ~iLibEndpoint() = default;
};

// Null with -50400 when no service is entered under the address, -50003 for a parameter record of
// another kind, -50352 without memory; nothing under an error.
QV_FRAMEWORK_API iLibEndpoint* libLoad(const tParamLoad& param, i32* status);
QV_FRAMEWORK_API void libUnload(iLibEndpoint* endpoint, i32* status);

// The kernel side. A service stays entered until it withdraws; withdrawing while endpoints are
// loaded or sockets open halts the process (the users would call into a service that went away).
// -50003 when a service is entered under the address already.
QV_FRAMEWORK_API void kernelEnterService(const tKernelAddress& address, iKernelService* service, i32* status);
QV_FRAMEWORK_API void kernelWithdrawService(const tKernelAddress& address);
// Endpoints loaded now, over all services (for tests: nothing stays open between operations).
QV_FRAMEWORK_API u32 kernelEndpointCount();
QV_FRAMEWORK_API u32 kernelSocketCount();
}  // namespace nQVPAL100
