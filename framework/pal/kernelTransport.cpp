/*
 * Connects users to kernel-side services inside one process. Services enter a table under host and
 * name; libLoad looks one up and wraps it in an endpoint, the endpoint wraps a listener in a
 * socket, and a call on the socket runs the listener directly on the calling thread. Endpoints and
 * sockets count as users of the service's entry, which can be withdrawn only at zero users. gLock
 * guards the table; a call does not take it.
 */
#include "framework/pal/kernelTransport.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "framework/pal/memory.h"

namespace nQVPAL100 {
namespace {
struct tEntry {
  std::string host;
  std::string service;
  iKernelService* impl;
  u32 users;  // endpoints and sockets
};

std::mutex gLock;
std::vector<tEntry>& services() {
  static auto* s = new std::vector<tEntry>();  // never destroyed: services may leave during exit
  return *s;
}
std::atomic<u32> gEndpoints{0};
std::atomic<u32> gSockets{0};

// A name may fill all 32 bytes without a terminator, so the length is bounded by the field size.
std::string field(const char (&text)[kKernelNameSize]) { return std::string(text, strnlen(text, kKernelNameSize)); }

// The caller holds gLock, and the pointer is good only that long, since entering or withdrawing a
// service can move the entries.
tEntry* find(const tKernelAddress& a) {
  for (tEntry& e : services()) {
    if (e.host == field(a.host) && e.service == field(a.service)) return &e;
  }
  return nullptr;
}

void release(iKernelService* impl) {
  std::lock_guard<std::mutex> g(gLock);
  for (tEntry& e : services()) {
    if (e.impl == impl && e.users > 0) {
      --e.users;
      return;
    }
  }
}

class tSocket final : public iLibSocket {
 public:
  explicit tSocket(iKernelListener* listener) : listener_(listener) {}
  void call(const void* request, u32 requestSize, void* reply, u32 replySize, u64* returned, u32 op, u32,
            i32* status) override {
    if (status && *status < 0) return;
    u64 count = 0;
    // A null block is passed on with size 0, whatever size the caller gave.
    const i32 code = listener_->onCall(op, static_cast<const u8*>(request), request ? requestSize : 0,
                                       static_cast<u8*>(reply), reply ? replySize : 0, &count);
    if (returned) *returned = count;
    if (status) storeCode(*status, code);
  }

 private:
  iKernelListener* listener_;
};

class tEndpoint final : public iLibEndpoint {
 public:
  explicit tEndpoint(iKernelService* service) : service_(service) {}

  iLibSocket* openSocket(const char* name, u32, u32, i32* status) override {
    if (status && *status < 0) return nullptr;
    iKernelListener* listener = name ? service_->findListener(name) : nullptr;
    if (!listener) return nullptr;
    void* mem = memAllocate(sizeof(tSocket), status);
    if (!mem) return nullptr;
    {
      // The endpoint's own use keeps the entry in the table until this count is added.
      std::lock_guard<std::mutex> g(gLock);
      for (tEntry& e : services())
        if (e.impl == service_) ++e.users;
    }
    gSockets.fetch_add(1);
    return new (mem) tSocket(listener);
  }

  void closeSocket(iLibSocket** socket, u32) override {
    if (!socket || !*socket) return;
    // The interface's destructor is protected and the object was built in platform memory, so it
    // is destroyed through its real type and freed by hand.
    tSocket* s = static_cast<tSocket*>(*socket);
    s->~tSocket();
    memFree(s);
    *socket = nullptr;
    gSockets.fetch_sub(1);
    release(service_);
  }

  iKernelService* service() const { return service_; }

 private:
  iKernelService* service_;
};
}  // namespace

iLibEndpoint* libLoad(const tParamLoad& param, i32* status) {
  if (status && *status < 0) return nullptr;
  if (param.kind != 1 || !param.address) {
    if (status) storeCode(*status, -50003);
    return nullptr;
  }
  iKernelService* impl = nullptr;
  {
    std::lock_guard<std::mutex> g(gLock);
    tEntry* e = find(*param.address);
    if (!e) {
      if (status) storeCode(*status, kStatusNoKernelService);
      return nullptr;
    }
    impl = e->impl;
    // Counting the user before the lock drops keeps the service from being withdrawn while the
    // endpoint is allocated; a failed allocation gives the use back.
    ++e->users;
  }
  void* mem = memAllocate(sizeof(tEndpoint), status);
  if (!mem) {
    release(impl);
    return nullptr;
  }
  gEndpoints.fetch_add(1);
  return new (mem) tEndpoint(impl);
}

void libUnload(iLibEndpoint* endpoint, i32*) {
  if (!endpoint) return;
  tEndpoint* e = static_cast<tEndpoint*>(endpoint);
  // Read before the endpoint is destroyed, because release still needs it.
  iKernelService* impl = e->service();
  e->~tEndpoint();
  memFree(e);
  gEndpoints.fetch_sub(1);
  release(impl);
}

void kernelEnterService(const tKernelAddress& address, iKernelService* service, i32* status) {
  if (status && *status < 0) return;
  std::lock_guard<std::mutex> g(gLock);
  if (find(address) || !service) {
    if (status) storeCode(*status, -50003);
    return;
  }
  services().push_back({field(address.host), field(address.service), service, 0});
}

void kernelWithdrawService(const tKernelAddress& address) {
  std::lock_guard<std::mutex> g(gLock);
  std::vector<tEntry>& s = services();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].host == field(address.host) && s[i].service == field(address.service)) {
      if (s[i].users != 0) palHalt("kernel service withdrawn while its endpoints are loaded");
      s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

u32 kernelEndpointCount() { return gEndpoints.load(); }
u32 kernelSocketCount() { return gSockets.load(); }
}  // namespace nQVPAL100
