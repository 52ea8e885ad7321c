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

#include <initializer_list>
#include <utility>

namespace nQVTNX100 {
// An external reference or offset source: its name and the DAC select code. Codes 8 to 11 are the
// outputs of DACs 0 to 3.
struct tAOSourceRow {
  const char* name;
  u32 code;
};
inline constexpr tAOSourceRow kAOReferenceSourceTable[] = {{"EXTREF", 2}, {"APFI0", 3}, {"APFI1", 4}, {"ao0", 8},
                                                           {"ao1", 9},    {"ao2", 10},  {"ao3", 11},  {"AOGND", 7}};
inline constexpr tAOSourceRow kAOOffsetSourceTable[] = {{"EXTREF", 2}, {"APFI0", 3}, {"APFI1", 4}, {"ao0", 8},
                                                        {"ao1", 9},    {"ao2", 10},  {"ao3", 11},  {"AOGND", 7}};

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

  // DAC codes to volts and back over the verified DAC range (after a verify); they neither coerce
  // nor raise range errors, and ignore the role, the coerce flag and `out`.
  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;

  // Resolution, memory mapping, then (only after a change) the sources, the range step and the
  // check of 6287 against 308.
  void verify(nQVMDBG100::tStatus2& status);
  // The DAC record in DAC mode (6287 = 0), both records in memory-mapped mode.
  void publishChannelSettings(u32 mode, nQVMDBG100::tStatus2& status);
  void publishDACSettings(u32 mode, nQVMDBG100::tStatus2& status);
  void publishMemoryMappedSettings(u32 mode, nQVMDBG100::tStatus2& status);
  // Takes back whichever records are published.
  void withdrawChannelSettings(nQVMDBG100::tStatus2& status);
  // Rebuilds the output expressions from the last verification and the calibration coefficients.
  void configureOutputExpressions(const u32& streamPrimitiveID, u32 samplePosition, nQVMDBG100::tStatus2& status);

  // Range step of verification: reference, offset and polarity, the range attributes' current
  // values, the coerced output limits, both select codes and the two ranges.
  void selectOutputRange(nQVMDBG100::tStatus2& status);
  // The requested reference (offset) value checked against the external span or the board's list;
  // `value` := the value to use.
  void verifyReferenceValue(f64& value, nQVMDBG100::tStatus2& status);
  void verifyOffsetValue(f64& value, nQVMDBG100::tStatus2& status);
  // Range high, range low, reference and polarity from the user's settings; rangePinned := 0 when
  // nothing pins the range.
  void pinDACRange(nQVMDBG100::tStatus2& status);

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

  // External sources. List selector 0: the reference list and table; 1: the offset ones.
  // The parses check the requested name of 8786 / 8788, store the source's select code and the
  // qualified name; a name not accepted is -200077 with the allowed names.
  void parseExternalReferenceSource(nQVMDBG100::tStatus2& status);
  void parseExternalOffsetSource(nQVMDBG100::tStatus2& status);
  // The table code of a name (7 and -50150 for none); -200077 for the channel's own output, the
  // code still returned.
  u32 resolveReferenceSourceCode(const tWideString& name, nQVMDBG100::tStatus2& status);
  u32 resolveOffsetSourceCode(const tWideString& name, nQVMDBG100::tStatus2& status);
  // Exact byte comparison; 7 (with -50150) for a name not in the table or under an error.
  u32 sourceCodeForName(const nQVPAL100::tString& name, u32 list, nQVMDBG100::tStatus2& status);
  bool isSourceNameAllowed(const tWideString& name, u32 list, nQVMDBG100::tStatus2& status);
  // The board's list without the channel's own output, each qualified for the report.
  void allowedSourceNames(nQVPAL100::tVector<tWideString>& names, u32 list, nQVMDBG100::tStatus2& status);
  void formatSourceNameForReport(const nQVORB100::tGUID& device, const nQVPAL100::tString& source,
                                 const tWideString& sample, tWideString& result, nQVMDBG100::tStatus2& status);
  // Internal select codes of a voltage (within 1e-7); 7 with -50150 for none, 7 under an error.
  u32 referenceCode(f64 volts, nQVMDBG100::tStatus2& status);
  u32 offsetCode(f64 volts, nQVMDBG100::tStatus2& status);
  u32 getRangePinned() const { return rangePinned_; }
  const nQVPAL100::tVector<f64>& getCalibrationCoefficients() const { return calibrationCoefficients_; }
  const nQVMSEL200::tOutputLinearScaleExpression& dacScaleExpression() const { return dacScaleExpression_; }
  const nQVMSEL200::tOutputLinearScaleExpression& calibrationScaleExpression() const {
    return calibrationScaleExpression_;
  }
  const nQVMSEL200::tOutputDataSpecification& dataSpecification() const { return dataSpecification_; }
  const nQVMSEL200::tOutputLimitVerifyingExpression& limitVerifyingExpression() const {
    return limitVerifyingExpression_;
  }
  const nQVMSEL200::tOutputPolynomialScaleExpression& polynomialScaleExpression() const {
    return polynomialScaleExpression_;
  }
  // The f64 attribute members by ID (6190, 6189, 4486, 4487, 6194, 8789, 6188), else null.
  nQVMEL200::tAttribute<f64>* doubleAttribute(u32 id);
  nQVMEL200::tAttribute<nQVMEL200::tF64List>& deviceScalingAttribute() { return attr6449_; }
  nQVMEL200::tAttribute<tWideString>& referenceSourceNameAttribute() { return attr8786_; }
  nQVMEL200::tAttribute<tWideString>& offsetSourceNameAttribute() { return attr8788_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSourceSelection>& referenceSelectionAttribute() { return attr306_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSourceSelection>& offsetSelectionAttribute() { return attr8787_; }
  nQVMEL200::tAttribute<f64>& referenceValueAttribute() { return attr6194_; }
  nQVMEL200::tAttribute<f64>& offsetValueAttribute() { return attr8789_; }

 private:
  // The members in declaration order.
  void collectAttributes(nQVMEL200::tAttributeBase** out);
  void runCapabilityInitializer(nQVMDBG100::tStatus2& status);
  void takeOverFirstChannel(tAOChannelExpert& first, nQVMDBG100::tStatus2& status);
  const char* const* sourceList(u32 list) const;
  u32 resolveSourceCode(const tWideString& name, u32 list, nQVMDBG100::tStatus2& status);
  void parseExternalSource(u32 list, nQVMDBG100::tStatus2& status);
  void verifySourceValue(f64& value, u32 external, nQVMEL200::tAttribute<f64>& attribute, const f64* list, u32 count,
                         i32 externalLine, i32 internalLine, nQVMDBG100::tStatus2& status);
  // Parts of the range step; false when the step ends there.
  void rangePinnedWithOffset(f64 off, f64& lo, f64& hi, nQVMDBG100::tStatus2& status);
  bool rangePinnedWithoutOffset(f64& lo, f64& hi, nQVMDBG100::tStatus2& status);
  bool rangeFreeWithOffset(f64 off, f64& lo, f64& hi, nQVMDBG100::tStatus2& status);
  void rangeFreeWithoutOffset(f64& lo, f64& hi, nQVMDBG100::tStatus2& status);
  bool checkRangeConsistency(nQVMDBG100::tStatus2& status);
  // W = [requested minimum, requested maximum] lies in [lo, hi] within 1e-7.
  bool fits(f64 lo, f64 hi, nQVMDBG100::tStatus2& status) const;
  void raiseConflict(i32 code, i32 line, std::initializer_list<std::pair<u32, f64>> items, nQVMDBG100::tStatus2& status);
  void verifyMemoryMapping(nQVMDBG100::tStatus2& status);
  // Field by field while the status holds no error.
  void fillDACRecord(u32 mode, nQVMDBG100::tStatus2& status);
  f64 codeWidth(nQVMDBG100::tStatus2& status) const;
  // verify, then `value` times (toVolts) or over codeWidth. The width is kept from a verify that
  // changed nothing and raised nothing, and stands for both while the attribute generation stands
  // and the status holds no error (under which verify still runs).
  [[gnu::noinline]] f64 verifyAndConvert(f64 value, bool toVolts, nQVMDBG100::tStatus2& status);
  bool isCodeWidthKept(const nQVMDBG100::tStatus2& status) const;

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
  u32 rangePinned_ = 0;
  u32 dacIndex_ = 0;
  iAOCalibrationDataRetriever* calibrationDataRetriever_ = nullptr;
  u32 capabilitiesInitialized_ = 0;
  nQVPAL100::tVector<f64> calibrationCoefficients_;
  nQVMSEL200::tOutputPolynomialScaleExpression polynomialScaleExpression_;
  tSettingsManager<nQVTNR100::tAODACSettings> dacSettings_;
  tSettingsManager<nQVTNR100::tAOMemoryMappedSettings> memoryMappedSettings_;
  u32 devicePropertyFlag_ = 0;
  struct tKeptCodeWidth {
    bool kept = false;
    u64 generation = 0;
    f64 width = 0.0;
  } keptCodeWidth_;
};
}  // namespace nQVTNX100
