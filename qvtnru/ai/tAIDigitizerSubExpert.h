#pragma once
// The AI device expert's converter path in one task: it owns the task's AI channel experts in scan
// order, the accessory-scanning master and the scanning front-end and ADC settings records, builds
// the scan list at every commit and keeps the running front end in step with running range and
// channel changes.
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/pal/tVector.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/ai/iAICalibrationDataRetriever.h"
#include "qvtnru/ai/iCommittedAttributeChangeHandler.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAIADCSettings.h"
#include "qvtnru/runtime/tAIScanningFrontEndSettings.h"
#include "qvtnru/support/f64k.h"

namespace nQVSCI100 {
class tSynchronousScanningMaster;
}  // namespace nQVSCI100

namespace nQVMEL200 {
class iChannelExpertScaler;
}  // namespace nQVMEL200

namespace nQVTNX100 {
class tAIChannelExpert;

// The settings a task's channels must agree on, owned by the device expert's commit pass: the
// any-channel flags and the common values of channel attributes 6177, 6284, 6283 and 8972, and the
// common value of 6146. The scan list clears the flags of 6177, 6284 and 6283 and the 6146 value at
// its start; the caller presets the others.
struct tAISharedSettingsBlock {
  u32 anySet6177 = 0;
  u32 reference6177 = 0;
  u32 anyUserSet6284 = 0;
  u32 reference6284 = 0;
  u32 anySet6283 = 0;
  u32 reference6283 = 0;
  u32 anySet8972 = 0;
  u32 reference8972 = 0;
  u32 reference6146 = 0;
};

// The channel an analog trigger takes its signal from, as the scan list found it; owned by the
// device expert's commit pass and read by the timing verification.
struct tAnalogTriggerSourceRecord {
  nQVTNR100::f64kRange validRange;
  nQVMEL200::iChannelExpertScaler* parentScaler = nullptr;
  tAIChannelExpert* channelExpert = nullptr;
  u32 thirdCode = 0;
  u32 coupling = 10050;
  const nQVTNR100::tExactInterval* interval = nullptr;
};

// Accessory scanning modes of a scan.
inline constexpr u32 kAccessoryScanningNone = 0;
inline constexpr u32 kAccessoryScanningProtocols = 1;
inline constexpr u32 kAccessoryScanningTrackHold = 3;

// What the accessories of a task need of its scan.
struct tAccessoryTiming {
  u32 mode = kAccessoryScanningNone;
  f64 minimumInterval = 0.0;  // seconds
  f64 trackHoldTimeA = 0.0;
  f64 trackHoldTimeB = 0.0;
};

// The results of one scan-list pass, for the timing verification and the transfer decisions.
struct tScanListResult {
  u32 channelCount = 0;
  tAccessoryTiming accessory;
  u32 channelsPerEntry = 0;
};

class tAIDigitizerSubExpert : public iCommittedAttributeChangeHandler {
 public:
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
  using tChannelList = nQVPAL100::tVector<tAIChannelExpert*>;

  // Reads the device GUID and the device flag (0x58C00025) from the storage, builds the scanning
  // master and registers both records with `manager`. The storage reference is released at the end.
  tAIDigitizerSubExpert(nQVMRU220::iPrimitiveSettingsManager* manager, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                        const nQVTNR100::tBoardDescriptor* board, const tWideString* deviceIdentifier,
                        nQVMDBG100::tStatus2& status);
  ~tAIDigitizerSubExpert() override;
  tAIDigitizerSubExpert(const tAIDigitizerSubExpert&) = delete;
  tAIDigitizerSubExpert& operator=(const tAIDigitizerSubExpert&) = delete;

  // iCommittedAttributeChangeHandler: the running front end's entry of the channel takes the new
  // interval (control 4103) or the new codes (control 4104).
  void rangeChanged(const tWideString& channelName, const nQVTNR100::tExactInterval* newInterval,
                    nQVMDBG100::tStatus2& status) override;
  void inputCodesChanged(const tWideString& channelName, u32 firstCode, u32 secondCode,
                         nQVMDBG100::tStatus2& status) override;
  // The channel's input scaling again, for the scans converted after the change.
  void channelChanged(const tWideString& channelName, nQVMDBG100::tStatus2& status) override;
  // The attribute of the first channel named `channelName`; null when no channel has the name.
  virtual nQVMEL200::iAttribute* getChannelAttribute(u32 id, const tWideString& channelName,
                                                     nQVMDBG100::tStatus2& status);

  // A new AI channel expert at the end of the list, with the task's first channel as its template;
  // `next` (the accessory's channel expert, or null) learns it as its parent. Null on an error.
  tAIChannelExpert* createChannelExpert(const tWideString& channelName,
                                        const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                                        iAICalibrationDataRetriever* retriever, nQVMEL200::iChannelExpert* next,
                                        nQVMDBG100::tStatus2& status);
  // Destroys the first channel named `channelName`; false when there is none.
  bool removeChannelExpert(const tWideString& channelName);

  // Orders the channels by their accessories' protocol chains and hands the protocols to the master.
  void prepareScanningProtocols(nQVMDBG100::tStatus2& status);

  // The scan list of one commit pass: the front-end record's entries and minimum conversion period,
  // then both records published. `triggerSource` becomes null when no trigger names a channel.
  void buildScanList(tAISharedSettingsBlock& shared, nQVMEL200::tAttribute<tWideString>* startSource,
                     nQVMEL200::tAttribute<tWideString>* referenceSource,
                     nQVMEL200::tAttribute<tWideString>* pauseSource, tAnalogTriggerSourceRecord*& triggerSource,
                     tScanListResult& result, nQVMDBG100::tStatus2& status);
  tAccessoryTiming computeAccessoryTiming(u32 channelCount, nQVMDBG100::tStatus2& status);
  void checkTriggerSourceChannels(nQVMEL200::tAttribute<tWideString>* startSource,
                                  nQVMEL200::tAttribute<tWideString>* referenceSource,
                                  nQVMEL200::tAttribute<tWideString>* pauseSource, u32 channelCount,
                                  nQVMDBG100::tStatus2& status);
  void collectAllowedTriggerSources(nQVPAL100::tVector<tWideString>& sources, nQVMDBG100::tStatus2& status);
  u32 computeChannelsPerEntry(nQVMDBG100::tStatus2& status);
  void checkRepeatedChannelCoupling(u32 position, const tWideString& physicalChannelName,
                                    nQVMDBG100::tStatus2& status);

  // Bytes of one raw scan; sets each converting channel's sample width.
  u32 getScanSize(u32 buffered, u32 transferMechanism, nQVMDBG100::tStatus2& status);
  // Channel k gets firstSampleTime + k x spacing; `firstSampleTime` ends after the last channel.
  void assignSampleTimes(nQVTNR100::f64k& firstSampleTime, const nQVTNR100::f64k& spacing,
                         nQVMDBG100::tStatus2& status);
  // Position of the first channel named `channelName`; -200486 and the channel count when none is.
  u32 findChannelIndex(const tWideString& channelName, nQVMDBG100::tStatus2& status);

  // The channels in scan order (the device expert reads and changes the list in place).
  tChannelList& getChannelList() { return channels_; }
  const tChannelList& getChannelList() const { return channels_; }
  u32 getChannelCount() const { return static_cast<u32>(channels_.size()); }
  nQVSCI100::tSynchronousScanningMaster* getScanningMaster() const { return master_; }
  tSettingsManager<nQVTNR100::tAIScanningFrontEndSettings>& getFrontEndSettingsManager() { return frontEnd_; }
  tSettingsManager<nQVTNR100::tAIADCSettings>& getADCSettingsManager() { return adc_; }
  u32 getDeviceFlag() const { return deviceFlag_; }
  u32 getFrontEndKind() const { return frontEndKind_; }
  // Channels per entry of the last scan-list pass (1 before the first).
  u32 getChannelsPerEntry() const { return channelsPerEntry_; }

 private:
  // The front end's entry of a channel for a running change (its position / channels per entry),
  // whose index goes first into the control block; null on an error, -50003 when the record has no
  // such entry.
  nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry* beginRunningChange(
      const tWideString& channelName, nQVMRL100::tDelegatingControlParameterBlock& block, nQVMDBG100::tStatus2& status);
  // Sends the control to the running front end; true when its entry may take the change.
  bool sendRunningChange(u32 code, nQVMRL100::tFixedSizeControlParameterBlock& input, nQVMDBG100::tStatus2& status);
  void orderChannelsByProtocolChain(nQVMDBG100::tStatus2& status);
  void handProtocolsToMaster(nQVMDBG100::tStatus2& status);
  void sortByPhysicalChannelName();
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEndDescriptor() const;

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  const nQVTNR100::tBoardAIConverter* subsystem_ = nullptr;
  u32 frontEndKind_ = 0;
  u32 deviceFlag_ = 0;
  tChannelList channels_;
  nQVSCI100::tSynchronousScanningMaster* master_ = nullptr;
  tSettingsManager<nQVTNR100::tAIScanningFrontEndSettings> frontEnd_;
  tSettingsManager<nQVTNR100::tAIADCSettings> adc_;
  nQVMRU220::iPrimitiveSettingsManager* manager_ = nullptr;
  const tWideString* deviceIdentifier_ = nullptr;
  u32 channelsPerEntry_ = 1;
};
}  // namespace nQVTNX100
