#pragma once
// The excitation of one AI channel: from the board's excitation offer, a value the board supplies,
// excitation at the requested value, or none. It owns the six excitation attributes (6132, 6133,
// 6275, 6134, 6139, 6140), writes the outcome into the channel's scaling factors and keeps the
// chosen record for the channel's scan entry. On boards without an excitation descriptor (every
// board of the catalogue) the outcome is always the none record.
//
// Embedded in the AI channel expert.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/ai/tExcitationRecord.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAIExcitationSubExpert {
 public:
  // Records by identity, in ascending address order, each at most once.
  using tCandidateSet = nQVPAL100::tVector<const tExcitationRecord*>;

  tAIExcitationSubExpert();
  virtual ~tAIExcitationSubExpert() = default;
  tAIExcitationSubExpert(const tAIExcitationSubExpert&) = delete;
  tAIExcitationSubExpert& operator=(const tAIExcitationSubExpert&) = delete;

  // Keeps the board and its excitation descriptor; registers 6132, 6133, 6275, 6134, 6139, 6140.
  void initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);

  // Chooses the channel's excitation unless the five attributes 6132, 6133, 6275, 6139 and 6140
  // keep their verified marks, and writes whether and by what the channel's request and result
  // scale. A choice the board does not offer is -200077 (nothing is then marked verified).
  void verify(u32 channelClass, u32 measurementIndex, const nQVTNR100::tChannelDescriptor& descriptor,
              u32* scaleByExcitation, f64* requestFactor, f64* resultFactor, nQVMDBG100::tStatus2& status);
  // The shared-excitation check of a task's channels: the first channel (or any, where each
  // channel may choose its own) sets *slot to its record; a later one that chose another record
  // is -200257. Nothing without an excitation descriptor.
  void checkSharedExcitation(u32 firstChannel, const tExcitationRecord** slot, nQVMDBG100::tStatus2& status);

  // The records offered to the channel: the unconditional ones, then those whose condition the
  // descriptor (positive or negative code) or the measurement index meets.
  void collectCandidates(tCandidateSet& candidates, const nQVTNR100::tChannelDescriptor& descriptor,
                         u32 measurementIndex, nQVMDBG100::tStatus2& status);
  // -200077 for the source, the voltage-or-current choice or the value, with what the candidates allow.
  void reportUnsupportedSource(const tCandidateSet& candidates, nQVMDBG100::tStatus2& status);
  void reportUnsupportedVoltageOrCurrent(const tCandidateSet& candidates, nQVMDBG100::tStatus2& status);
  void reportUnsupportedValue(const tCandidateSet& candidates, i32 unit, nQVMDBG100::tStatus2& status);

  const tExcitationRecord* getSelectedRecord() const { return selected_; }

  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationSource>& sourceAttribute() { return source_; }
  nQVMEL200::tAttribute<f64>& valueAttribute() { return value_; }
  nQVMEL200::tAttribute<f64>& scalingValueAttribute() { return scalingValue_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationVoltageOrCurrent>& voltageOrCurrentAttribute() {
    return voltageOrCurrent_;
  }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationDCorAC>& dcOrACAttribute() { return dcOrAC_; }
  nQVMEL200::tAttribute<u32>& shuntAttribute() { return shunt_; }

 private:
  // The chosen record's outcome: 6133 := chosen, the scaling factors, the verified marks.
  void commitChoice(u32 channelClass, f64 chosen, f64* requestFactor, f64* resultFactor, nQVMDBG100::tStatus2& status);
  void finishWithoutExcitation(nQVMDBG100::tStatus2& status);
  void markVerified(nQVMDBG100::tStatus2& status);

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  const nQVTNR100::tAIExcitationDescriptor* descriptor_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationSource> source_;
  nQVMEL200::tAttribute<f64> value_;
  nQVMEL200::tAttribute<f64> scalingValue_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationVoltageOrCurrent> voltageOrCurrent_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExcitationDCorAC> dcOrAC_;
  nQVMEL200::tAttribute<u32> shunt_;
  const tExcitationRecord* selected_;
};
}  // namespace nQVTNX100
