#pragma once
// The AI channel expert: the first link of an AI channel's chain of experts. It owns the channel's
// own attributes and its sub-experts (terminal, coupling, resistance, bridge, filter, excitation,
// interval and, on first need, wiring), gives the attributes the board's capability defaults,
// routes each attribute ID to the holder the board supports, converts between raw ADC codes and
// volts and hands the input stream the expression of its channel's data.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/scanning/tSynchronousScanningProtocol.h"
#include "framework/scanning/tTrackHoldProtocol.h"
#include "framework/streams/iInputProviderExpert.h"
#include "framework/streams/tInputScaleExpressions.h"
#include "qvtnru/ai/iAICalibrationDataRetriever.h"
#include "qvtnru/ai/tAIBridgeSubExpert.h"
#include "qvtnru/ai/tAIChannelScanDescription.h"
#include "qvtnru/ai/tAICouplingSubExpert.h"
#include "qvtnru/ai/tAIExcitationSubExpert.h"
#include "qvtnru/ai/tAIFilterSubExpert.h"
#include "qvtnru/ai/tAIIntervalSubExpert.h"
#include "qvtnru/ai/tAIResistanceSubExpert.h"
#include "qvtnru/ai/tAITerminalSubExpert.h"
#include "qvtnru/ai/tAIWiringSubExpert.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tScalingChannelExpert.h"

namespace nQVTNX100 {
class tAIChannelExpert : public tScalingChannelExpert, public virtual nQVMSEL200::iInputProviderExpert {
 public:
  QV_CLASS(nQVTNX100::tAIChannelExpert)
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
  static constexpr u32 kOwnAttributeCount = 23;

  // Members only: a map without hash, sub-experts not initialized (the broker's create).
  tAIChannelExpert();
  // The channel of a task as the digitizer builds it. `owner` becomes the owner of every attribute;
  // `changeHandler` (the digitizer) hears of running changes; `templateExpert` is the task's first
  // channel (null for the first), whose transfer settings (6177, 6284, 6283) this one starts with.
  // A failing step leaves the expert half-built with the error in the status; destroy it then.
  tAIChannelExpert(nQVMEL200::iAttributeOwner* owner, iCommittedAttributeChangeHandler* changeHandler,
                   nQVMEL200::iChannelExpert* next, tAIChannelExpert* templateExpert, const tWideString& name,
                   const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                   const nQVTNR100::tBoardDescriptor* board, iAICalibrationDataRetriever* retriever, u32 deviceFlag,
                   const tWideString* deviceIdentifier, nQVMDBG100::tStatus2& status);
  ~tAIChannelExpert() override;

  // Forwarded unchanged to the next expert; null without one.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The holder the board supports for `id`, else the next expert's answer (null without one).
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  // The own and sub-experts' user-desired values in the hash's iteration order, then the next
  // expert's.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The input provider, the synchronous-scanning and track-and-hold protocols (created on first
  // request), else the scaler part.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;

  // Raw code to volts and back; the role and out arguments are not used.
  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  // The selected board interval, volts per code, offset, the parent scaler and the valid input range
  // (each output may be null). Sets scaling-changed when anything that affects the scaling changed.
  void getScalingParameters(const nQVTNR100::tExactInterval** interval, f64* gain, f64* offset,
                            nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range,
                            nQVMDBG100::tStatus2& status);
  // Without coercion -200077; with it the value becomes the nearer bound (the minimum when below
  // it, else the maximum); an unset bound needed is -213706 and 0.0.
  void coerceToRange(const nQVTNR100::f64kRange& range, u32 coerce, f64& value, nQVMDBG100::tStatus2& status);

  // Null for a channel without conversion; a change of the scaling is reported once.
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, nQVMDBG100::tStatus2& status) override;
  // Creates the wiring sub-expert on first need and computes its names once.
  void ensureWiringSubExpert(nQVMDBG100::tStatus2& status);

  // The channel's record of the scan list: checks the shared settings against the task's first
  // channel, resolves the channel's codes and interval and marks every attribute verified. The
  // outputs (scaler, range, third code, coupling, interval) may be null.
  void buildScanEntry(tAIChannelScanDescription* entry, const tSharedChannelSettings& shared,
                      nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range, u32* thirdCode,
                      u32* coupling, const nQVTNR100::tExactInterval** interval, nQVMDBG100::tStatus2& status);
  // The first channel taking part records 6177, 6284, 6146, 6283 and 8972; a later one must match
  // (-200106). A channel with 8586 = 0 or one that an accessory scans takes no part.
  void verifySharedChannelSettings(const tSharedChannelSettings& shared, nQVMDBG100::tStatus2& status);
  // -200106 at `line` with the attribute (key 43) and the current value (key 83): as the attribute's
  // enumeration value (form 1) or through addEnumValueItem (form 2).
  void reportSharedValueMismatch(u32 id, i32 value, u32 form, i32 line, nQVMDBG100::tStatus2& status);
  // 5984 as the scan entry's code (10164 -> 2, 10230 -> 0, 10244 -> 1); the "_cjtemp" and
  // "_aignd_vs_aignd" channels allow only 10230.
  u32 getAutoZeroCode(nQVMDBG100::tStatus2& status);
  // Where the channel's raw codes lie in the scan of primitive `primitiveID` (at *offset, which
  // advances by the sample width) and the expression from code to volts; rebuilt only when the
  // scaling changed. Nothing for a channel without conversion.
  void commitInputScaling(u32* primitiveID, u32* offset, nQVMDBG100::tStatus2& status);
  // The same at the channel's place in the scan, after a running change of its interval or
  // physical channel.
  void recommitInputScaling(nQVMDBG100::tStatus2& status);
  // 8552 := the sample time (the track-and-hold protocol's when it is active), as an expert-set value.
  void setSampleTime(nQVTNR100::f64k time, nQVMDBG100::tStatus2& status);
  // 1 when both channels' protocols scan, or they share range, 104, 100, terminal and scan answer.
  u32 hasSameScanSettings(tAIChannelExpert& other, nQVMDBG100::tStatus2& status);

  tAITerminalSubExpert& terminal() { return terminal_; }
  tAIIntervalSubExpert& interval() { return interval_; }
  tMFXAttributeMap& attributeMap() { return attributeMap_; }
  tAICouplingSubExpert& coupling() { return coupling_; }
  u32 isNoConversion() const { return noConversion_; }
  const nQVMSEL200::tInputDataSpecification& dataSpecification() const { return dataSpecification_; }
  const nQVPAL100::tVector<f64>& coefficients() const { return coefficients_; }
  tAIWiringSubExpert* wiring() const { return wiring_; }
  f64 getDivisor() const { return divisor_; }
  u32 isDivisorInUse() const { return divisorInUse_; }
  u32 isScalingChanged() const { return scalingChanged_; }
  u32 getADCResolution() const { return adcResolution_; }
  void setSampleWidth(u32 bytes) { sampleWidth_ = bytes; }
  u32 getSampleWidth() const { return sampleWidth_; }
  u32 getDeviceFlag() const { return deviceFlag_; }
  // The accessory protocols asked for so far (null until then).
  nQVSCI100::tSynchronousScanningProtocol* getScanningProtocol() const { return scanningProtocol_; }
  nQVSCI100::tTrackHoldProtocol* getTrackHoldProtocol() const { return trackHoldProtocol_; }

 private:
  // The own attributes in the order of their registration.
  void collectOwnAttributes(nQVMEL200::iAttribute** out);
  void runCapabilityInitializers(const nQVTNR100::tChannelDescriptor& descriptor, nQVMDBG100::tStatus2& status);
  void copyTemplateTransferSettings(tAIChannelExpert& templateExpert, nQVMDBG100::tStatus2& status);
  bool isMarked(u32 id);
  bool accessoryScans(nQVMDBG100::tStatus2& status);
  void markAllVerified(nQVMDBG100::tStatus2& status);
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd() const;
  // The range test of both conversions, with coercion when it fails.
  void checkRange(const nQVTNR100::f64kRange& range, u32 coerce, f64& value, nQVMDBG100::tStatus2& status);
  // getScalingParameters; `settled` := whether it found everything it checks verified, so that it
  // verified nothing, marked no scaling change and called no retrieval strategy.
  void resolveScalingParameters(const nQVTNR100::tExactInterval** interval, f64* gain, f64* offset,
                                nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range, bool& settled,
                                nQVMDBG100::tStatus2& status);
  // Gain, offset and range of the conversions as getScalingParameters gives them: from the kept
  // ones while the attribute generation stands since a settled call that raised nothing.
  void readScaling(f64& gain, f64& offset, nQVTNR100::f64kRange& range, nQVMDBG100::tStatus2& status);

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  [[maybe_unused]] const tWideString* deviceIdentifier_ = nullptr;
  tAITerminalSubExpert terminal_;
  tAICouplingSubExpert coupling_;
  tAIResistanceSubExpert resistance_;
  tAIBridgeSubExpert bridge_;
  tAIFilterSubExpert filter_;
  tAIExcitationSubExpert excitation_;
  tAIIntervalSubExpert interval_;
  tAIWiringSubExpert* wiring_ = nullptr;
  tMFXAttributeMap attributeMap_;

  nQVMEL200::tAttribute<tWideString> attr6432_{6432};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAutoZeroType> attr5984_{5984};
  nQVMEL200::tAttribute<f64> attr6430_{6430};
  nQVMEL200::tAttribute<tWideString> attr6431_{6431};
  nQVMEL200::tAttribute<tWideString> attr6438_{6438};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tChannelType> attr6271_{6271};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tCJCCapability> attr7506_{7506};
  nQVMEL200::tAttribute<i32> attr6385_{6385};
  nQVMEL200::tAttribute<u32> attr9048_{9048};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataTransferActiveTransferMode> attr6177_{6177};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tInputDataTransferCondition> attr6283_{6283};
  nQVMEL200::tAttribute<u32> attr8972_{8972};
  nQVMEL200::tAttribute<u32> attr104_{104};
  nQVMEL200::tAttribute<u32> attr6284_{6284};
  nQVMEL200::tAttribute<u32> attr6392_{6392};
  nQVMEL200::tAttribute<f64> attr6168_{6168};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAINativeUnits> attr10681_{10681};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataJustification> attr80_{80};
  nQVMEL200::tAttribute<u32> attr8922_{8922};
  nQVMEL200::tAttribute<nQVMEL200::tF64List> attr6448_{6448};
  nQVMEL200::tAttribute<tWideString> attr6436_{6436};
  nQVMEL200::tAttribute<f64> attr8552_{8552};
  nQVMEL200::tAttribute<u32> attr8586_{8586};
  // Outside the attribute map, whose hash has no slot for it: the list a module channel in front
  // passes down and reads back; the channel itself does not use it.
  nQVMEL200::tAttribute<nQVMEL200::tF64List> attr6440_{6440};

  nQVMSEL200::tInputPolynomialScaleExpression polynomial_;
  nQVMSEL200::tInputPieceWisePolynomialScaleExpression pieceWise_;
  nQVMSEL200::tInputLinearScaleExpression linear_;
  nQVMSEL200::iInputExpression* currentExpression_ = nullptr;
  nQVMSEL200::tInputDataSpecification dataSpecification_;
  u32 scalingChanged_ = 1;
  struct tKeptScaling {
    bool kept = false;
    u64 generation = 0;
    f64 gain = 0.0;
    f64 offset = 0.0;
    nQVTNR100::f64kRange range{};
  } keptScaling_;
  u32 running_ = 0;  // within recommitInputScaling
  u32 sampleWidth_ = 0;
  u32 adcResolution_ = 0;
  f64 divisor_ = 1.0;
  u32 divisorInUse_ = 0;
  u32 deviceFlag_ = 0;
  nQVPAL100::tVector<f64> coefficients_;
  u32 noConversion_ = 0;
  iAICalibrationDataRetriever* retriever_ = nullptr;
  nQVSCI100::tSynchronousScanningProtocol* scanningProtocol_ = nullptr;
  nQVSCI100::tTrackHoldProtocol* trackHoldProtocol_ = nullptr;
};
}  // namespace nQVTNX100
