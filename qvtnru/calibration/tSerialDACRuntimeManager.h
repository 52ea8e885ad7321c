#pragma once
// The serial-DAC runtime manager: the three caldac bags of a device in one runtime, a caldac
// selected by its number and written through its bag's output stream, and the bag codes. Built,
// opened (the bags added and started), used and closed; an open after close builds a new runtime.
#include "framework/mrl/iRuntime.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/calibration/tCalDacStreamHelper.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
class tSerialDACRuntimeManager final : public iCaldacRuntimeManager, public tPlatformObject {
 public:
  static constexpr i32 kInitialCaldac = 9;
  enum eBagCode : u32 { kBagStart = 1, kBagStop = 4, kBagReload = 300, kBagPreset = 301 };

  // The runtime for `hostName` (empty: this host) and a change list; -50352 when they cannot be made.
  tSerialDACRuntimeManager(const char* hostName, const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  ~tSerialDACRuntimeManager() override;
  tSerialDACRuntimeManager(const tSerialDACRuntimeManager&) = delete;
  tSerialDACRuntimeManager& operator=(const tSerialDACRuntimeManager&) = delete;

  void open(nQVMDBG100::tStatus2& status) override;
  void selectCaldac(i32 caldac, nQVMDBG100::tStatus2& status, u32 word1 = 0, u32 word2 = 0) override;
  void write(u32 value, nQVMDBG100::tStatus2& status) override;
  void sendCode301ToAllBags(nQVMDBG100::tStatus2& status) override;
  void sendCode301ToAIBag(nQVMDBG100::tStatus2& status) override;
  void sendCode301ToAOBags(nQVMDBG100::tStatus2& status) override;
  void sendCode300ToAllBags(nQVMDBG100::tStatus2& status) override;
  void sendCode300ToAIBag(nQVMDBG100::tStatus2& status) override;
  void sendCode300ToAOBags(nQVMDBG100::tStatus2& status) override;
  void close(nQVMDBG100::tStatus2& status) override;

  // The bag a caldac number belongs to, or null below 20.
  static const char* bagOf(i32 caldac);

  bool isStarted() const { return started_ != 0; }
  i32 getCurrentCaldac() const { return currentCaldac_; }
  const nQVPAL100::tString& getSelectedBag() const { return selectedBag_; }
  nQVMSRL100::iOutputStream* getSelectedWriter() const { return writer_; }
  const tCalDacStreamHelper& getStreamHelper() const { return helper_; }

 private:
  void sendToBag(const nQVPAL100::tString& bag, u32 code, nQVMDBG100::tStatus2& status);
  void sendToAIBag(u32 code, nQVMDBG100::tStatus2& status);
  void sendToAOBags(u32 code, nQVMDBG100::tStatus2& status);
  void renewRuntime(nQVMDBG100::tStatus2& status);

  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changeList_ = nullptr;
  nQVORB100::tGUID device_;
  nQVPAL100::tString host_;
  tCalDacStreamHelper helper_;
  nQVMSRL100::iOutputStream* writer_ = nullptr;
  i32 currentCaldac_ = kInitialCaldac;
  nQVPAL100::tString selectedBag_;
  u32 started_ = 0;
};
}  // namespace nQVTNR100
