/*
 * Ties one AI channel to a physical channel of its board and derives its descriptor, multiplexer
 * codes, channel class and measurement row from that name, the terminal configuration and the
 * measurement type. initialize must run first, since it sets the board, owner and names that the
 * other methods read. getMuxCodes joins the descriptor lookup with the terminal configuration and
 * the front end's named input. verifyTerminal installs the object as committal strategy of 6389;
 * commit then checks the new full name and hands its channel part to switchPhysicalChannel, which
 * recomputes the codes, informs the change handler and replaces the stored name.
 */
#include "qvtnru/ai/tAITerminalSubExpert.h"

#include "framework/cal/parseNameToComponentsW.h"
#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/ai/kMeasurementTypeTable.h"
#include "qvtnru/runtime/boardTableLookups.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;
using tWideString = tAITerminalSubExpert::tWideString;

constexpr const char* kSource = "source/qvmfxx/ai/tAITerminalSubExpert";
// Location values handed to raiseAtLine together with kSource. They tell apart raises that share a
// status code: 164 and 222 both go with kStatusRunningChangeNotAllowed, 317 and 463 both with
// kStatusPhysicalChannelUnknown.
constexpr i32 kLineRunningChangeInScanList = 164;
constexpr i32 kLineFrontEndInputsDiffer = 203;
constexpr i32 kLineRunningChangeRefused = 222;
constexpr i32 kLineChangeRefusedByOwner = 231;
constexpr i32 kLineChannelUnknown = 317;
constexpr i32 kLineOtherDevice = 463;
constexpr i32 kLineNamedInputUnknown = 596;

constexpr u32 kFrontEndInputID = 8600;
constexpr u32 kTerminalConfigurationID = 4247;
constexpr u32 kPhysicalChannelID = 6389;
constexpr u32 kMeasurementTypeID = 1685;

constexpr i32 kDifferential = 10106;
constexpr i32 kPseudoDifferential = 12529;
constexpr i32 kReferencedSingleEnded = 10083;
constexpr i32 kNonReferencedSingleEnded = 10078;
// Negative code of a referenced single-ended channel, and of a nonreferenced one that has a
// routing word on a board with the ground-sense flag.
constexpr u32 kGroundCode = 257;
// Distance from the positive to the negative code when no multiplexer record gives one: positive 2
// pairs with negative 10.
constexpr u32 kDefaultDifferentialOffset = 8;

constexpr char16_t kColdJunctionPrefix[] = u"_cjtemp";

bool startsWithColdJunction(const tWideString& name) {
  const std::u16string_view prefix(kColdJunctionPrefix);
  return nQVTNR100::startsWithFolded(name.data(), name.data() + name.size(), prefix.data(),
                                     prefix.data() + prefix.size());
}

// Report items of texts; a failure to add one leaves it out.
void addText(tGenericStatusDescription& description, i32 key, std::u16string_view text) {
  // A separate status takes the failure, so the error about to be raised with this description is
  // not replaced by one about its text.
  tStatus2 dropped;
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(key, nQVPAL100::tWString(text), description, dropped);
}

void raiseForAttribute(tStatus2& status, i32 code, i32 line, u32 attributeID) {
  tGenericStatusDescription description;
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, attributeID);
  nQVTNR100::raiseAtLine(status, code, kSource, line, &description);
}

constexpr i32 kReportKeyDevice = 1;
constexpr i32 kReportKeyPhysicalChannel = 30;
}  // namespace

tAITerminalSubExpert::tAITerminalSubExpert()
    : frontEndInput_(kFrontEndInputID),
      terminalConfiguration_(kTerminalConfigurationID),
      physicalChannel_(kPhysicalChannelID),
      measurementType_(kMeasurementTypeID) {}

void tAITerminalSubExpert::initialize(tMFXAttributeMap& map, nQVMEL200::iAttributeOwner* owner,
                                      const nQVTNR100::tBoardDescriptor* board,
                                      const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                                      iCommittedAttributeChangeHandler* changeHandler, const tWideString* channelName,
                                      const u32* deviceFlag, tStatus2& status) {
  if (status.isFatal()) return;
  changeHandler_ = changeHandler;
  board_ = board;
  owner_ = owner;
  map.addAttribute(terminalConfiguration_, status);
  if (status.isNotFatal()) frontEndInput_.checkValueStorage(status);
  map.addAttribute(frontEndInput_, status);
  if (status.isNotFatal()) physicalChannel_.checkValueStorage(status);
  map.addAttribute(physicalChannel_, status);
  map.addAttribute(measurementType_, status);
  if (status.isFatal()) return;

  const nQVMEL200::tPhysicalChannelConfiguration::tNameList& names = configuration.getPhysicalChannelNameVtrRef();
  if (names.empty()) {
    status.setCode(kStatusMissingObject);
    return;
  }
  // Only the configuration's first name counts; further names are ignored.
  if (!physicalChannelName_.assign(names[0].view())) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  channelName_ = channelName;
  deviceFlag_ = deviceFlag ? *deviceFlag : 0;

  // Stays empty when the configuration is no endpoint, which leaves the default of 6389 empty too.
  // For endpoint "Dev1" and channel "ai3" it becomes "Dev1/ai3".
  tWideString fullName;
  if (configuration.isEndpoint()) {
    if (!endpointDevice_.assign(configuration.getEndpointDeviceIdentifierRef().view()) ||
        !fullName.assign(endpointDevice_.view()) || !fullName.append(u'/') || !fullName.append(physicalChannelName_.view())) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
  physicalChannel_.setDefaultValue(fullName, status);
}

const nQVTNR100::tChannelDescriptor* tAITerminalSubExpert::findChannelDescriptor(const tWideString& name,
                                                                                tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // A name whose own storage failed is reported as memory full, not as an unknown channel.
  if (name.failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // One-entry cache: repeated calls for the same channel skip the table search. The comparison
  // uses the descriptor's own name, so a call for another channel misses and searches again.
  if (cachedDescriptor_ && name == cachedDescriptor_->name) return cachedDescriptor_;
  const nQVTNR100::tChannelDescriptor* found =
      board_ && board_->channels ? nQVTNRLP100::findPhysicalChannelDescriptor(*board_->channels, name.c_str(), status)
                                 : nullptr;
  // The cache changes only on success; a failed lookup keeps the previous descriptor.
  if (found) return cachedDescriptor_ = found;
  if (status.isFatal()) return nullptr;
  tGenericStatusDescription description;
  addText(description, kReportKeyDevice, endpointDevice_.view());
  addText(description, kReportKeyPhysicalChannel, name.view());
  nQVTNR100::raiseAtLine(status, kStatusPhysicalChannelUnknown, kSource, kLineChannelUnknown, &description);
  return nullptr;
}

u32 tAITerminalSubExpert::getChannelClass() const {
  // The name decides before the measurement type, so a cold-junction channel is class 3 even when
  // 1685 is 10278, which would otherwise give class 0.
  if (startsWithColdJunction(physicalChannelName_)) return kChannelClassColdJunction;
  switch (measurementType_.getUserDesiredValue()) {
    case 10134: return kChannelClassCurrent;
    case 10278:
    case 10301:
    case 10302: return kChannelClassResistance;
    case 10300:
    case 10323: return kChannelClassBridge;
    default: return kChannelClassOther;
  }
}

u32 tAITerminalSubExpert::getMeasurementIndex(tStatus2& status) const {
  if (status.isFatal()) return kNoMeasurementIndex;
  if (getChannelClass() == kChannelClassColdJunction) return 4;
  const u32 type = static_cast<u32>(measurementType_.getUserDesiredValue());
  // The I/O class has to match as well as the type, so a row of another I/O class with the same
  // type value is passed over. The row number itself is the result.
  for (u32 row = 0; row < kMeasurementTypeCount; ++row)
    if (kMeasurementTypeTable.ioClasses[row] == kAnalogInputIOClass && kMeasurementTypeTable.measurementTypes[row] == type)
      return row;
  status.setCode(kStatusCatalogueCodeUnknown);
  return kNoMeasurementIndex;
}

bool tAITerminalSubExpert::accessoryScans(tStatus2& status) const {
  // Without a scanning protocol the answer is false, so the channel takes its codes from the
  // board.
  return scanningProtocol_ && scanningProtocol_->isAccessoryScanning(status);
}

void tAITerminalSubExpert::getMuxCodes(const tWideString& name, u32& positive, u32& negative, u32& third,
                                       tStatus2& status) {
  // Returning here leaves the outputs untouched, so callers must preset them;
  // switchPhysicalChannel presets 269 and the wiring names preset kNoInputCode.
  if (status.isFatal() || accessoryScans(status)) return;
  const nQVTNR100::tChannelDescriptor* d = findChannelDescriptor(name, status);
  // The retrieval strategy runs before the current value is read below; 8600 is handled the same
  // way further down.
  terminalConfiguration_._invokeRetrievalStrategy(status);
  if (status.isFatal() || !d) return;

  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  // A board without a front-end record counts as nonzero kind: its third code is 0 and its
  // differential offset is the default 8.
  const bool kindNonZero = !frontEnd || frontEnd->kind != 0;
  positive = d->positiveInputCode;
  // A negative code in the descriptor wins over the terminal configuration.
  if (d->negativeInputCode != nQVTNR100::kNoInputCode) {
    negative = d->negativeInputCode;
  } else {
    switch (terminalConfiguration_.getCurrentValue()) {
      case kNonReferencedSingleEnded: {
        const bool groundSense = board_->channels && board_->channels->groundSenseFlag != 0;
        // The routing word is passed through when it is kNoInputCode or the board lacks the
        // ground-sense flag; otherwise 257 replaces it. board_ needs no null check, because the
        // descriptor was found through it.
        negative = d->routingWord == nQVTNR100::kNoInputCode || !groundSense ? d->routingWord : kGroundCode;
        break;
      }
      case kReferencedSingleEnded: negative = kGroundCode; break;
      case kDifferential:
      case kPseudoDifferential:
        // With a nonzero kind and a multiplexer record whose offset is 16, positive 3 gives
        // negative 19; with the default it gives 11.
        negative = positive + (kindNonZero && frontEnd && frontEnd->multiplexer ? frontEnd->multiplexer->differentialOffset
                                                                               : kDefaultDifferentialOffset);
        break;
      default: break;
    }
  }
  third = kindNonZero ? 0 : positive;

  frontEndInput_._invokeRetrievalStrategy(status);
  // A named input overrides both codes, even if one of its two is kNoInputCode. The third code
  // keeps the value taken from the descriptor.
  if (const nQVTNR100::tAIFrontEndNamedInput* input = findFrontEndInput(frontEndInput_.getCurrentValue(), status)) {
    positive = input->positiveCode;
    negative = input->negativeCode;
  }
}

const nQVTNR100::tAIFrontEndNamedInput* tAITerminalSubExpert::findFrontEndInput(const tWideString& name,
                                                                               tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  if (!frontEnd || frontEnd->kind != 0 || !frontEnd->namedInputs || !frontEnd->namedInputs->inputs) return nullptr;
  // The list ends with a null pointer, not with a count.
  for (const nQVTNR100::tAIFrontEndNamedInput* const* entry = frontEnd->namedInputs->inputs; *entry; ++entry) {
    if (name == (*entry)->name) {
      // A matching entry with neither code is a valid choice that overrides nothing: the result is
      // null without an error, unlike a name that matches no entry.
      const bool named = (*entry)->positiveCode != nQVTNR100::kNoInputCode || (*entry)->negativeCode != nQVTNR100::kNoInputCode;
      return named ? *entry : nullptr;
    }
  }
  nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNamedInputUnknown);
  return nullptr;
}

void tAITerminalSubExpert::verifyTerminal(tStatus2& status) {
  if (status.isFatal()) return;
  // State and desired value are read once, before a coercion can write the attribute, so both
  // model checks judge the same setting. The comparison with the current value skips setValue when
  // the coerced value is already in force.
  const bool userSet = terminalConfiguration_.getState() == nQVMEL200::kStateUserSet;
  const i32 desired = terminalConfiguration_.getUserDesiredValue();
  if (userSet && modelFieldIs(board_, "4143") && desired == kDifferential &&
      terminalConfiguration_.getCurrentValue() != kPseudoDifferential)
    terminalConfiguration_.setValue(kPseudoDifferential, status);
  if (status.isNotFatal() && userSet && modelFieldIs(board_, "4127") && desired == kDifferential &&
      terminalConfiguration_.getCurrentValue() != kReferencedSingleEnded)
    terminalConfiguration_.setValue(kReferencedSingleEnded, status);
  // From here on a committed change of 6389 comes to commit below. Without a change handler the
  // strategy is not installed.
  if (changeHandler_ && status.isNotFatal()) physicalChannel_.setCommittalStrategy(this);
  if (!allowsRunningChanges(board_) && status.isNotFatal() && physicalChannel_.getState() == nQVMEL200::kStateUserSet)
    raiseForAttribute(status, kStatusRunningChangeNotAllowed, kLineRunningChangeInScanList, kPhysicalChannelID);
}

void tAITerminalSubExpert::checkOrGetFrontEndInput(u32 mode, tWideString& name, tStatus2& status) {
  if (status.isFatal()) return;
  if (mode != 0) {
    if (!name.assign(frontEndInput_.getCurrentValue().view())) status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  if (frontEndInput_.getCurrentValue() == name) return;
  tGenericStatusDescription description;
  // The two items share one key, so their order carries the meaning: first the name passed in,
  // then this channel's own input.
  description.addPropertyStringValue(kFrontEndInputID, name);
  description.addPropertyStringValue(kFrontEndInputID, frontEndInput_.getCurrentValue());
  nQVTNR100::raiseAtLine(status, kStatusFrontEndInputsDiffer, kSource, kLineFrontEndInputsDiffer, &description);
}

bool tAITerminalSubExpert::hasSameTerminal(tAITerminalSubExpert& other, tStatus2& status) {
  if (status.isFatal()) return false;
  if (terminalConfiguration_.get(status) != other.terminalConfiguration_.get(status)) return false;
  if (!(frontEndInput_.get(status) == other.frontEndInput_.get(status))) return false;
  // The names are compared without a device part.
  return physicalChannelName_ == other.physicalChannelName_;
}

u32 tAITerminalSubExpert::commit(nQVMEL200::tAttributeBase& attribute, tStatus2& status) {
  if (status.isFatal()) return nQVMEL200::kChangeNotApplied;
  // Repeats the board check of verifyTerminal for a change made while running; it looks at the
  // state of 6389 whichever attribute is committed.
  if (!allowsRunningChanges(board_) && physicalChannel_.getState() == nQVMEL200::kStateUserSet)
    raiseForAttribute(status, kStatusRunningChangeNotAllowed, kLineRunningChangeRefused, kPhysicalChannelID);
  if (owner_ && owner_->refusesChange(attribute, status))
    raiseForAttribute(status, kStatusChangeRefused, kLineChangeRefusedByOwner, attribute.getID());
  // Other attributes need no work here and count as applied if the checks above raised nothing.
  if (attribute.getID() == kPhysicalChannelID) {
    tWideString device, channel;
    nQVMSAI100::parseNameToComponentsW(physicalChannel_.getUserDesiredValue().view(), device, channel, status);
    if (status.isNotFatal() && checkChannelDevice(device, channel, status) && status.isNotFatal())
      switchPhysicalChannel(channel, status);
  }
  return status.isFatal() ? nQVMEL200::kChangeNotApplied : nQVMEL200::kChangeApplied;
}

bool tAITerminalSubExpert::checkChannelDevice(const tWideString& device, const tWideString& channel, tStatus2& status) {
  // A name without a device part means this channel's own device. When the configuration is no
  // endpoint, endpointDevice_ is empty and a name with a device part is refused.
  if (device.empty()) return true;
  if (device == endpointDevice_ && status.isNotFatal()) return true;
  tGenericStatusDescription description;
  nQVPAL100::tWString fullName(device.view());
  fullName.append(u'/');
  fullName.append(channel.view());
  addText(description, kReportKeyPhysicalChannel, fullName.view());
  addText(description, kReportKeyDevice, endpointDevice_.view());
  nQVTNR100::raiseAtLine(status, kStatusPhysicalChannelUnknown, kSource, kLineOtherDevice, &description);
  return false;
}

void tAITerminalSubExpert::switchPhysicalChannel(const tWideString& channel, tStatus2& status) {
  // Committing the name already in use ends here, without a notification or a new attribute
  // generation.
  if (status.isFatal() || channel == physicalChannelName_) return;
  u32 positive = nQVTNR100::kNoInputCode, negative = nQVTNR100::kNoInputCode, third = 0;
  // Must come before getMuxCodes, which leaves the codes alone while the accessory scans; the
  // handler then gets 269 for both.
  if (accessoryScans(status)) positive = negative = kNoMuxCode;
  getMuxCodes(channel, positive, negative, third, status);
  // Decided once, so that channelChanged can follow only where inputCodesChanged was called.
  const bool told = !deviceFlag_ && changeHandler_ && channelName_ && status.isNotFatal();
  // The handler gets the new codes before the name is replaced, so if it fails, the channel keeps
  // its old name.
  if (told) changeHandler_->inputCodesChanged(*channelName_, positive, negative, status);
  if (status.isNotFatal() && !physicalChannelName_.assign(channel.view())) status.setCode(nQVPAL100::kStatusMemoryFull);
  // What the channel computed from its attributes may rest on the name.
  nQVMEL200::tAttributeGeneration::advance();
  // Comes after the name and the generation have changed, so a handler that reads back from the
  // channel finds the new state.
  if (told && status.isNotFatal()) changeHandler_->channelChanged(*channelName_, status);
}
}  // namespace nQVTNX100
