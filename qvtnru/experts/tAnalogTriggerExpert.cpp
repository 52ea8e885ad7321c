/*
 * Lets a digital edge or level trigger also run from the board's analog comparator. The
 * description setters pass the current trigger type to `analog_`, which holds the analog
 * attributes; source and slope go on to the digital base `D` when `analog_` does not handle them.
 * Attribute lookup and export join the same two sets. `configure` ties them together: it checks
 * the route names, lets `analog_` claim the shared circuit, and only then configures the digital
 * trigger.
 */
#include "qvtnru/experts/tAnalogTriggerExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

// These macros stand for the template header and class name in each definition below; they are
// undefined again before the instantiations.
#define QV_ANALOG_TRIGGER template <class D, class A, i32 kLevelType, i32 kDigitalType>
#define QV_ANALOG_TRIGGER_CLASS tAnalogTriggerExpert<D, A, kLevelType, kDigitalType>

QV_ANALOG_TRIGGER
QV_ANALOG_TRIGGER_CLASS::tAnalogTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                              const nQVORB100::tGUID* device,
                                              const iRouteSpecifierStrategyParamBlock* paramBlock,
                                              u32 analogTriggerAvailable, const tDigitalIDs& digitalIDs,
                                              const tAnalogIDs& analogIDs, tStatus2& status)
    : D(owner, utilities, device, paramBlock, digitalIDs[0], digitalIDs[1], digitalIDs[2], digitalIDs[3], status),
      analog_(analogIDs, analogTriggerAvailable, status) {
  // Ownership is handed over in the body because `analog_` is a member and so is built only after
  // the digital base.
  analog_.own(owner, status);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setSourceDescription(tTriggerDescription& description) {
  // The setter has no status parameter, so an error from reading the type stays in this local
  // status and does not reach the caller.
  tStatus2 scratch;
  if (!analog_.describeSource(this->getType(scratch), kLevelType, description)) D::setSourceDescription(description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setSlopeDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  if (!analog_.describeSlope(this->getType(scratch), kLevelType, description)) D::setSlopeDescription(description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setLevelDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeLevel(this->getType(scratch), kLevelType, description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setHysteresisDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeHysteresis(this->getType(scratch), kLevelType, description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setWindowConditionDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeWindowCondition(this->getType(scratch), description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setWindowTopDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeWindowTop(this->getType(scratch), description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setWindowBottomDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeWindowBottom(this->getType(scratch), description);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::setCouplingDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  analog_.describeCoupling(this->getType(scratch), kLevelType, description);
}

QV_ANALOG_TRIGGER
nQVMEL200::tAttributeBase* QV_ANALOG_TRIGGER_CLASS::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // Analog IDs are searched first; an ID that `analog_` does not know goes straight to
  // `tTriggerExpert`, not to an override in `D`.
  if (nQVMEL200::tAttributeBase* found = analog_.find(id)) return found;
  return tTriggerExpert::getAttribute(id, status);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isNotFatal()) {
    // `this->` is required here: the base is a template parameter, so the compiler does not look
    // up its members by bare name.
    this->type_.exportUserDesiredValue(writer, status);
    // The member route, also where getExportRoute answers with another.
    this->exportRoute_.exportUserDesiredValues(writer, status);
    this->getInputRoute()->exportUserDesiredValues(writer, status);
  }
  analog_.exportUserDesiredValues(writer, status);
}

QV_ANALOG_TRIGGER
nQVMEL200::tAttributeBase* QV_ANALOG_TRIGGER_CLASS::getChannelSourceAttribute(tAnalogTriggerSubExpert* circuit,
                                                                              tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return analog_.getChannelSource(this->getType(status), kLevelType, circuit, status);
}

QV_ANALOG_TRIGGER
void QV_ANALOG_TRIGGER_CLASS::configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit,
                                        tAnalogTriggerChannelContext* channelContext,
                                        const tRouteName& defaultSource, const tRouteName& destination,
                                        const tRouteName& exportSource, tStatus2& status) {
  // A failed name check returns before anything is claimed, so the circuit is untouched by this
  // trigger.
  if (!tTriggerExpert::checkStrings(defaultSource, destination, exportSource, status)) return;
  analog_.checkAvailability(status);
  analog_.claim(*this, kLevelType, kDigitalType, this->getInputRoute()->getSourceAttribute(), circuit,
                channelContext, destination, status);
  // Runs after the claims and with the same status, so an error raised while claiming is already
  // visible to the digital configuration.
  D::configure(sampleTimingType, defaultSource, nullptr, destination, exportSource, status);
}

#undef QV_ANALOG_TRIGGER
#undef QV_ANALOG_TRIGGER_CLASS

// The member definitions live in this source file, so only the pairs instantiated here can be
// linked from elsewhere. A new pair of digital trigger and analog attributes needs its own line.
template class tAnalogTriggerExpert<tEdgeTriggerExpert, tAnalogEdgeAttributes, kTriggerAnalogEdge,
                                    kTriggerDigitalEdge>;
template class tAnalogTriggerExpert<tLevelTriggerExpert, tAnalogLevelAttributes, kTriggerAnalogLevel,
                                    kTriggerDigitalLevel>;
}  // namespace nQVTNX100
