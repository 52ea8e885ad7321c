#pragma once
// The output-stream supervisor of single-point analog output: the framework creates it by name,
// attaches it to its stream with a tAOMemoryMappedSettings record, and writes DAC codes through it
// straight into the DAC's data register, by a memory-mapped writer that exists from commit to
// uncommit.
//
// States: 0 constructed, 1 attached, 2 reserved, 3 committed, 4 started (or stopped by control 4),
// 5 running (control 1 or 3). stop, uncommit, unreserve and finish also run under an error; every
// other operation does nothing then.
#include "framework/orb/tClass.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/iSoftwareActionStreamWritable.h"
#include "qvtnru/runtime/tAOMemoryMappedSettings.h"

namespace nQVTNR100 {
// The registered name of the supervisor over writer W.
template <class W>
struct tAOMemoryMappedSupervisorName;

inline constexpr u32 kAOSupervisorConstructed = 0;
inline constexpr u32 kAOSupervisorAttached = 1;
inline constexpr u32 kAOSupervisorReserved = 2;
inline constexpr u32 kAOSupervisorCommitted = 3;
inline constexpr u32 kAOSupervisorStarted = 4;
inline constexpr u32 kAOSupervisorRunning = 5;

// The DAC count of device `deviceNumber`'s board, from its product ID in the board catalogue (0 for
// a board without analog output). -50002 without a device tree or node; -223747 for a product ID
// the catalogue does not hold.
u32 aoDACCountOfDevice(u32 deviceNumber, nQVMDBG100::tStatus2& status);

template <class W>
class tGenericAOMemoryMappedSupervisor : public virtual nQVMSRL100::iOutputStream,
                                         public virtual nQVMSRL100::iOutputStreamPrimitiveSupervisor {
 public:
  static inline const nQVORB100::tClassID ___classID{tAOMemoryMappedSupervisorName<W>::value,
                                                    &nQVORB100::castThunk<tGenericAOMemoryMappedSupervisor>};
  const nQVORB100::tClass* getClass() const override { return nQVORB100::tClass::forID(&___classID); }

  tGenericAOMemoryMappedSupervisor() = default;
  ~tGenericAOMemoryMappedSupervisor() override;
  tGenericAOMemoryMappedSupervisor(const tGenericAOMemoryMappedSupervisor&) = delete;
  tGenericAOMemoryMappedSupervisor& operator=(const tGenericAOMemoryMappedSupervisor&) = delete;

  // `stream` must offer nQVMRL110::iSoftwareActionStreamWritable, else -89000.
  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* stream,
              nQVMDBG100::tStatus2& status) override;
  // -89000 unless the settings are a tAOMemoryMappedSettings.
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  // Maps the DAC's register for the lower driver's device number (-50002 when it has none) and,
  // when the settings ask for them, registers software actions 1 and 2 with the stream.
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  // 1: running; 3: posts the is-done action (when the settings ask for software actions), running;
  // 4: started; any other: -50256.
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void abort(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iOutputStream* getStream(nQVMDBG100::tStatus2& status) override;

  // One code is stored as it is; more go through the writer, which stops at an abort (-88709).
  // Without a writer (not committed): -50004.
  u32 write(u32 count, u32 channelCount, const void* codes, const void* tags, nQVMDBG100::tStatus2& status) override;

  u32 getState() const { return state_; }
  u32 getDeviceNumber() const { return deviceNumber_; }
  const tAOMemoryMappedSettings& getSettings() const { return settings_; }

 private:
  bool wantsSoftwareActions() const { return settings_.value3 == 0 && settings_.value2 != 0; }
  void destroyWriter();

  W* writer_ = nullptr;
  nQVORB100::tObject* stream_ = nullptr;
  nQVMRL110::iSoftwareActionStreamWritable* actionStream_ = nullptr;
  u32 state_ = kAOSupervisorConstructed;
  tAOMemoryMappedSettings settings_;
  u32 deviceNumber_ = 0xFFFFFFFF;
};
}  // namespace nQVTNR100

namespace nQVTNP100 {
class tAO7xxxMemoryMappedWriter;
}
template <>
struct nQVTNR100::tAOMemoryMappedSupervisorName<nQVTNP100::tAO7xxxMemoryMappedWriter> {
  static constexpr const char* value =
      "nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>";
};
