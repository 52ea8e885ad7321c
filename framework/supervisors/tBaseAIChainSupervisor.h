#pragma once
// What the framework's AI chain supervisors share: the device their record's identifier names, the
// part of the chain each one plays, and how the parts of one chain (the same runtime and device)
// find each other. A part joins its chain when its settings name the device and leaves it when it
// is deleted.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
enum class eAIChainPart : u32 {
  kScanningFrontEnd,
  kTimingController,
  kADC,
  kDeviceFIFO,
  kSubsystem,
  kInterruptTap,
  kDMATap,
  kWaitForNextSampleClock,
};

class QV_FRAMEWORK_API tBaseAIChainSupervisor : public nQVMRL110::tSupervisorBase {
 public:
  ~tBaseAIChainSupervisor() override;
  eAIChainPart getPart() const { return part_; }
  const nQVORB100::tGUID& getDevice() const { return identifier_.getDevice(); }

  // The transfer parts (interrupt tap, DMA tap) move what the device FIFO holds towards the stream;
  // `converted`: the conversions since the last transfer.
  virtual void transferFIFO(u32, nQVMDBG100::tStatus2&) {}

  // Calls `visit` for every part `part` of the chains of `runtime`, with the chains held (no part
  // joins or leaves meanwhile); `visit` must not look parts up itself.
  static void visitParts(eAIChainPart part, const nQVMRL110::iRuntime& runtime,
                         void (*visit)(tBaseAIChainSupervisor& part, void* context), void* context);

  // The part of this supervisor's chain, or null.
  template <class T>
  T* findPart(eAIChainPart part) const {
    return nQVORB100::castTo<T>(find(part));
  }

 protected:
  explicit tBaseAIChainSupervisor(eAIChainPart part) : part_(part) {}
  // Takes the identifier the record carries and joins the chain of its device; -50352 when the
  // identifier's name could not be stored.
  void join(const nQVMRL100::tGeneralIdentifier& identifier, nQVMDBG100::tStatus2& status);
  const nQVMRL100::tGeneralIdentifier& getIdentifier() const { return identifier_; }
  const char* component() const override { return "qvtnrsvu"; }

 private:
  tBaseAIChainSupervisor* find(eAIChainPart part) const;
  eAIChainPart part_;
  nQVMRL100::tGeneralIdentifier identifier_;
  bool joined_ = false;
};
}  // namespace nQVTNR100
