#pragma once
// The supervisor of on-demand AI reads, over a FIFO tap (tBaseAIImmediateTap) or a DMA-ring tap
// (tBaseAIImmediateDMATap). The framework creates it by name, attaches it with a
// tAIImmediateTapSettings record and reads scans through its input stream, stamped with a start time
// and a sample interval. Commit reserves the tap (through the acquire hook of a derived class), and
// uncommit gives it back; control 1 starts the hardware and control 4 stops it. A state tracker
// follows the lifecycle; finish walks back down the control levels it shows.
//
// The template itself has no hardware (its hooks do nothing): control then reports -50004.
#include "framework/orb/tClass.h"
#include "framework/pal/tSSTimeAbsolute.h"
#include "framework/streams/iInputStreamPrimitiveSupervisor.h"
#include "qvtnru/runtime/tAIImmediateTapSettings.h"
#include "qvtnru/support/tMultiReserver.h"
#include "qvtnru/support/tSupStateTracker.h"

namespace nQVTNP100 {
class tBaseAIImmediateTap;
class tBaseAIImmediateDMATap;
}  // namespace nQVTNP100

namespace nQVTNR100 {
// The registered name of the supervisor over tap kind T.
template <class T>
struct tImmediateTapSupervisorName;
template <>
struct tImmediateTapSupervisorName<nQVTNP100::tBaseAIImmediateTap> {
  static constexpr const char* value = "nQVTNR100::tBaseAIImmediateTapSupervisor<nQVMFXP::tBaseAIImmediateTap>";
};
template <>
struct tImmediateTapSupervisorName<nQVTNP100::tBaseAIImmediateDMATap> {
  static constexpr const char* value = "nQVTNR100::tBaseAIImmediateTapSupervisor<nQVMFXP::tBaseAIImmediateDMATap>";
};

template <class T>
class tBaseAIImmediateTapSupervisor : public virtual nQVMSRL100::iInputStream,
                                      public virtual nQVMSRL100::iInputStreamPrimitiveSupervisor {
 public:
  static inline const nQVORB100::tClassID ___classID{tImmediateTapSupervisorName<T>::value,
                                                    &nQVORB100::castThunk<tBaseAIImmediateTapSupervisor>};
  const nQVORB100::tClass* getClass() const override { return nQVORB100::tClass::forID(&___classID); }

  static constexpr i32 kStatusNoTap = -50004;
  static constexpr i32 kStatusActionNotOffered = -50256;
  static constexpr i32 kStatusReadNotOffered = -200455;
  static constexpr u32 kActionStartHardware = 1;
  static constexpr u32 kActionStopHardware = 4;

  tBaseAIImmediateTapSupervisor();
  ~tBaseAIImmediateTapSupervisor() override;
  tBaseAIImmediateTapSupervisor(const tBaseAIImmediateTapSupervisor&) = delete;
  tBaseAIImmediateTapSupervisor& operator=(const tBaseAIImmediateTapSupervisor&) = delete;

  // Hooks of the derived classes.
  virtual void acquire(nQVMDBG100::tStatus2&) {}
  virtual void release(nQVMDBG100::tStatus2&) {}
  virtual void startHardware(nQVMDBG100::tStatus2&) {}
  virtual void stopHardware(nQVMDBG100::tStatus2&) {}

  // -89000 unless the settings are a tAIImmediateTapSettings.
  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
              nQVMDBG100::tStatus2& status) override;
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  // Acquires the hardware, then reserves the tap.
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  // Unreserves the tap and releases the hardware, on a status of its own merged into the caller's.
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  // Without a tap: -50004; 1: start the hardware; 4: stop it; any other action: -50256.
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  // From another thread: ends a blocked FIFO read (a ring read is not cancelled).
  void abort(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iInputStream* getStream(nQVMDBG100::tStatus2& status) override;

  // `bufferSize` is the capacity of `buffer` in bytes; a scan that would not fit fails the read.
  u32 read(u32 scanCount, u32 timeout, void* buffer, u32 bufferSize, nQVMSRL100::iTimestampSink* sink,
           nQVMDBG100::tStatus2& status) override;
  // Not offered: -200455.
  u32 readScaled(u32 scanCount, u32 timeout, f64* buffer, u32 bufferSize, nQVMSRL100::iTimestampSink* sink,
                 nQVMDBG100::tStatus2& status) override;

  const nQVMRTB100::tSupStateTracker& getTracker() const { return tracker_; }
  const tAIImmediateTapSettings& getSettings() const { return settings_; }
  T* getTap() const { return tap_; }

 protected:
  // Reserving the supervisor's hardware runs the acquire and release hooks.
  class tChildReserverShim : public nQVMRTB100::iReserver {
   public:
    void reserve(nQVMDBG100::tStatus2& status) override { owner->acquire(status); }
    void unreserve(nQVMDBG100::tStatus2& status) override { owner->release(status); }
    tBaseAIImmediateTapSupervisor* owner = nullptr;
  };
  // Reserving the tap itself.
  class tPrimitiveReserver : public nQVMRTB100::iReserver {
   public:
    explicit tPrimitiveReserver(T** tap) : tap_(tap) {}
    void reserve(nQVMDBG100::tStatus2& status) override;
    void unreserve(nQVMDBG100::tStatus2& status) override;

   private:
    T** tap_;
  };

  template <class F>
  void notified(u32 event, nQVMDBG100::tStatus2& status, F work);

  nQVMRTB100::tSupStateTracker tracker_;
  nQVORB100::tObject* context_ = nullptr;
  nQVMRL100::tGeneralIdentifier identifier_;
  T* tap_ = nullptr;
  tAIImmediateTapSettings settings_;
  tChildReserverShim shim_;
  tPrimitiveReserver primitiveReserver_{&tap_};
  nQVMRTB100::tMultiReserver reservers_;
  nQVPAL100::tSSTimeAbsolute interval_{};            // dt in use
  nQVPAL100::tSSTimeAbsolute configuredInterval_{};  // from the settings
  nQVPAL100::tSSTimeAbsolute nextStart_{};           // t0 of the next read
};

extern template class tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateTap>;
extern template class tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateDMATap>;
}  // namespace nQVTNR100
