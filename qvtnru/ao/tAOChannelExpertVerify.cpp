// The AO channel expert's verification, its two settings records, its output expressions and its
// scaler stages.
#include <cmath>

#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;

// Turns a channel's attributes into verified settings, registered records and a volts-to-code
// expression chain. verify settles the ranges and source codes that the publish methods copy into
// the DAC record and, for memory mapping, a second record. configureOutputExpressions then
// combines the same state with calibration coefficients to set up limit checking and scaling.
// scaleValue and unscaleValue verify on demand, and skip that while a code width kept from an
// earlier call is still current. Errors travel in the status argument, so a fatal status turns
// later steps into no-ops.
constexpr const char* kSource = "source/qvmfxx/ao/tAOChannelExpert";
constexpr i32 kSourceSelectionExternal = 10167;
constexpr i32 kTransferUserKernelStreams = 10204;
constexpr i32 kTransferDMA = 10054;
constexpr i32 kStatusMemoryMappedWithBufferedTransfer = -200169;
// The kLine constants go to raiseAtLine with kSource as the reported location, so edits that move
// code here don't change what an error reports.
constexpr i32 kLineMemoryMappedWithBufferedTransfer = 365;
constexpr i32 kStatusCodeLimitMode = -50003;
constexpr i32 kLineCodeLimitMode = 473;
constexpr i32 kLineScalingList = 526;
constexpr i32 kLineScalingListStored = 531;
constexpr i32 kStatusUnsupported = -50150;
constexpr i32 kStatusMissingObject = -50004;
constexpr u32 kEnvironmentUserMode = 1;
constexpr u32 kRawDataWidthBytes = 2;
}  // namespace

// The pointer refers to a member of this object. Ids outside the switch, including those of other
// attributes here such as 306, give nullptr, so callers must check.
nQVMEL200::tAttribute<f64>* tAOChannelExpert::doubleAttribute(u32 id) {
  switch (id) {
    case 6190: return &attr6190_;
    case 6189: return &attr6189_;
    case 4486: return &attr4486_;
    case 4487: return &attr4487_;
    case 6194: return &attr6194_;
    case 8789: return &attr8789_;
    case 6188: return &attr6188_;
    default: return nullptr;
  }
}

void tAOChannelExpert::verify(tStatus2& status) {
  if (!boardDescriptor_ || !boardDescriptor_->ao) {
    if (status.isNotFatal()) QVTNR_RAISE(status, kStatusMissingObject);
    return;
  }
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  if (status.isNotFatal()) attr6188_.setValue(static_cast<f64>(ao.dacBits), status);
  // Copies the user's request into the value before verifyMemoryMapping reads it below.
  if (status.isNotFatal()) attr6287_.setValue(attr6287_.getUserDesiredValue(), status);

  nQVMEL200::tAttributeBase* const group[] = {&attr8786_, &attr306_,  &attr6194_, &attr8788_, &attr8787_, &attr8789_,
                                              &attr6190_, &attr6189_, &attr4486_, &attr4487_, &attr4484_};
  bool pending = false;
  // One unmarked attribute is enough to redo the whole group, because the sources, offset and
  // output range are worked out together.
  for (const nQVMEL200::tAttributeBase* attribute : group) pending = pending || attribute->getFlag() == 0;
  if (pending) {
    // Both flags must be set before the parsing and selectOutputRange steps, and
    // configureOutputExpressions later reads externalReference_ to choose the upper limit.
    externalReference_ = attr306_.get(status) == kSourceSelectionExternal ? 1 : 0;
    externalOffset_ = attr8787_.get(status) == kSourceSelectionExternal ? 1 : 0;
    if (externalReference_) parseExternalReferenceSource(status);
    if (externalOffset_) parseExternalOffsetSource(status);
    selectOutputRange(status);
    // Marks are set only on success. After a fatal error the attribute that was pending stays at
    // 0, so the next verify does the work again.
    for (nQVMEL200::tAttributeBase* attribute : group)
      if (status.isNotFatal()) attribute->setFlag(1);
  }
  verifyMemoryMapping(status);
}

// Memory mapping writes single points: no buffered transfer beside it.
void tAOChannelExpert::verifyMemoryMapping(tStatus2& status) {
  // Skipped only when both attributes are already marked; a change to either one reopens the check
  // of the pair.
  if (status.isFatal() || (attr6287_.getFlag() != 0 && attr308_.getFlag() != 0)) return;
  if (attr6287_.get(status) != 0) {
    const i32 mechanism = attr308_.get(status);
    if (status.isNotFatal() && (mechanism == kTransferUserKernelStreams || mechanism == kTransferDMA)) {
      nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription description;
      const u32 memoryMapping = attr6287_.get(status);
      description.addU32Attribute(attr6287_.getID(), memoryMapping);
      const i32 refreshed = attr308_.get(status);
      description.addEnumAttribute(attr308_.getID(), refreshed);
      nQVTNR100::raiseAtLine(status, kStatusMemoryMappedWithBufferedTransfer, kSource,
                             kLineMemoryMappedWithBufferedTransfer, &description);
    }
  }
  // A conflict leaves both marks unset, so it is raised again on the next verify until one of the
  // two settings changes.
  if (status.isFatal()) return;
  attr6287_.setFlag(1);
  attr308_.setFlag(1);
}

void tAOChannelExpert::publishChannelSettings(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (attr6287_.get(status) == 0)
    publishDACSettings(mode, status);
  else
    publishMemoryMappedSettings(mode, status);
  // Runs after either path, so an error raised while publishing also gets the channel name.
  addChannelNameToStatus(status);
}

// Fills the record in place without committing it. Each store checks the status, so once it is
// fatal the remaining fields keep their earlier values.
void tAOChannelExpert::fillDACRecord(u32 mode, tStatus2& status) {
  nQVTNR100::tAODACSettings& record = dacSettings_.getSettings();
  if (status.isNotFatal()) record.dacNumber = dacIndex_;
  if (status.isNotFatal()) record.value3 = static_cast<i32>(bipolarRange_);
  if (status.isNotFatal()) record.value5 = static_cast<i32>(referenceSourceCode_);
  if (status.isNotFatal()) record.value6 = static_cast<i32>(offsetSourceCode_);
  const u32 flag = attr307_.get(status);
  if (status.isNotFatal()) record.value4 = flag != 0 ? 1 : 0;
  if (status.isNotFatal()) record.value2 = static_cast<i32>(mode);
}

void tAOChannelExpert::publishDACSettings(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  // A memory-mapped record left from an earlier publish has to go first, otherwise it would stay
  // registered after the channel returns to buffered output.
  if (memoryMappedSettings_.isRegistered()) {
    memoryMappedSettings_.withdraw(status);
    if (status.isFatal()) return;
  }
  fillDACRecord(mode, status);
  dacSettings_.commit(status);
}

void tAOChannelExpert::publishMemoryMappedSettings(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  // The DAC record is needed in this mode too. This call also withdraws any earlier memory-mapped
  // record, so the one below is filled and committed afresh after the DAC settings.
  publishDACSettings(mode, status);
  if (status.isFatal()) return;
  nQVTNR100::tAOMemoryMappedSettings& record = memoryMappedSettings_.getSettings();
  record.dacNumber = dacIndex_;
  // Becomes 1 only when devicePropertyFlag_ and mode are both 0.
  record.value2 = devicePropertyFlag_ == 0 && mode == 0 ? 1 : 0;
  record.value3 = devicePropertyFlag_;
  memoryMappedSettings_.commit(status);
  if (status.isFatal()) return;
  // The terminal is set up only after the commit succeeded, since it is pointed at the committed
  // record's primitive.
  terminal_.setStreamFlavor(outputStreamFlavor_);
  terminal_.setEnvironment(nQVMRL100::tEnvironmentID(kEnvironmentUserMode, 0, status));
  terminal_.setRawDataWidth(kRawDataWidthBytes);
  terminal_.setPrimitiveID(memoryMappedSettings_.getPrimitiveID());
  terminal_.setMaskingEnabled(1);
}

void tAOChannelExpert::withdrawChannelSettings(tStatus2& status) {
  if (status.isFatal()) return;
  // Withdraws in the reverse of the publishing order: the memory-mapped record, then the DAC
  // record it was added after.
  memoryMappedSettings_.withdraw(status);
  dacSettings_.withdraw(status);
}

// Needs a board descriptor with an ao part, which verify checks, and the ranges and source codes
// that verify selects.
void tAOChannelExpert::configureOutputExpressions(const u32& streamPrimitiveID, u32 samplePosition, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  u32 primitiveID = streamPrimitiveID;
  u32 position = samplePosition;
  // Memory-mapped samples go to that record's own primitive at offset 0, so the caller's stream
  // primitive and sample position are ignored.
  if (attr6287_.get(status) == 1) {
    primitiveID = memoryMappedSettings_.getPrimitiveID();
    position = 0;
  }
  dataSpecification_.setPrimitiveID(primitiveID);
  dataSpecification_.setOffset(position);

  const u32 bits = ao.dacBits;
  const f64 codes = bits < 32 ? static_cast<f64>(1u << bits) : 0.0;
  // Codes per volt: 16 bits over a range of -10 to 10 V gives 65536 / 20 = 3276.8.
  const f64 gain = codes / dacOutputRange_.getWidth(status);
  const bool bipolar = bipolarRange_ == 1;
  // Codes from zero up to full scale: half of them for a bipolar range, all for a unipolar one.
  // With 16 bits that is 32768 or 65536.
  const f64 n = bipolar ? (bits >= 1 && bits <= 32 ? static_cast<f64>(1u << (bits - 1)) : 0.0) : codes;
  const u32 format = bipolar ? nQVMSEL200::kDataFormatTwosComplement : nQVMSEL200::kDataFormatStraightBinary;
  f64 upper = 0.0;
  // With an internal reference and codeLimitMode 0 the range's own high limit stands. Mode 1 or an
  // external reference takes the branch below, and any other mode is an error.
  if (externalReference_ == 0 && ao.codeLimitMode != 1) {
    if (ao.codeLimitMode != 0) {
      nQVTNR100::raiseAtLine(status, kStatusCodeLimitMode, kSource, kLineCodeLimitMode);
      addChannelNameToStatus(status);
      return;
    }
    upper = outputLimitRange_.high.get(status);
  } else {
    // The top code lies one step below full scale. For 16 bits and -10 to 10 V this is (1 -
    // 1/32768) * 10, about 9.99969 V, lowered further if the limit range ends earlier.
    upper = (1.0 - 1.0 / n) * dacOutputRange_.high.get(status);
    const f64 limitHigh = outputLimitRange_.high.get(status);
    if (limitHigh < upper) upper = limitHigh;
  }
  f64 lower = outputLimitRange_.low.get(status);
  dataSpecification_.setDataType(format);

  if (status.isNotFatal() && !calibrationDataRetriever_) QVTNR_RAISE(status, kStatusMissingObject);
  if (status.isNotFatal()) {
    // The nominal values must be in place before getGain and getOffset are called further down.
    calibrationDataRetriever_->nominalGain = gain;
    calibrationDataRetriever_->nominalOffset = 0.0;
    const f64 offset = attr8789_.get(status);
    if (status.isNotFatal()) calibrationDataRetriever_->offsetValue = offset;
  }
  if (status.isFatal()) {
    addChannelNameToStatus(status);
    return;
  }
  calibrationCoefficients_.clear();
  // The failure mark is reset separately from the contents. A stale one would make a merely short
  // list report memory full instead of unsupported.
  calibrationCoefficients_.clearFailed();
  calibrationDataRetriever_->appendCoefficients(calibrationCoefficients_, referenceSourceCode_, dacIndex_, status);
  // The expressions need c0 and a usable c1; anything else leaves them as they were.
  if (status.isNotFatal() && calibrationCoefficients_.size() < 2)
    QVTNR_RAISE(status, calibrationCoefficients_.failed() ? nQVPAL100::kStatusMemoryFull : kStatusUnsupported);
  // c1 is a divisor below, so zero has to be rejected here.
  if (status.isNotFatal() && calibrationCoefficients_[1] == 0.0) QVTNR_RAISE(status, kStatusUnsupported);
  if (status.isFatal()) {
    addChannelNameToStatus(status);
    return;
  }
  const f64 c0 = calibrationCoefficients_[0];
  const f64 c1 = calibrationCoefficients_[1];
  if (ao.unipolarFlag != 0 && ao.lowLimitFixed == 0) {
    // -c0 / c1 is the voltage at which c0 + c1 * v reaches zero. With c0 = -0.002 and c1 = 1 the
    // lower limit becomes 0.002 V, as smaller values would calibrate to below zero.
    const f64 z = c0 / c1;
    if (-z > 0.0) lower = -z;
  }
  const f64 calibratedGain = calibrationDataRetriever_->getGain(status);
  const f64 calibratedOffset = calibrationDataRetriever_->getOffset(status);
  polynomialScaleExpression_.setScalingValues(calibrationCoefficients_, status);
  if (status.isFatal()) {
    addChannelNameToStatus(status);
    return;
  }
  calibrationScaleExpression_.setScalingValues(c1, c0);
  dacScaleExpression_.setScalingValues(calibratedGain, calibratedOffset);
  dacScaleExpression_.setOutputPtr(&dataSpecification_);

  // Folds both stages into one line: g * (c0 + c1 * v) + o. With g = 3276.8, o = 0, c0 = 0.01 and
  // c1 = 1.001 the list is {32.768, 3280.0768}.
  nQVMEL200::tF64List scaling{calibratedGain * c0 + calibratedOffset, calibratedGain * c1};
  if (scaling.failed() || scaling.size() != 2) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineScalingList);
    addChannelNameToStatus(status);
    return;
  }
  // Skips the set when the same list is already stored as the user's value with no committal
  // strategy, so repeating the configuration leaves the attribute untouched.
  const bool unchanged = attr6449_.getState() == nQVMEL200::kStateUserDesired &&
                         attr6449_.getUserDesiredValue() == scaling && !attr6449_.getCommittalStrategy();
  if (!unchanged) attr6449_.set(scaling, status);
  const nQVMEL200::tF64List& stored = attr6449_.get(status);
  if (stored.failed()) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineScalingListStored);

  if (status.isNotFatal()) {
    const f64 low = outputLimitRange_.low.get(status);
    const f64 high = outputLimitRange_.high.get(status);
    // The range's own limits are passed separately from the coerced ones, which carry the top-code
    // and calibration adjustments made above.
    limitVerifyingExpression_.setLimits(low, high);
    limitVerifyingExpression_.setCoercedLimits(lower, upper);
    limitVerifyingExpression_.setOutputPtr(&calibrationScaleExpression_);
    // Completes the chain: limit check, calibration, DAC scaling, then dataSpecification_, which
    // was linked earlier.
    calibrationScaleExpression_.setOutputPtr(&dacScaleExpression_);
  }
  addChannelNameToStatus(status);
}

// Volts per code: a 20 V range at 16 bits gives 20 / 65536, about 0.000305 V.
f64 tAOChannelExpert::codeWidth(tStatus2& status) const {
  const u32 bits = boardDescriptor_ && boardDescriptor_->ao ? boardDescriptor_->ao->dacBits : 0;
  return dacOutputRange_.getWidth(status) / std::ldexp(1.0, static_cast<int>(bits));
}

// The kept width counts only while the attribute generation equals the one stored with it, so any
// change that advances the generation forces a new verify.
inline bool tAOChannelExpert::isCodeWidthKept(const tStatus2& status) const {
  return status.isNotFatal() && keptCodeWidth_.kept &&
         keptCodeWidth_.generation == nQVMEL200::tAttributeGeneration::current();
}

// A verify that changed no attribute and raised nothing found its marks set and read nothing else:
// until an attribute changes, it would do the same again.
f64 tAOChannelExpert::verifyAndConvert(f64 value, bool toVolts, tStatus2& status) {
  const u64 generation = nQVMEL200::tAttributeGeneration::current();
  const bool clean = status.getCode() == 0;
  verify(status);
  const f64 width = codeWidth(status);
  // Kept only if the status was zero both before and after, which rules out warnings too, and the
  // generation did not move meanwhile. Otherwise the next call verifies again.
  keptCodeWidth_.kept =
      clean && status.getCode() == 0 && generation == nQVMEL200::tAttributeGeneration::current();
  keptCodeWidth_.generation = generation;
  keptCodeWidth_.width = width;
  const f64 result = toVolts ? value * width : value / width;
  addChannelNameToStatus(status);
  return result;
}

// With the width kept, the status stays as it came, without error to tag.
f64 tAOChannelExpert::scaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (isCodeWidthKept(status)) return value * keptCodeWidth_.width;
  return verifyAndConvert(value, true, status);
}

// The inverse of scaleValue, sharing its kept width: 5 V gives 16384 in the same setup. The result
// is not rounded to a whole code.
f64 tAOChannelExpert::unscaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (isCodeWidthKept(status)) return value / keptCodeWidth_.width;
  return verifyAndConvert(value, false, status);
}
}  // namespace nQVTNX100
