#pragma once
// The framework's AI device FIFO: empties the board's FIFO into bytes (each sample two bytes, low
// byte first) for the chain's transfer, clears it and reports an overflow.
// Settings: the wire form of the library's device-FIFO record (position 3 the threshold, 4 the
// transfer mode). No controls: -50256.
#include "framework/pal/tVector.h"
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIDeviceFIFOSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIDeviceFIFOSupervisor)
  static constexpr u32 kSampleBytes = 2;

  tBaseAIDeviceFIFOSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kDeviceFIFO) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  // The FIFO level that raises the board's interrupt while the acquisition runs: the record's
  // threshold for interrupt transfers (at least 1), a DMA burst of kDMABurst samples for DMA
  // transfers; off again with `on` false.
  void enableInterrupt(bool on) const;
  static constexpr u16 kDMABurst = 256;
  void clear() const;
  bool hasOverflowed() const;
  // Appends every sample the FIFO holds to `bytes`; -50352 when they cannot be kept. The samples of
  // the `converted` conversions since the last drain are read without polling when the FIFO shows
  // samples and no overflow (the emulated board converts when told to); the rest sample by sample.
  void drain(nQVPAL100::tVector<u8>& bytes, u32 converted, nQVMDBG100::tStatus2& status) const;

 private:
  static constexpr u32 kRun = 256;  // samples a bus access moves at most
  bool take(nQVPAL100::tVector<u8>& bytes, u32 count, nQVMDBG100::tStatus2& status) const;
  u32 threshold_ = 1;
  u32 transferMode_ = 0;  // 0 on demand, 1 interrupts, 2 DMA
  nQVMRL110::tDeviceWindow board_;
  nQVMRL110::tDeviceWindow chip_;
};
}  // namespace nQVTNR100
