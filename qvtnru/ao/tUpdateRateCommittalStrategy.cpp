/*
 * Changes the update rate of a running task by sending a new timebase divisor. The constructor
 * derives the allowed rates from the timebase and the divisor limits; commit then checks the
 * requested rate, turns it into a divisor, sends that, and writes the rate really reached back to
 * the attribute. applied_ links one commit to the next, so an unchanged rate sends nothing.
 */
#include "qvtnru/ao/tUpdateRateCommittalStrategy.h"

#include <cmath>

#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/orb/tClass.h"
#include "qvtnru/experts/roundToU32.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ao/tUpdateRateCommittalStrategy";
constexpr i32 kLineRateTooHigh = 118;
constexpr i32 kLineRateRaised = 125;
constexpr i32 kStatusRateTooHigh = -200490;
constexpr i32 kWarningRateRaised = 200027;
constexpr u32 kAttributeTimebaseRate = 4867;
constexpr f64 kTolerance = 1e-7;

// The equality test comes first because the difference of two equal infinities is not a number and
// would fail the tolerance.
bool sameRate(f64 a, f64 b) { return a == b || std::fabs(a - b) < kTolerance; }
}  // namespace

tUpdateRateCommittalStrategy::tUpdateRateCommittalStrategy(u32 primitiveID,
                                                           nQVMRU220::iPrimitiveSettingsManager* manager,
                                                           nQVMEL200::tAttributeBase* timebaseAttribute,
                                                           f64 currentRate, u32 minUpdateDivisor,
                                                           u32 maxUpdateDivisor,
                                                           nQVMEL200::tAttributeBase* divisorAttribute,
                                                           nQVMDBG100::tStatus2& status)
    : manager_(manager) {
  timebase_ = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(timebaseAttribute);
  if (timebase_) {
    const f64 rate = timebase_->get(status);
    // The largest divisor gives the lowest rate. A 20 MHz timebase with divisors from 20 to 65535
    // allows about 305.2 Hz to 1 MHz. Each limit is stored only if its own read succeeded.
    if (status.isNotFatal()) allowed_.low = {rate / maxUpdateDivisor, 1};
    const f64 again = timebase_->get(status);
    if (status.isNotFatal()) allowed_.high = {again / minUpdateDivisor, 1};
  }
  divisor_ = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(divisorAttribute);
  // The control record is the one object owned here, and the destructor frees it. A failed
  // allocation or cast is caught by the null test in commit.
  control_ = nQVTNR100::newPlatformObject<nQVMRL100::tControlOperation>(status);
  if (control_ && status.isNotFatal()) *control_ = {primitiveID, kControlUpdateDivisor};
  round_ = &roundToU32;
  applied_ = currentRate;
}

tUpdateRateCommittalStrategy::~tUpdateRateCommittalStrategy() { nQVTNR100::deletePlatformObject(control_); }

u32 tUpdateRateCommittalStrategy::commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || attribute.getID() != kAttributeUpdateRate) return 0;
  // Without the timebase, the divisor or the control record nothing can be sent.
  if (!timebase_ || !divisor_ || !control_) {
    QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
    return 1;
  }
  u32 inputData = 0;
  u32 outputData = 0;
  nQVMRL100::tFixedSizeControlParameterBlock input(&inputData, sizeof inputData);
  nQVMRL100::tFixedSizeControlParameterBlock output(&outputData, sizeof outputData);
  auto* rate = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(&attribute);
  if (!rate) return 0;
  requested_ = rate->get(status);

  const f64 high = allowed_.high.get(status);
  // Too high a rate is an error and nothing is sent, whereas too low a rate is raised to the limit
  // with a warning.
  if (requested_ > high) {
    if (status.isNotFatal()) {
      nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
      description.addPropertyIDItem(43, kAttributeTimebaseRate);
      description.addDoubleItem(83, timebase_->getCurrentValue());
      description.addDoubleItem(81, requested_);
      description.addDoubleItem(179, allowed_.low.value);
      description.addDoubleItem(180, high);
      nQVTNR100::raiseAtLine(status, kStatusRateTooHigh, kSource, kLineRateTooHigh, &description);
    }
    return 1;
  }
  const f64 low = allowed_.low.get(status);
  if (requested_ < low) {
    requested_ = low;
    // The warning is raised only on a clean status, so that it does not replace an earlier one.
    if (status.getCode() == 0) nQVTNR100::raiseAtLine(status, kWarningRateRaised, kSource, kLineRateRaised);
  }
  if (sameRate(requested_, applied_)) {
    // The attribute may still hold the request, for instance one below the limit, so it is set to
    // the rate in force.
    if (status.isNotFatal() && rate->getCurrentValue() != applied_) rate->setValue(applied_, status);
    return status.isFatal() ? 1 : 0;
  }

  const f64 timebaseRate = timebase_->get(status);
  const u32 divisor = round_(timebaseRate / requested_);
  if (status.isNotFatal()) divisor_->setValue(divisor, status);
  // The divisor is a whole number, so the real rate differs from the request: 300000 Hz from 20
  // MHz with a divisor of 67 gives about 298507.46 Hz.
  const f64 actual = timebaseRate / divisor;
  nQVMRL100::tDelegatingControlParameterBlock(input).writeU32(divisor, status);
  manager_->sendControl(*control_, &input, &output, status);
  // An answer of 0 counts as a failure even with a good status. applied_ is then unchanged, so a
  // new commit of the same rate sends again.
  if (status.isFatal() || nQVMRL100::tDelegatingControlParameterBlock(output).readU32(status) == 0) return 1;
  if (rate->getCurrentValue() != actual) rate->setValue(actual, status);
  applied_ = actual;
  return 0;
}
}  // namespace nQVTNX100
