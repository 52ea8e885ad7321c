#pragma once
// The FIFO-tap supervisor of a Tarn Series board: takes the device's shared AI hardware from the
// registry (the device number from the lower driver), and commits and starts the AI subsystem at
// control 1, stops and uncommits it at control 4.
#include "qvtnru/runtime/tBaseAIImmediateTapSupervisor.h"

namespace nQVTNP100 {
struct tAIDeviceRecord;
}

namespace nQVTNR100 {
class tAIImmediateTapSupervisor final : public tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateTap> {
 public:
  QV_CLASS(nQVTNR100::tAIImmediateTapSupervisor)
  static constexpr i32 kStatusNoDeviceNumber = -50002;

  tAIImmediateTapSupervisor() = default;
  ~tAIImmediateTapSupervisor() override = default;

  // The device number from the lower driver (-50002 when it has none), then the registry's record
  // and its tap. On an error only what this call acquired is given back.
  void acquire(nQVMDBG100::tStatus2& status) override;
  void release(nQVMDBG100::tStatus2& status) override;
  // Subsystem commit, then start (an unstarted subsystem is uncommitted again).
  void startHardware(nQVMDBG100::tStatus2& status) override;
  // Subsystem stop, then uncommit, each on a status of its own.
  void stopHardware(nQVMDBG100::tStatus2& status) override;

  u32 getDeviceNumber() const { return deviceNumber_; }
  const nQVTNP100::tAIDeviceRecord* getDeviceRecord() const { return record_; }

 private:
  u32 deviceNumber_ = 0xFFFFFFFF;
  nQVTNP100::tAIDeviceRecord* record_ = nullptr;
};
}  // namespace nQVTNR100
