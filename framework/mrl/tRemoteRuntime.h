#pragma once
// A runtime of another host: every operation crosses to that host's runtime server, where a runtime
// of its own serves the primitives for as long as the connection lasts. Settings records cross as
// their class name and the bytes of their writeExternal and are rebuilt there in a new instance of
// their class; control blocks cross as their bytes, and the output block comes back. Reservations
// are those of the owning host, so its own users and remote ones conflict (-88708).
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/iServedOutputs.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"
#include "framework/streams/tPrimitiveStreamReader.h"

namespace nQVMRL110 {
class tRemoteRuntime final : public iRuntime {
 public:
  QV_INTERFACE(nQVMRL110::tRemoteRuntime)
  explicit tRemoteRuntime(const char* hostName) : host_(hostName ? hostName : "") {}
  ~tRemoteRuntime() override = default;

  // Connects to the host's server (see tRemoteConnection::open).
  void connect(nQVMDBG100::tStatus2& status);

  // The supervisors run on the other host: -50256.
  nQVMRL100::iPrimitiveSupervisor* getPrimitiveSupervisor(u32 primitiveID, nQVMDBG100::tStatus2& status) override;
  // Settings of a class that is not registered cannot cross: -88301.
  void apply(const nQVMRL100::iRuntimeSpecificationChangeList& changes, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void control(const tPrimitiveControl& target, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  u32 getState(nQVMDBG100::tStatus2& status) override;
  void synchronize(nQVMDBG100::tStatus2& status) override;
  u32 newPrimitiveID(nQVMDBG100::tStatus2& status) override;
  void removePrimitive(u32 primitiveID, nQVMDBG100::tStatus2& status) override;
  const char* getHostName() const override { return host_.c_str(); }

  // Takes every primitive down on the server.
  void removeAll(nQVMDBG100::tStatus2& status);
  // Reads the stream the primitive's supervisor serves on the server into `data` (room for `scans`
  // of `scanBytes`), as tPrimitiveStreamReader reads a local one; the acquisition start is on this
  // side's platform clock, from when start was sent. -50004 when it serves no stream.
  u32 readStream(u32 primitiveID, u32 scans, u32 scanBytes, u32 timeoutMs, u8* data,
                 nQVMSRL100::tStreamStamps& stamps, nQVMDBG100::tStatus2& status);
  // Writes `bytes` of data to the output stream the primitive's supervisor serves on the server, as
  // iOutputStream::write; the count written. -50004 when it serves no output stream.
  u32 writeStream(u32 primitiveID, u32 count, u32 channelCount, const u8* data, u32 bytes,
                  nQVMDBG100::tStatus2& status);
  // What the DACs of the server's `device` received since the last call on the server (for any
  // session) and its update engine's state. -50256 from a server that does not offer it.
  void readDACs(const nQVORB100::tGUID& device, std::vector<tServedDACWrite>& writes, tServedEngineState& state,
                nQVMDBG100::tStatus2& status);
  bool failed() const { return host_.failed(); }

 private:
  // A request of its operation code only.
  void simple(eRemoteOp op, nQVMDBG100::tStatus2& status);
  u32 askU32(eRemoteOp op, u32 none, nQVMDBG100::tStatus2& status);

  nQVPAL100::tString host_;
  tRemoteConnection connection_;
  u64 startedNs_ = 0;  // when start was last sent, on the platform clock
};

// A control of a device's lower driver on its host, through the host's driver broker: the output
// block comes back. Errors as tRemoteConnection.
QV_FRAMEWORK_API void controlRemoteDriver(const char* hostName, const nQVORB100::tGUID& device, u32 code,
                                          nQVMRL100::tFixedSizeControlParameterBlock* input,
                                          nQVMRL100::tFixedSizeControlParameterBlock* output,
                                          nQVMDBG100::tStatus2& status);

// A device that the host's server emulates.
struct tRemoteDevice {
  u32 deviceNumber;
  u32 productID;
  nQVORB100::tGUID guid;
};
// The devices of the host's device tree, in device-number order. Errors as tRemoteConnection.
QV_FRAMEWORK_API void listRemoteDevices(const char* hostName, nQVPAL100::tVector<tRemoteDevice>& devices,
                                        nQVMDBG100::tStatus2& status);

// For tests: waits up to `milliseconds` until the host's server holds no connection but the one
// asking, and answers how many others are still open then.
QV_FRAMEWORK_API u32 awaitRemoteHostIdle(const char* hostName, u32 milliseconds, nQVMDBG100::tStatus2& status);
}  // namespace nQVMRL110
