#pragma once
// The framework's AO FIFO: sets up the board's AO FIFO (or, on a board without one, the update
// latch) for the update engine from the library's AO FIFO record. Positions read: 1 the FIFO size,
// 2 the request code (0 at one sample, 1 at half the FIFO, 2 at the whole FIFO, -1 at one
// sample), 3 the path (0 DMA, 1 buffer output stream, 2 single-point), 4 regeneration allowed,
// 5 onboard memory only, 7 the transfer count, 8 the samples of the generation, 9 and 10 the
// kernel-mode stream primitive (on the DMA path: 9 the DMA expert's transfer, 10 its kernel-mode
// stream, 11 its coordinator), then the DAC list.
//
// At commit the engine gets the DAC list and the threshold, the FIFO is emptied, and on the stream
// and DMA paths the kernel-mode stream named for the path is told to feed it (on the DMA path it
// stands for the board's DMA channel: at the threshold it moves the buffer into the FIFO). With onboard memory only and
// regeneration the engine reads the FIFO round instead of consuming it. On the buffered paths an
// update that finds the FIFO (or the latch) short is an underflow; on the single-point path an
// empty latch holds the DACs.
//
// Controls: 1 commits, 2 and 3 need a committed FIFO (-50150), 4 uncommits; any other: -50256.
// More DACs than the engine's list takes: -50003.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/pal/tVector.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAOFIFOSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAOFIFOSupervisor)
  enum ePath : i32 { kPathDMA = 0, kPathStream = 1, kPathSinglePoint = 2 };

  struct tFIFO {
    u32 size = 0;
    i32 requestCode = 0;
    i32 path = 0;
    u32 regeneration = 1;
    u32 onboardOnly = 0;
    u32 transferCount = 1;
    u64 samples = 0;
    u32 kernelStream = 0;
  };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override { control(1, nullptr, nullptr, status); }
  void uncommit(nQVMDBG100::tStatus2& status) override { control(4, nullptr, nullptr, status); }
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  const tFIFO& getFIFO() const { return fifo_; }
  const nQVPAL100::tVector<u32>& getDACs() const { return dacs_; }
  bool isCommitted() const { return chip_.isMapped(); }
  // The request threshold in samples (codes), as the engine holds it.
  u32 getThreshold() const;
  bool regeneratesOnBoard() const { return fifo_.onboardOnly && fifo_.regeneration; }
  // The board's FIFO depth in codes (0: the latch), the codes it holds and whether an update found
  // it short (reading lets the board catch up); all 0 while not committed.
  u32 readDepth() const;
  u32 readCount() const;
  bool readUnderflow() const;
  u16 readState() const;  // the engine's state register
  // Puts codes into the FIFO, or one aggregate into the latch (with the board held or not).
  void push(const u16* codes, u32 count) const;
  nQVPAL100::tBus* getBus() const { return chip_.getBus(); }

 private:
  const char* component() const override { return "qvtnrsvu"; }
  void setUp(nQVMDBG100::tStatus2& status);
  tFIFO fifo_;
  nQVPAL100::tVector<u32> dacs_;
  nQVMRL100::tGeneralIdentifier identifier_;
  nQVMRL110::tDeviceWindow chip_;
};
}  // namespace nQVTNR100
