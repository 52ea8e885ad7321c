#pragma once
// The AO channel expert: the first link of one analog-output channel's chain of experts. It owns
// the channel's attributes with the board's capability defaults, the channel's output expressions
// and terminal, and the two settings records (DAC and memory-mapped writer) that the device's
// commit publishes.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/routing/iTerminalUtilities.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/iStreamFlavor.h"
#include "framework/streams/tOutputScaleExpressions.h"
#include "framework/streams/tTerminal.h"
#include "qvtnru/ao/iAOCalibrationDataRetriever.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAODACSettings.h"
#include "qvtnru/runtime/tAOMemoryMappedSettings.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
class tAOChannelExpert : public tScalingChannelExpert,
                         public virtual nQVMEL200::iAttributeProvider,
                         public virtual nQVMSEL200::iOutputProviderExpert {
 public:
  QV_CLASS(nQVTNX100::tAOChannelExpert)
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
  static constexpr u32 kAttributeCount = 26;
  static constexpr u32 kExportedCount = 24;

  // Members only, scalar members zero (the broker's create).
  tAOChannelExpert();
  // The channel of a task as the device expert builds it. `owner` (the task's primitive-settings
  // manager) owns every attribute and numbers the two records; `firstChannel` (null for the first)
  // gives its current 308, 6204, 6287 and 6192. A failing step leaves the expert half-built with
  // the error in the status; destroy it then.
  tAOChannelExpert(nQVORB100::tObject* owner, const nQVTNR100::tBoardDescriptor* board,
                   const nQVORB100::tGUID& deviceGUID, nQVMEL200::iChannelExpert* next, tAOChannelExpert* firstChannel,
                   const tWideString& name, u32 dacIndex, iAOCalibrationDataRetriever* retriever,
                   nQVMRU220::iTerminalUtilities* terminalUtilities, u32 devicePropertyFlag,
                   nQVMDBG100::tStatus2& status);
  ~tAOChannelExpert() override;

  // Null: the channel has no attributes looked up with an argument.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The own attribute, else the next expert's answer (null without one). 8787, 8788 and 8789 only
  // while the capability initializer runs or on a board with more than one internal offset.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  // 24 user-desired values (6449 and 6188 are not exported); the next expert is not asked.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The object itself for the output-provider and scaler interfaces; null for any other.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // That lookup for any analog-output channel expert, given as its root object.
  static nQVORB100::tObject* outputChannelInterface(nQVORB100::tObject& expert, const nQVORB100::tClass& c,
                                                    nQVMDBG100::tStatus2& status);

  // The DAC conversion belongs to verification; until it runs the stage passes values unchanged.
  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;

  // count := 1; the head of the channel's output expressions.
  nQVMSEL200::iOutputExpression* getOutputExpression(u32& count) override;

  const nQVTNR100::tBoardDescriptor* getBoardDescriptor() const { return boardDescriptor_; }
  const nQVORB100::tGUID& getDeviceGUID() const { return deviceGUID_; }
  nQVMRU220::iTerminalUtilities* getTerminalUtilities() const { return terminalUtilities_; }
  iAOCalibrationDataRetriever* getCalibrationDataRetriever() const { return calibrationDataRetriever_; }
  u32 getDACIndex() const { return dacIndex_; }
  u32 getDevicePropertyFlag() const { return devicePropertyFlag_; }
  u32 areCapabilitiesInitialized() const { return capabilitiesInitialized_; }
  u32 getBipolarRange() const { return bipolarRange_; }
  u32 getReferenceSourceCode() const { return referenceSourceCode_; }
  u32 getOffsetSourceCode() const { return offsetSourceCode_; }
  u32 getExternalReference() const { return externalReference_; }
  u32 getExternalOffset() const { return externalOffset_; }
  const nQVTNR100::f64kRange& getOutputLimitRange() const { return outputLimitRange_; }
  const nQVTNR100::f64kRange& getDACOutputRange() const { return dacOutputRange_; }
  nQVMSEL200::tTerminal& terminal() { return terminal_; }
  const nQVMSEL200::iStreamFlavor* getOutputStreamFlavor() const { return outputStreamFlavor_; }
  tSettingsManager<nQVTNR100::tAODACSettings>& dacSettings() { return dacSettings_; }
  tSettingsManager<nQVTNR100::tAOMemoryMappedSettings>& memoryMappedSettings() { return memoryMappedSettings_; }

  // The attribute members by declaration order, for the device expert and verification.
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataTransferActiveTransferMode>& transferMechanismAttribute() {
    return attr308_;
  }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tOutputDataTransferCondition>& transferConditionAttribute() {
    return attr6204_;
  }
  nQVMEL200::tAttribute<u32>& memoryMappingAttribute() { return attr6287_; }
  nQVMEL200::tAttribute<u32>& groundReferenceAllowedAttribute() { return attr6192_; }

 private:
  // The members in declaration order.
  void collectAttributes(nQVMEL200::tAttributeBase** out);
  void runCapabilityInitializer(nQVMDBG100::tStatus2& status);
  void takeOverFirstChannel(tAOChannelExpert& first, nQVMDBG100::tStatus2& status);

  const nQVTNR100::tBoardDescriptor* boardDescriptor_ = nullptr;
  nQVORB100::tGUID deviceGUID_{};
  nQVMRU220::iTerminalUtilities* terminalUtilities_ = nullptr;

  nQVMEL200::tAttribute<u32> attr6202_{6202};
  nQVMEL200::tAttribute<u32> attr307_{307};
  nQVMEL200::tAttribute<f64> attr6190_{6190};
  nQVMEL200::tAttribute<f64> attr6189_{6189};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tTerminalConfiguration> attr6286_{6286};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tChannelType> attr6271_{6271};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tUsageTypeAO> attr4360_{4360};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tVoltageUnits> attr4484_{4484};
  nQVMEL200::tAttribute<f64> attr4486_{4486};
  nQVMEL200::tAttribute<f64> attr4487_{4487};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tCurrentUnits> attr4361_{4361};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataTransferActiveTransferMode> attr308_{308};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tOutputDataTransferCondition> attr6204_{6204};
  nQVMEL200::tAttribute<u32> attr6287_{6287};
  nQVMEL200::tAttribute<u32> attr6192_{6192};
  nQVMEL200::tAttribute<u32> attr304_{304};
  nQVMEL200::tAttribute<tWideString> attr8786_{8786};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSourceSelection> attr306_{306};
  nQVMEL200::tAttribute<f64> attr6194_{6194};
  nQVMEL200::tAttribute<tWideString> attr8788_{8788};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSourceSelection> attr8787_{8787};
  nQVMEL200::tAttribute<f64> attr8789_{8789};
  nQVMEL200::tAttribute<nQVMEL200::tF64List> attr6449_{6449};
  nQVMEL200::tAttribute<tWideString> attr6438_{6438};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tResolutionType> attr6187_{6187};
  nQVMEL200::tAttribute<f64> attr6188_{6188};

  nQVMSEL200::tOutputLinearScaleExpression dacScaleExpression_;
  nQVMSEL200::tOutputDataSpecification dataSpecification_;
  nQVMSEL200::tOutputLimitVerifyingExpression limitVerifyingExpression_;
  nQVMSEL200::tOutputLinearScaleExpression calibrationScaleExpression_;
  nQVMSEL200::tTerminal terminal_;
  nQVMSEL200::iStreamFlavor* outputStreamFlavor_ = nullptr;
  nQVTNR100::f64kRange outputLimitRange_{};
  nQVTNR100::f64kRange dacOutputRange_{};
  u32 bipolarRange_ = 0;
  u32 externalReference_ = 0;
  u32 referenceSourceCode_ = 0;
  u32 offsetSourceCode_ = 0;
  u32 externalOffset_ = 0;
  [[maybe_unused]] u32 rangePinned_ = 0;
  u32 dacIndex_ = 0;
  iAOCalibrationDataRetriever* calibrationDataRetriever_ = nullptr;
  u32 capabilitiesInitialized_ = 0;
  nQVPAL100::tVector<f64> calibrationCoefficients_;
  nQVMSEL200::tOutputPolynomialScaleExpression polynomialScaleExpression_;
  tSettingsManager<nQVTNR100::tAODACSettings> dacSettings_;
  tSettingsManager<nQVTNR100::tAOMemoryMappedSettings> memoryMappedSettings_;
  u32 devicePropertyFlag_ = 0;
};
}  // namespace nQVTNX100
