#pragma once
// The inner device expert of an analog-output task, behind the facade tAODeviceExpert. It owns the
// device-level attributes (output and onboard buffer sizes, regeneration and wait mode, sleep time)
// with the board's capability defaults, the AO timing expert, the DMA output expert, the channel
// experts, the two stream flavors and the five settings records of the device (FIFO, DAC writer,
// ground reference and the two buffer-output streams), and answers the task's interface,
// attribute and terminal queries.
#include <map>

#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/iTimingExpert.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/pal/tAllocator.h"
#include "framework/streams/iOutputDMADataTransferExpert.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tDMAConfigParamBlock.h"
#include "qvtnru/ao/iAOCalibrationDataRetriever.h"
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/ao/tGroundDACReferenceCommittalStrategy.h"
#include "qvtnru/runtime/tAODACWriterSettings.h"
#include "qvtnru/runtime/tAOFIFOSettings.h"
#include "qvtnru/runtime/tAOGroundRefSettings.h"

namespace nQVTNX100 {
class tAOTimingExpert;
class tWaitForNextSampleClockExpert;

class tDeprecatedAODeviceExpert : public virtual nQVMEL200::iDeviceExpert,
                                  public virtual nQVMSEL200::iTerminalProviderExpert,
                                  public virtual nQVMEL200::iControlProviderExpert,
                                  public virtual nQVMEL200::iAttributeProvider {
 public:
  QV_CLASS(nQVTNX100::tDeprecatedAODeviceExpert)
  static constexpr u32 kPropertyDeviceFlag = 0x58C00025;
  static constexpr u32 kTransferDMA = 10054;

  // Members only (the broker's create); initialize builds the rest.
  tDeprecatedAODeviceExpert();
  ~tDeprecatedAODeviceExpert() override;
  tDeprecatedAODeviceExpert(const tDeprecatedAODeviceExpert&) = delete;
  tDeprecatedAODeviceExpert& operator=(const tDeprecatedAODeviceExpert&) = delete;

  // Finds the board of the device and builds the parts in order; the first error stops it and
  // leaves what was made to the destructor. The storage reference is kept.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  // The accessory's device expert (not owned), asked for the attributes this expert lacks.
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, nQVMDBG100::tStatus2& status) override;
  // Kept, never called; -50352 when the list cannot grow.
  void addObserver(nQVMEL200::iDeviceExpert* observer, nQVMDBG100::tStatus2& status) override;
  // A channel expert in front of the accessory's channel expert (when an accessory is set), on a
  // hardware channel not yet in use and, where the board asks for it, next in ascending order.
  // Null on any error; the list of channels is then as it was.
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  // The first channel of that name (without regard to case): its records withdrawn, the expert
  // deleted, and the removal passed to the accessory. An unknown name changes nothing.
  void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVMDBG100::tStatus2& status) override;
  // 5203, 6253, 8971, 8881, 8882; nothing else is asked.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The task's verification: verify.
  void prepare(nQVMDBG100::tStatus2& status) override;
  void notifyObservers(nQVMDBG100::tStatus2& status) override;
  // Each channel's verification, then the rules that make the channels of the device agree; the
  // first channel's transfer values are kept for the commit. Without channels nothing changes.
  void verify(nQVMDBG100::tStatus2& status);
  // Turns the last verification into the records of one data path and withdraws the others'.
  // Without channels nothing changes.
  void commit(nQVMDBG100::tStatus2& status) override;
  // The hardware channel of the configuration's first physical-channel name; -200170 and 0 when the
  // board has no AO channel of that name.
  u32 physicalChannelIndex(const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                           nQVMDBG100::tStatus2& status);
  // How a buffered write waits for room, given to the mover of the samples.
  void configureWaitMode(u32 timingPrimitiveUsed, nQVMDBG100::tStatus2& status);
  // The three data paths of the commit and the transfer condition of the buffered one.
  void configureBufferedOutput(const nQVMRL100::tEnvironmentID& kernelMode, const nQVMRL100::tEnvironmentID& userMode,
                               nQVMDBG100::tStatus2& status);
  void chooseTransferCondition(u32& count, u32 n, u32 perChannel, u32 half, nQVMDBG100::tStatus2& status);
  void configureDACWriterOutput(u32 timingPrimitiveUsed, u32 value8608, const nQVMRL100::tEnvironmentID& kernelMode,
                                const nQVMRL100::tEnvironmentID& userMode, nQVMDBG100::tStatus2& status);
  void configureSinglePointFIFOOutput(const nQVMRL100::tEnvironmentID& kernelMode,
                                      const nQVMRL100::tEnvironmentID& userMode, nQVMDBG100::tStatus2& status);
  void addCommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                  nQVMDBG100::tStatus2& status) override;
  void addStartControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                 nQVMDBG100::tStatus2& status) override;
  void addStopControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                    nQVMDBG100::tStatus2& status) override;

  // The terminal-provider and control-provider parts (this object), the timing expert and the
  // wait-for-next-sample-clock expert (null while there is none); null for any other class.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // The accessory device expert's answer (null without one); the own attributes are not found here.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The five own attributes, else the accessory device expert's answer (null without one).
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  // provided := 1. With DMA transfer the DMA expert answers; otherwise the device's terminal, or
  // with memory mapping each channel's, in channel order.
  void getTerminals(nQVMSEL200::tTerminalCollector& terminals, u32& provided, nQVMDBG100::tStatus2& status) override;

  // The board's AO-device and AO-timing capability initializers over `provider`: -223747 for a
  // board without a row in the capability table, -50150 for a row without the initializer.
  static void applyAODeviceRanges(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iAttributeProvider& provider,
                                  nQVMDBG100::tStatus2& status);
  static void applyAOTimingRanges(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iTimingExpert& expert,
                                  nQVMDBG100::tStatus2& status);

  // What the channels, verification and commit read.
  nQVORB100::tObject* getPrimitiveSettingsManager() const { return primitiveSettingsManager_; }
  const nQVTNR100::tBoardDescriptor* getBoardDescriptor() const { return boardDescriptor_; }
  const nQVORB100::tGUID& getDeviceGUID() const { return deviceGUID_; }
  nQVMRU220::iTerminalUtilities* getTerminalUtilities() const { return terminalUtilities_; }
  const nPRD::tPrdRef<nPRD::IprdObject>& getDeviceStorage() const { return deviceStorage_; }
  tAOTimingExpert* getTimingExpert() const { return timingExpert_; }
  nQVLMSDX100::iOutputDMADataTransferExpert* getDMAExpert() const { return dmaExpert_; }
  const nQVMSEL200::iStreamFlavor* getOutputStreamFlavor() const { return outputStreamFlavor_; }
  const nQVMSEL200::iStreamFlavor* getBufferOutputStreamFlavor() const { return bufferOutputStreamFlavor_; }
  const tGroundDACReferenceCommittalStrategy& getGroundReferenceStrategy() const { return groundReferenceStrategy_; }
  nQVMSEL200::tTerminal& terminal() { return terminal_; }
  u32 getBytesPerSample() const { return bytesPerSample_; }
  u32 getFIFOSize() const { return fifoSize_; }
  u32 getFIFOBytes() const { return fifoBytes_; }
  u32 getDevicePropertyFlag() const { return devicePropertyFlag_; }
  u32 isStreamSettingsInUse() const { return streamSettingsInUse_; }
  u32 isDMAConfigured() const { return dmaConfigured_; }
  tWaitForNextSampleClockExpert* getWaitForNextSampleClockExpert() const { return waitForNextSampleClockExpert_; }
  iAOCalibrationDataRetriever* getCalibrationDataRetriever() const { return calibrationDataRetriever_; }
  const nQVLMSDR100::tDMAConfigParamBlock& getDMAParameters() const { return dmaParameters_; }
  u32 getTransferMechanism() const { return transferMechanism_; }
  u32 getTransferCondition() const { return transferCondition_; }
  u32 getMemoryMapping() const { return memoryMapping_; }
  u32 isRegenerationAllowed() const { return regenerationAllowed_; }
  u32 isOnboardMemoryOnly() const { return onboardMemoryOnly_; }
  u32 isGroundReferenceAllowed() const { return groundReferenceAllowed_; }
  u32 isNonBuffered() const { return nonBuffered_; }
  u32 isSampleClockWithoutBuffer() const { return sampleClockWithoutBuffer_; }
  // The hardware channel of a physical channel name (without regard to case); false when unknown.
  bool findChannelIndex(const char16_t* name, u32& index) const;
  u32 getChannelIndexCount() const { return static_cast<u32>(channelIndexByName_.size()); }
  const nQVPAL100::tVector<tAOChannelExpert*>& getChannelExperts() const { return channelExperts_; }
  tSettingsManager<nQVTNR100::tAOFIFOSettings>& fifoSettings() { return fifoSettings_; }
  tSettingsManager<nQVTNR100::tAODACWriterSettings>& dacWriterSettings() { return dacWriterSettings_; }
  tSettingsManager<nQVTNR100::tAOGroundRefSettings>& groundRefSettings() { return groundRefSettings_; }
  tSettingsManager<nQVLMSRL100::tBufferOutputStreamUserModeSettings>& userModeStreamSettings() {
    return userModeStreamSettings_;
  }
  tSettingsManager<nQVLMSRL100::tBufferOutputStreamKernelModeSettings>& kernelModeStreamSettings() {
    return kernelModeStreamSettings_;
  }
  // The first-channel copies that verification and commit write.
  void setTransferMechanism(u32 mechanism) { transferMechanism_ = mechanism; }
  void setMemoryMapping(u32 memoryMapping) { memoryMapping_ = memoryMapping; }
  // Takes over a channel expert built for this device (owned from here on); -50352 when the list
  // cannot grow, and the channel is deleted.
  void adoptChannelExpert(tAOChannelExpert* channel, nQVMDBG100::tStatus2& status);

 private:
  struct tNameLess {
    bool operator()(const char16_t* a, const char16_t* b) const;
  };
  using tChannelIndexMap =
      std::map<const char16_t*, u32, tNameLess, nQVPAL100::tAllocator<std::pair<const char16_t* const, u32>>>;

  // Steps 5 to 21 of initialize, on a status without error at entry.
  void createParts(nQVMRU220::iPrimitiveSettingsManager& manager, nQVMDBG100::tStatus2& status);
  void initializeSettingsRecords(nQVMRU220::iPrimitiveSettingsManager* manager, nQVMDBG100::tStatus2& status);
  void fillChannelIndexMap(nQVMDBG100::tStatus2& status);
  // The four steps of commit between the ground reference and the data path.
  void commitGroundReference(nQVMDBG100::tStatus2& status);
  void adjustBufferSize(nQVMDBG100::tStatus2& status);
  void commitDataPath(const nQVMRL100::tEnvironmentID& kernelMode, const nQVMRL100::tEnvironmentID& userMode,
                      nQVMDBG100::tStatus2& status);
  void commitOnboardBufferSize(nQVMDBG100::tStatus2& status);
  // Steps 7 and 8 of the buffered path.
  void configureOutputStream(u32 n, u32 threshold, const nQVMRL100::tEnvironmentID& userMode, u32& streamID,
                             u32& field10, nQVMDBG100::tStatus2& status);
  void configureDMATransfer(u32 n, u32 condition, u32& streamID, u32& field10, nQVMDBG100::tStatus2& status);
  void checkTransferBlocks(u32 n, i32 lineUpdates, i32 lineBuffer, nQVMDBG100::tStatus2& status);
  void createChannelRetriever(nQVMDBG100::tStatus2& status);
  // A timing attribute by ID as T; -89000 when the timing expert has none of that class.
  template <class T>
  nQVMEL200::tAttribute<T>* timingAttribute(u32 id, nQVMDBG100::tStatus2& status) const;

  tChannelIndexMap channelIndexByName_;
  nQVORB100::tObject* primitiveSettingsManager_ = nullptr;
  nQVMEL200::iDeviceExpert* accessoryDeviceExpert_ = nullptr;
  nQVPAL100::tVector<nQVMEL200::iDeviceExpert*> observers_;
  nQVMRU220::iTerminalUtilities* terminalUtilities_ = nullptr;
  tAOTimingExpert* timingExpert_ = nullptr;
  nQVLMSDX100::iOutputDMADataTransferExpert* dmaExpert_ = nullptr;
  nQVPAL100::tVector<tAOChannelExpert*> channelExperts_;
  tWaitForNextSampleClockExpert* waitForNextSampleClockExpert_ = nullptr;
  nPRD::tPrdRef<nPRD::IprdObject> deviceStorage_;
  const nQVTNR100::tBoardDescriptor* boardDescriptor_ = nullptr;
  nQVLMSDR100::tDMAConfigParamBlock dmaParameters_;
  nQVMSEL200::tTerminal terminal_;
  nQVMSEL200::iStreamFlavor* outputStreamFlavor_ = nullptr;
  nQVMSEL200::iStreamFlavor* bufferOutputStreamFlavor_ = nullptr;
  nQVORB100::tGUID deviceGUID_{};
  tGroundDACReferenceCommittalStrategy groundReferenceStrategy_;
  nQVMEL200::tAttribute<u64> attr6253_{6253};
  nQVMEL200::tAttribute<u64> attr8971_{8971};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tRegenerationMode> attr5203_{5203};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tWaitMode> attr8881_{8881};
  nQVMEL200::tAttribute<f64> attr8882_{8882};
  u32 onboardMemoryOnly_ = 0;
  u32 groundReferenceAllowed_ = 0;
  u32 regenerationAllowed_ = 1;
  u32 memoryMapping_ = 0;
  u32 memoryMappingUserSet_ = 0;
  u32 transferMechanism_ = 0;
  u32 transferCondition_ = 0;
  u32 transferConditionUserSet_ = 0;
  u32 transferMechanismUserSet_ = 0;
  u32 nonBuffered_ = 0;
  u32 sampleClockWithoutBuffer_ = 0;
  tSettingsManager<nQVTNR100::tAOFIFOSettings> fifoSettings_;
  tSettingsManager<nQVTNR100::tAODACWriterSettings> dacWriterSettings_;
  tSettingsManager<nQVTNR100::tAOGroundRefSettings> groundRefSettings_;
  tSettingsManager<nQVLMSRL100::tBufferOutputStreamUserModeSettings> userModeStreamSettings_;
  tSettingsManager<nQVLMSRL100::tBufferOutputStreamKernelModeSettings> kernelModeStreamSettings_;
  u32 streamSettingsInUse_ = 0;
  u32 dmaConfigured_ = 0;
  iAOCalibrationDataRetriever* calibrationDataRetriever_ = nullptr;
  u32 bytesPerSample_ = 0;
  u32 fifoSize_ = 0;
  u32 fifoBytes_ = 0;
  u32 devicePropertyFlag_ = 0;
};
}  // namespace nQVTNX100
