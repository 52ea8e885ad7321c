#pragma once
// One exchange with the kernel companion over the platform's kernel transport: load the
// companion's endpoint, open a socket on a named listener, make calls with fixed-size request and
// reply blocks, close the socket and unload the endpoint. Nothing stays open after close (or
// destruction). Blocks are packed little-endian (putU32 and friends).
#include <cstring>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/kernelTransport.h"

namespace nQVPAL100 {
class tBus;
}

namespace nQVTNP100 {
inline constexpr u32 kListenerNameSize = 167;
inline constexpr i32 kStatusNoListener = -50004;
inline constexpr const char kTimingControllerListener[] = "tBaseAITimingControllerPrimitive::tLibSocketListener";
inline constexpr const char kImmediateTapListener[] = "tBaseAIImmediateTap::tLibSocketListener";
inline constexpr const char kImmediateDMATapListener[] = "tBaseAIImmediateDMATap::tLibSocketListener";

// "0xA::0xB::0xC::" and `suffix`, from the bus's three location attributes (upper-case hex without
// leading zeros), into a buffer of kListenerNameSize bytes.
void buildBusListenerName(nQVPAL100::tBus* bus, const char* suffix, char* name, nQVMDBG100::tStatus2& status);
// The device GUID's text form, "::" and `suffix`.
void buildDeviceListenerName(const nQVORB100::tGUID& device, const char* suffix, char* name);

// The address of the companion on the local host.
const nQVPAL100::tKernelAddress& companionAddress();

class tKernelExchange {
 public:
  // Loads the endpoint and opens the socket on `listener`; without such a listener no socket opens
  // (hasListener is false, and no error).
  tKernelExchange(const char* listener, nQVMDBG100::tStatus2& status);
  ~tKernelExchange();  // closes what is still open, reporting nothing
  tKernelExchange(const tKernelExchange&) = delete;
  tKernelExchange& operator=(const tKernelExchange&) = delete;

  bool hasListener() const { return socket_ != nullptr; }
  // For the users that need their listener: -50004 when it is missing.
  void requireListener(nQVMDBG100::tStatus2& status);
  // One call; nothing without a socket or under an error.
  void call(u32 op, const void* request, u32 requestSize, void* reply, u32 replySize, nQVMDBG100::tStatus2& status);
  // Closes the socket and unloads the endpoint; the unload reports into `status`.
  void close(nQVMDBG100::tStatus2& status);

 private:
  nQVPAL100::iLibEndpoint* endpoint_ = nullptr;
  nQVPAL100::iLibSocket* socket_ = nullptr;
};

inline void putU32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void putU64(u8* p, u64 v) {
  for (u32 i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline u32 getU32(const u8* p) {
  u32 v = 0;
  for (u32 i = 0; i < 4; ++i) v |= static_cast<u32>(p[i]) << (8 * i);
  return v;
}
inline u64 getU64(const u8* p) {
  u64 v = 0;
  for (u32 i = 0; i < 8; ++i) v |= static_cast<u64>(p[i]) << (8 * i);
  return v;
}
}  // namespace nQVTNP100
