/*
 * Converts an analog-output channel between module units and board units along the line board =
 * gain * module + offset. configure links the next expert's two range ends and its coefficients.
 * applyToNextExpert checks the range and pushes it down through those links, and
 * readBackFromNextExpert brings the settled range back and rebuilds the output expressions. That
 * read-back also decides whether getOutputExpression returns the own chain or the next provider's
 * expression, and it sets the flags that let the next apply be skipped.
 */
#include "qvtnru/accessories/tKCMAOChannelExpert.h"

#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMAOChannelExpert";

// The module limits of `id` in the row; [0, 0] when the table has none.
nQVTNR100::f64kRange moduleLimits(u32 moduleType, u32 row, u32 id, const nQVTNR100::f64kRange* fallback) {
  f64 low = 0.0;
  f64 high = 0.0;
  if (tKCMDataProvider::findModuleLimits(moduleType, row, id, low, high)) return {{low, 1}, {high, 1}};
  // The fallback wins over [0, 0], so a maximum without its own table entry is held to the
  // minimum's limits.
  return fallback ? *fallback : nQVTNR100::f64kRange({0.0, 1}, {0.0, 1});
}

// The next expert's attribute, which it must have and of that class (else -89000).
template <class T>
nQVMEL200::tAttribute<T>* requiredNextAttribute(nQVMEL200::iChannelExpert* next, u32 id, tStatus2& status) {
  nQVMEL200::tAttribute<T>* found = nextAttributeOf<T>(next, id, status);
  // An error already in status is kept; the missing attribute is reported only when nothing fatal
  // came before.
  if (!found && status.isNotFatal()) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
  return found;
}
}  // namespace

tKCMAOChannelExpert::tKCMAOChannelExpert() = default;
tKCMAOChannelExpert::~tKCMAOChannelExpert() = default;

nQVMEL200::tAttributeBase* tKCMAOChannelExpert::getOwnAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  switch (id) {
    case kGainID: return &attr280_;
    case kOutputKindID: return &attr4360_;
    case kRangeMaximumID: return &attr4486_;
    case kRangeMinimumID: return &attr4487_;
    case kOffsetID: return &attr6197_;
    case kCoefficientsID: return &attr6449_;
    default: return nullptr;
  }
}

void tKCMAOChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  attr4487_.exportUserDesiredValue(writer, status);
  attr4486_.exportUserDesiredValue(writer, status);
  attr4360_.exportUserDesiredValue(writer, status);
  attr6449_.exportUserDesiredValue(writer, status);
  if (next_) next_->exportUserDesiredValues(writer, status);
}

nQVORB100::tObject* tKCMAOChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  return tAOChannelExpert::outputChannelInterface(*this, c, status);
}

void tKCMAOChannelExpert::configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage,
                                    nQVMEL200::iChannelExpert* next, const tWideString& name,
                                    const nQVMEL200::tPhysicalChannelConfiguration& configuration, u32 moduleType,
                                    tStatus2& status) {
  // Merged before the fatal check, so a problem recorded during construction stops the
  // configuration here.
  status.merge(constructionStatus_);
  if (status.isFatal()) return;
  tKCMChannelExpert::configure(owner, storage, next, name, configuration, moduleType, status);
  nQVMEL200::tAttributeBase* const all[kAttributeCount] = {&attr4487_, &attr4486_, &attr4360_,
                                                           &attr6449_, &attr280_,  &attr6197_};
  takeOwnership(all, kAttributeCount, status);
  runModuleInitializer(status);
  attr6449_.setDefaultValue(nQVMEL200::tF64List(), status);
  // These links are used by both the apply and the read-back. They point into the next expert,
  // which must therefore outlive their use.
  nextMinimum_ = requiredNextAttribute<f64>(next_, kRangeMinimumID, status);
  nextMaximum_ = requiredNextAttribute<f64>(next_, kRangeMaximumID, status);
  nextCoefficients_ = requiredNextAttribute<nQVMEL200::tF64List>(next_, kCoefficientsID, status);
}

void tKCMAOChannelExpert::applyToNextExpert(tStatus2& status) {
  // Both flags must be 1 to skip. The flags are set in the read-back and not here, so a second
  // apply without a read-back pushes the range again.
  if (status.isFatal() || (attr4487_.getFlag() == 1 && attr4486_.getFlag() == 1)) return;
  const nQVTNR100::f64kRange minimumLimits = moduleLimits(moduleType_, moduleChannelIndex_, kRangeMinimumID, nullptr);
  const nQVTNR100::f64kRange maximumLimits =
      moduleLimits(moduleType_, moduleChannelIndex_, kRangeMaximumID, &minimumLimits);
  // Checked in module units, before gain and offset, because the table's limits describe the
  // module side.
  verifyValueInRange(attr4487_, minimumLimits, status, kRangeMaximumID, 1);
  verifyValueInRange(attr4486_, maximumLimits, status, kRangeMinimumID, 1);
  if (status.isFatal()) return;
  const f64 g = gain(status);
  const f64 o = offset(status);
  const f64 a = g * attr4487_.getUserDesiredValue() + o;
  const f64 b = g * attr4486_.getUserDesiredValue() + o;
  // Sorted because a negative gain swaps the ends. With gain -2 and offset 0, the range -1 to 3
  // gives a = 2 and b = -6, so -6 goes down as the minimum and 2 as the maximum.
  pushToNextAttribute(nextMinimum_, a < b ? a : b, status);
  pushToNextAttribute(nextMaximum_, a < b ? b : a, status);
}

void tKCMAOChannelExpert::readBackFromNextExpert(tStatus2& status) {
  if (status.isFatal()) return;
  const f64 g = gain(status);
  const f64 o = offset(status);
  // A link that configure could not make is null, and that end keeps its value.
  if (nextMinimum_) attr4487_.setValue((nextMinimum_->get(status) - o) / g, status);
  if (nextMaximum_) attr4486_.setValue((nextMaximum_->get(status) - o) / g, status);
  // An exact comparison: only a gain of precisely 1 and an offset of precisely 0 drop the own
  // chain, since the line would then change nothing.
  if (g == 1.0 && o == 0.0) {
    scalingActive_ = 0;
  } else {
    scalingActive_ = 1;
    connectExpressions(g, o, status);
  }
  // Constant term first, then slope. This pair stands as it is when the next expert has no
  // coefficients.
  nQVMEL200::tF64List line;
  if (!line.push_back(o) || !line.push_back(g))
    return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  if (nextCoefficients_) {
    const nQVMEL200::tF64List next(nextCoefficients_->get(status));
    if (next.failed()) return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
    // A single coefficient is a constant: its slope is 0.
    if (next.size() >= 1) {
      // Puts the next line inside the module's line: g * (c0 + c1 * x) + o. With g = 2, o = 1 and
      // {0.5, 3} the result is {2, 6}. Coefficients past the second are not used.
      line[0] = g * next[0] + o;
      line[1] = next.size() >= 2 ? g * next[1] : 0.0;
    }
  }
  attr6449_.setValue(line, status);
  if (status.isNotFatal()) {
    nQVMEL200::tAttributeBase* const processed[] = {&attr4487_, &attr4486_, &attr6449_,
                                                    &attr280_,  &attr6197_, &attr4360_};
    // Marks the values as processed, which lets applyToNextExpert return early while both range
    // flags stay 1.
    for (nQVMEL200::tAttributeBase* a : processed) a->setFlag(1);
  }
  expressionChanged_ = 1;
}

// Builds the chain from the back: limitVerifier_ leads to linearScale_, which leads to the next
// provider's expression. It must run after the range has been read back, because the verifier
// takes its limits from the current values of 4487 and 4486.
void tKCMAOChannelExpert::connectExpressions(f64 g, f64 o, tStatus2& status) {
  linearScale_.setScalingValues(g, o);
  if (nQVMSEL200::iOutputProviderExpert* provider = nextProvider(status)) {
    // The next provider's change flag is not needed, as the read-back sets expressionChanged_ to 1
    // itself.
    u32 dropped = 0;
    linearScale_.setOutputPtr(provider->getOutputExpression(dropped));
  }
  const f64 low = attr4487_.getCurrentValue();
  const f64 high = attr4486_.getCurrentValue();
  limitVerifier_.setScaledLimits(low, high);
  limitVerifier_.setCoercedScaledLimits(low, high);
  limitVerifier_.setOutputPtr(&linearScale_);
}

nQVMSEL200::iOutputProviderExpert* tKCMAOChannelExpert::nextProvider(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVORB100::tObject* object =
      next_ ? next_->queryInterface(nQVMSEL200::iOutputProviderExpert::staticGetClass(), status) : nullptr;
  auto* provider = nQVORB100::castTo<nQVMSEL200::iOutputProviderExpert>(object);
  if (!provider && status.isNotFatal()) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
  return provider;
}

// The inverse of unscaleValue: with gain 2 and offset 1, 7 becomes 3 here and 3 becomes 7 there.
// On a fatal status both return the value unconverted.
f64 tKCMAOChannelExpert::scaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  const f64 g = gain(status);
  return (value - offset(status)) / g;
}

f64 tKCMAOChannelExpert::unscaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  const f64 g = gain(status);
  return value * g + offset(status);
}

nQVMSEL200::iOutputExpression* tKCMAOChannelExpert::getOutputExpression(u32& changed, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (scalingActive_) {
    changed = expressionChanged_;
    return &limitVerifier_;
  }
  // Without own scaling both the expression and the change flag come straight from the next
  // provider, which is looked up anew on each call.
  nQVMSEL200::iOutputProviderExpert* provider = nextProvider(status);
  return provider ? provider->getOutputExpression(changed) : nullptr;
}

nQVMSEL200::iOutputExpression* tKCMAOChannelExpert::getOutputExpression(u32& changed) {
  // With the error dropped, a null result is the only sign of failure.
  tStatus2 dropped;
  return getOutputExpression(changed, dropped);
}
}  // namespace nQVTNX100
