#pragma once
// The AI device expert of one device in one task: the root of the task's AI experts for the device.
// It owns the digitizer (with the channel experts), the timing expert, the calibration-data
// retriever, the DMA input expert, the terminal utilities, the settings managers of eleven runtime
// primitives and seven device attributes, and decides at commit how samples travel from the FIFO to
// the task: on demand through the immediate taps, or buffered through interrupts or DMA.
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/orb/tGUID.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/routing/iTerminalUtilities.h"
#include "framework/scanning/tAccessoryControlOperationSequence.h"
#include "framework/streams/iInputDMADataTransferExpert.h"
#include "framework/streams/iStreamFlavor.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "qvtnru/ai/iAICalibrationDataRetriever.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAIDMATapSettings.h"
#include "qvtnru/runtime/tAIDeviceFIFOSettings.h"
#include "qvtnru/runtime/tAIImmediateTapSettings.h"
#include "qvtnru/runtime/tAIInterruptTapSettings.h"
#include "qvtnru/runtime/tAISubsystemSettings.h"
#include "qvtnru/runtime/tAIWFNSCSettings.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
class tAIDigitizerSubExpert;
class tAITimingExpert;
class tWaitForNextSampleClockExpert;

// The library's interface of an expert that knows its board record.
class iCapsProvider : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::iCapsProvider)
  ~iCapsProvider() override = default;
  virtual const nQVTNR100::tBoardDescriptor* getBoardDescriptor() = 0;
};

// What one commit's transfer decision takes and gives back (in/out fields are marked).
struct tDataTransferFigures {
  u32 channelCount = 0;
  u32 mechanismSet = 0;
  u32 channelMechanism = 0;
  u32 value6284SetByUser = 0;
  u32 value6284 = 0;  // in/out
  u32 conditionSet = 0;
  u32 condition = 0;  // in/out
  u32 threshold = 0;  // in/out
  u32 timingType = 0;
  nQVTNR100::f64k rate;  // in/out
  f64 maxScanRate = 0.0;
  u32 continuous = 0;
  u32 singlePoint = 0;
  u64 pretriggerSamples = 0;
  u64 samplesPerChannel = 0;
  u32 bufferReadKind = 0;
  u32 value8784 = 0xFFFFFFFF;
  u32 code8783 = 0;
  u32 timingFlag = 0;  // out
  u64 value8980 = 0;
};

// A time in seconds as signed 64.64 fixed point, truncated toward zero; infinity and NaN give the
// largest value of their sign.
nQVTNR100::tTime64x64 doubleToFixed64x64(f64 seconds);

class tAIDeviceExpert : public virtual nQVORB100::tObject,
                        public virtual nQVMEL200::iDeviceExpertAccessor,
                        public virtual nQVMEL200::iDeviceExpert,
                        public virtual nQVMSEL200::iTerminalProviderExpert,
                        public virtual nQVMEL200::iControlProviderExpert,
                        public virtual iCapsProvider {
 public:
  QV_CLASS(nQVTNX100::tAIDeviceExpert)
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
  static constexpr u32 kAttributeCount = 7;
  static constexpr u32 kNoValue = 0xFFFFFFFF;

  tAIDeviceExpert();
  ~tAIDeviceExpert() override;
  tAIDeviceExpert(const tAIDeviceExpert&) = delete;
  tAIDeviceExpert& operator=(const tAIDeviceExpert&) = delete;

  // iDeviceExpertAccessor
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // Always null.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The attribute map's; null for an ID the expert does not hold.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  // iDeviceExpert. A step that fails stops initialize with the members made so far kept (the
  // destructor frees them); the storage reference passed in is released on every path.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, nQVMDBG100::tStatus2& status) override;
  void addObserver(nQVMEL200::iDeviceExpert* observer, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iChannelExpert* createChannelExpert(const tWideString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  void removeChannelExpert(const tWideString& name, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  void prepare(nQVMDBG100::tStatus2& status) override;
  void notifyObservers(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;

  // iTerminalProviderExpert
  void getTerminals(nQVMSEL200::tTerminalCollector& collector, u32& provided, nQVMDBG100::tStatus2& status) override;

  // iControlProviderExpert
  void addCommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                  nQVMDBG100::tStatus2& status) override;
  void addStartControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                 nQVMDBG100::tStatus2& status) override;
  void addStopControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                    nQVMDBG100::tStatus2& status) override;

  // iCapsProvider: the board initialize found (null before).
  const nQVTNR100::tBoardDescriptor* getBoardDescriptor() override { return board_; }

 protected:
  enum eTap : u32 { kKernelTap, kKernelDMATap, kUserTap, kUserDMATap, kTapCount };
  // The kernel and user taps of one kind of on-demand read: the FIFO, then the DMA ring.
  struct tTapPair {
    eTap kernel, user;
  };
  static constexpr tTapPair kTapPairs[2] = {{kKernelTap, kUserTap}, {kKernelDMATap, kUserDMATap}};

 private:
  friend struct tAIDeviceExpertSeam;  // the tests' access to the transfer decisions

  // initialize, steps 5 to 11 and 14 to 20.
  void createTerminalUtilities(nQVMDBG100::tStatus2& status);
  void findBoard(nQVMDBG100::tStatus2& status);
  void openHardwareConfiguration(nQVMDBG100::tStatus2& status);
  void readDeviceGUID(nQVMDBG100::tStatus2& status);
  void createRetriever(nQVMDBG100::tStatus2& status);
  void createTimingExpert(nQVMDBG100::tStatus2& status);
  void initializeSettingsManagers(nQVMDBG100::tStatus2& status);
  void applyCapabilities(nQVMDBG100::tStatus2& status);
  void createStreamFlavors(nQVMDBG100::tStatus2& status);

  // The transfer decisions of one commit.
  u32 defaultTransferMechanism(u32 hardwareTimed, u32 singlePoint, nQVMDBG100::tStatus2& status);
  void configureDataTransfer(tDataTransferFigures& figures, nQVMDBG100::tStatus2& status);
  void updateTerminal(const nQVMRL100::tEnvironmentID& environment, u32 rawDataWidth, u32 primitiveID,
                      const nQVMSEL200::iStreamFlavor* flavor, nQVMDBG100::tStatus2& status);
  void withdrawImmediateTaps(nQVMDBG100::tStatus2& status);
  // The control operation `code` of the pair's tap that reads go through, when one is published.
  void addReadingTapOperation(const tTapPair& pair, u32 code, nQVMEL200::tControlOperationCollector& collector,
                              nQVMDBG100::tStatus2& status);
  void withdrawBufferStreams(nQVMDBG100::tStatus2& status);
  // The DMA-tap record, when published, and the DMA expert's transfer with it.
  void withdrawDMATap(nQVMDBG100::tStatus2& status);
  void configureOnDemandTaps(u32 value6284, u32 isDMA, u32 scanBytes, u32 timingType, u32 hardwareTimed,
                             u32 singlePoint, const nQVTNR100::f64k& rate, u32& primitiveID, u32 value8784,
                             u32 code8783, u32& timingFlag, nQVMDBG100::tStatus2& status);
  // The single-point part of the on-demand configuration (its step 6).
  void configureSinglePoint(nQVTNR100::tAIImmediateTapSettings& primary, nQVMDBG100::tStatus2& status);
  void configureInterruptStream(u32 channelCount, u32 scanBytes, u32 conditionSet, u32& condition,
                                const nQVTNR100::f64k& rate, u32 continuous, u64 pretriggerSamples,
                                u64 samplesPerChannel, u32 bufferReadKind, u64 value8980, u32& primitiveID,
                                nQVMDBG100::tStatus2& status);
  void configureDMAStream(u32 channelCount, u32 scanBytes, u32& condition, u32& threshold,
                          const nQVTNR100::f64k& rate, u32 continuous, u64 pretriggerSamples, u64 samplesPerChannel,
                          u32 bufferReadKind, u64 value8980, u32& primitiveID, nQVMDBG100::tStatus2& status);
  void configureReadBehavior(u32 mode, u32 hardwareTimed, u32 mechanism, u32 singlePoint, u32 timingType,
                             nQVMDBG100::tStatus2& status);
  void applyReadBehavior(u32 mechanism, u32 behavior, u32 sleepMs, nQVMDBG100::tStatus2& status);
  // The buffer size 6252 refreshed; -50175 when `narrow` and it exceeds 32 bits.
  u64 refreshedBufferSize(nQVMDBG100::tStatus2& status);
  u32 narrowedBufferSize(nQVMDBG100::tStatus2& status);
  // The timing expert's attribute `id` of the class T; -89000 when it has none of that class.
  template <class T>
  T* timingAttribute(u32 id, nQVMDBG100::tStatus2& status);
  u32 isHardwareTimed(u32 timingType) const;
  u32 sampleWidth() const;
  u32 halfFIFO() const;

  template <class T>
  using tManager = tSettingsManager<T>;
  using tTapManager = tManager<nQVTNR100::tAIImmediateTapSettings>;

  nQVORB100::tGUID device_{};
  nQVORB100::tObject* owner_ = nullptr;
  nQVMEL200::iDeviceExpert* accessory_ = nullptr;
  nQVPAL100::tVector<nQVMEL200::iDeviceExpert*> observers_;
  bool observersFailed_ = false;
  nPRD::tPrdRef<nPRD::IprdObject> storage_;
  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  nQVMHWCF100::tMHWConfiguration* hardwareConfiguration_ = nullptr;
  tWideString deviceIdentifier_;
  nQVSCI100::tAccessoryControlOperationSequence* sequence_ = nullptr;  // made on its first request
  tAIDigitizerSubExpert* digitizer_ = nullptr;
  tAITimingExpert* timingExpert_ = nullptr;
  nQVLMSDX100::iInputDMADataTransferExpert* dmaExpert_ = nullptr;
  tWaitForNextSampleClockExpert* waitExpert_ = nullptr;
  nQVMSEL200::tTerminal terminal_;
  u32 terminalChanged_ = 1;
  nQVMSEL200::iStreamFlavor* inputFlavor_ = nullptr;
  nQVMSEL200::iBufferInputStreamFlavor* bufferFlavor_ = nullptr;
  iAICalibrationDataRetriever* retriever_ = nullptr;

  tManager<nQVTNR100::tAISubsystemSettings> subsystem_;
  tManager<nQVTNR100::tAIDeviceFIFOSettings> fifo_;
  tTapManager taps_[kTapCount];  // kernel tap, kernel DMA tap, then user tap, user DMA tap
  tManager<nQVTNR100::tAIWFNSCSettings> wait_;
  tManager<nQVTNR100::tAIInterruptTapSettings> interruptTap_;
  tManager<nQVTNR100::tAIDMATapSettings> dmaTap_;
  tManager<nQVLMSRL100::tBufferInputStreamUserModeSettings> userStream_;
  tManager<nQVLMSRL100::tBufferInputStreamKernelModeSettings> kernelStream_;

  tMFXAttributeMap attributeMap_;
  nQVMEL200::tAttribute<u64> attr6252_{6252};
  nQVMEL200::tAttribute<u64> attr8970_{8970};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tOverwriteMode> attr4625_{4625};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tWaitMode> attr8754_{8754};
  nQVMEL200::tAttribute<f64> attr8880_{8880};
  nQVMEL200::tAttribute<u32> attr8903_{8903};
  nQVMEL200::tAttribute<u32> attr8985_{8985};

  nQVMRU220::iTerminalUtilities* terminalUtilities_ = nullptr;
  u32 remembered8784_ = kNoValue;
  u32 fifoBytes_ = 0;
  u32 waitFlag_ = 0;
  u32 deviceFlag_ = 0;
};

// The class the catalogue names; it differs from its base only in its class.
class tTNAIDeviceExpert : public tAIDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tTNAIDeviceExpert)
};
}  // namespace nQVTNX100
