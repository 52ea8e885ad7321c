/*
 * Gathers the transfer's settings through its setters, turns them into four linked stream records
 * in prepareTransfer, and then lets control operations and a terminal refer to those records by
 * primitive ID. The order of calls matters: initialize comes first, since preparing needs a
 * manager, then the setters, then prepareTransfer. Control operations and the terminal are for the
 * time after that, while the records are handed over. The setter values have fields of their own
 * beside the records.
 */
#pragma once
// The input DMA expert of the streaming library: DMA tap -> transfer coordinator -> kernel-mode
// stream -> user-mode stream, as the calibration runtime drives the same records. It owns the four
// records and their runtime primitive IDs (given back on destruction).
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/streams/iInputDMADataTransferExpert.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"

namespace nQVMSEL200 {
// A forward declaration is enough, because the class holds only a pointer to the flavor.
class iStreamFlavor;
}

namespace nQVLMSDX100 {
class tInputDMADataTransferExpert final : public virtual iInputDMADataTransferExpert {
 public:
  tInputDMADataTransferExpert() = default;
  ~tInputDMADataTransferExpert() override;

  // Call this before prepareTransfer, which reports -50004 as long as there is no manager.
  void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) override;
  void setTransferRequestFlag(u32 flag, nQVMDBG100::tStatus2& status) override;
  void setDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) override;
  void setScanSizeInBytes(u32 bytes, nQVMDBG100::tStatus2& status) override;
  void setContinuous(u32 continuous, nQVMDBG100::tStatus2& status) override;
  void setSampleRate(f64 rate, nQVMDBG100::tStatus2& status) override;
  void setPretriggerSamples(u64 samples, nQVMDBG100::tStatus2& status) override;
  // Taken as 64 bits, but a sample count that does not fit 32 bits is reported by prepareTransfer
  // as -50175.
  void setSamplesPerChannel(u64 samples, nQVMDBG100::tStatus2& status) override;
  void setTransferCondition(u32 condition, nQVMDBG100::tStatus2& status) override;
  void setBufferReadKind(const u32& kind, nQVMDBG100::tStatus2& status) override;
  void setTransferBlockSize(u32 scans, nQVMDBG100::tStatus2& status) override;
  void setTransferBlockSizeUsed(u32 used, nQVMDBG100::tStatus2& status) override;
  void setRequestedBufferSize(u64 samples, nQVMDBG100::tStatus2& status) override;
  void setOverwriteAllowed(u32 allowed, nQVMDBG100::tStatus2& status) override;
  void setEngineMode(u32 mode, nQVMDBG100::tStatus2& status) override;
  void setConfiguration(const nQVLMSDR100::tDMAConfigParamBlock& block, nQVMDBG100::tStatus2& status) override;
  // -50004 without a manager; -50175 for a buffer or a sample count beyond 32 bits.
  void prepareTransfer(nQVMDBG100::tStatus2& status) override;
  u32 getBufferSize(nQVMDBG100::tStatus2& status) override;
  u32 getTapParameterA(nQVMDBG100::tStatus2& status) override;
  u32 getTapParameterB(nQVMDBG100::tStatus2& status) override;
  u32 getStreamPrimitiveID(nQVMDBG100::tStatus2& status) override;
  void setDMAReadBehavior(u32 behavior, nQVMDBG100::tStatus2& status) override;
  void setDMASleepTime(u32 milliseconds, nQVMDBG100::tStatus2& status) override;
  void releaseTransfer(nQVMDBG100::tStatus2& status) override;

  // While the records are handed over: commit DMA tap, coordinator, user stream (1 each); start
  // user stream, coordinator, DMA tap (2); stop DMA tap, coordinator, user stream (3); uncommit
  // user stream, coordinator, DMA tap (4).
  void addCommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                  nQVMDBG100::tStatus2& status) override;
  // Starting runs from the user stream back to the tap, the reverse of commit and stop, so that
  // the receiving side is started ahead of the data source.
  void addStartControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                 nQVMDBG100::tStatus2& status) override;
  // Stopping takes the source first and the user stream last, so the receiving side outlasts the
  // tap.
  void addStopControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                    nQVMDBG100::tStatus2& status) override;
  // The user-mode stream's terminal (user mode, one scan per aggregate), once prepared.
  void getTerminals(nQVMSEL200::tTerminalCollector& collector, u32& provided, nQVMDBG100::tStatus2& status) override;

  // These accessors return references to records stored inside the expert: they are valid only as
  // long as it lives, and later changes to the records show through them.
  const nQVLMSDR100::tDMATapPrimitiveSettings& dmaTap() const { return dmaTap_; }
  const nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx& coordinator() const { return coordinator_; }
  const nQVLMSRL100::tBufferInputStreamUserModeSettings& userStream() const { return user_; }
  const nQVLMSRL100::tBufferInputStreamKernelModeSettings& kernelStream() const { return kernel_; }
  bool isPrepared() const { return published_; }
  u32 getTransferCondition() const { return condition_; }
  u32 getBufferReadKind() const { return readKind_; }
  u32 getEngineMode() const { return engineMode_; }
  u32 getTransferRequestFlag() const { return requestFlag_; }

 private:
  // The values index ids_, and kPrimitiveCount, being last, sizes it at 4. A new record goes
  // before it and needs one more 0xFFFFFFFF in the initializer of ids_, since an omitted element
  // would start as 0.
  enum ePrimitive : u32 { kDMATap, kCoordinator, kUserStream, kKernelStream, kPrimitiveCount };
  // The order is a reference to an array of exactly three, so a list of another length does not
  // compile. The kernel stream has no place in the four sequences above.
  void addControls(const ePrimitive (&order)[3], u32 code, nQVMEL200::tControlOperationCollector& collector,
                   nQVMDBG100::tStatus2& status);
  void allocateIDs(nQVMDBG100::tStatus2& status);
  // The result is 64 bits wide while bufferSize_ has 32, so its range must be checked before it is
  // stored: 4294967296 would narrow to 0.
  u64 chooseBufferSize() const;

  // Must outlive the expert, because the IDs are given back on destruction.
  nQVMRU220::iPrimitiveSettingsManager* manager_ = nullptr;
  u32 ids_[kPrimitiveCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  bool published_ = false;
  nQVORB100::tGUID device_{};
  u32 requestFlag_ = 0;
  u32 scanBytes_ = 0;
  u32 continuous_ = 0;
  f64 rate_ = 0.0;
  // Tells a rate that was set to 0.0 from one never set, which rate_ alone cannot show.
  bool rateSet_ = false;
  u64 pretrigger_ = 0;
  u64 samplesPerChannel_ = 0;
  u32 condition_ = 0;
  u32 readKind_ = 0;
  u32 blockSize_ = 0;
  u32 blockSizeUsed_ = 0;
  u64 requestedBuffer_ = 0;
  // Likewise keeps a requested size of 0 apart from no request.
  bool bufferRequested_ = false;
  u32 overwrite_ = 0;
  u32 engineMode_ = 0;
  u32 bufferSize_ = 0;
  nQVLMSDR100::tDMAConfigParamBlock configuration_;
  nQVLMSDR100::tDMATapPrimitiveSettings dmaTap_;
  nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator_;
  nQVLMSRL100::tBufferInputStreamUserModeSettings user_;
  nQVLMSRL100::tBufferInputStreamKernelModeSettings kernel_;
  nQVMSEL200::iStreamFlavor* flavor_ = nullptr;
  nQVMSEL200::tTerminal terminal_;
};
}  // namespace nQVLMSDX100
