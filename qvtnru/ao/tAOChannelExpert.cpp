/*
 * Sets up one analog-output channel with its attributes, its DAC and memory-mapped writer records
 * and its stream flavor, and turns reference and offset choices into select codes. The constructor
 * stops at the first error; its order is owners, capability initializer, records, stream flavor,
 * then values taken from the first channel. Afterwards getAttribute finds attributes by ID and
 * passes unknown IDs to the next expert. For an external source the parse functions check the
 * user's name against the board's list, resolve its code and store the qualified name. For an
 * internal one, referenceCode and offsetCode look up the voltage.
 */
#include "qvtnru/ao/tAOChannelExpert.h"

#include "framework/dbg/trace.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/tStreamFlavorFactory.h"
#include "qvtnru/ao/aoCapabilitySlots.h"
#include "qvtnru/experts/channelNameHelpers.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/stringConversion.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::iAttribute;

constexpr const char* kSource = "source/qvmfxx/ao/tAOChannelExpert";
constexpr i32 kLineIdentifierFailed = 145;
constexpr i32 kTraceKind = 105;
constexpr const char* kMemoryMappedWriterKind = "tAOMemoryMappedWriter";
constexpr u32 kEnvironmentUserMode = 1;
constexpr u32 kEnvironmentKernelMode = 2;

// The narrow class name of the board's AO supervisor entry (empty when the board names none).
nQVPAL100::tString supervisorClassName(const nQVTNR100::tBoardDescriptor* board, nQVTNR100::eAOClassName entry) {
  // A null anywhere on the way, the entry itself included, ends as the empty name.
  const char* name = board && board->ao && board->ao->supervisorClasses ? board->ao->supervisorClasses[entry] : "";
  return nQVPAL100::tString(name ? name : "");
}

void traceIdentifierFailure() {
  nQVMDBG100::trace(nQVTNR100::kComponentName, kSource, kLineIdentifierFailed, 0, kTraceKind,
                    "General Identifier Construction Failed.");
}
}  // namespace

// Sets no owner and runs no capability initializer; the collected attributes only get ID 0.
tAOChannelExpert::tAOChannelExpert() {
  nQVMEL200::tAttributeBase* attributes[kAttributeCount];
  collectAttributes(attributes);
  for (nQVMEL200::tAttributeBase* attribute : attributes) attribute->setID(0);
}

tAOChannelExpert::tAOChannelExpert(nQVORB100::tObject* owner, const nQVTNR100::tBoardDescriptor* board,
                                   const nQVORB100::tGUID& deviceGUID, nQVMEL200::iChannelExpert* next,
                                   tAOChannelExpert* firstChannel, const tWideString& name, u32 dacIndex,
                                   iAOCalibrationDataRetriever* retriever,
                                   nQVMRU220::iTerminalUtilities* terminalUtilities, u32 devicePropertyFlag,
                                   tStatus2& status)
    : tScalingChannelExpert(name, owner, next, status),
      boardDescriptor_(board),
      deviceGUID_(deviceGUID),
      terminalUtilities_(terminalUtilities),
      bipolarRange_(1),
      offsetSourceCode_(7),
      dacIndex_(dacIndex),
      calibrationDataRetriever_(retriever),
      devicePropertyFlag_(devicePropertyFlag) {
  // A problem with the value storage of these four ends construction before owners are set or the
  // initializer writes to any attribute.
  attr8786_.checkValueStorage(status);
  attr8788_.checkValueStorage(status);
  attr6438_.checkValueStorage(status);
  attr6449_.checkValueStorage(status);
  if (status.isFatal()) return;

  nQVMEL200::tAttributeBase* attributes[kAttributeCount];
  collectAttributes(attributes);
  // The owner serves in two roles: here it owns the attributes, further down it is the settings
  // manager of both records. It has to implement both interfaces.
  nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
  for (nQVMEL200::tAttributeBase* attribute : attributes) attribute->setOwner(attributeOwner);

  runCapabilityInitializer(status);
  // Comes after the initializer, so that the empty list is the default that stays.
  attr6449_.setDefaultValue(nQVMEL200::tF64List(), status);
  if (status.isFatal()) return;

  // The DAC record belongs to the kernel-mode environment and the memory-mapped writer to the
  // user-mode one.
  const nQVMRL100::tEnvironmentID kernelMode(kEnvironmentKernelMode, 0, status);
  const nQVMRL100::tEnvironmentID userMode(kEnvironmentUserMode, 0, status);
  if (status.isFatal()) return;
  nQVMRU220::iPrimitiveSettingsManager* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);

  // Device GUID, kind text and DAC index together name a record. The two records of a channel
  // differ in the kind, those of different channels on a device in the index.
  const nQVMRL100::tGeneralIdentifier dacIdentifier(deviceGUID_, nQVTNR100::kPrimitiveKindTexts[nQVTNR100::kKindAODAC],
                                                    dacIndex_, status);
  if (status.isFatal()) {
    traceIdentifierFailure();
    return;
  }
  dacSettings_.initialize(manager, kernelMode, dacIdentifier,
                          supervisorClassName(boardDescriptor_, nQVTNR100::kAODACSupervisor), status);
  if (status.isFatal()) return;
  const nQVMRL100::tGeneralIdentifier memoryMappedIdentifier(deviceGUID_, kMemoryMappedWriterKind, dacIndex_, status);
  if (status.isFatal()) {
    traceIdentifierFailure();
    return;
  }
  memoryMappedSettings_.initialize(manager, userMode, memoryMappedIdentifier,
                                   supervisorClassName(boardDescriptor_, nQVTNR100::kAOMemoryMappedSupervisor), status);
  if (status.isFatal()) return;

  outputStreamFlavor_ = nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status);
  if (status.isFatal()) return;
  // Runs last because the capability initializer works on the same attributes and could otherwise
  // change the values taken over. A null firstChannel leaves this channel with its own values.
  if (firstChannel) takeOverFirstChannel(*firstChannel, status);
}

tAOChannelExpert::~tAOChannelExpert() {
  // A destructor has no caller to report to, so an error from the release ends in this local
  // status.
  tStatus2 dropped;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(outputStreamFlavor_, dropped);
  outputStreamFlavor_ = nullptr;
}

void tAOChannelExpert::collectAttributes(nQVMEL200::tAttributeBase** out) {
  // The list must have exactly kAttributeCount entries. A shorter one would still compile and
  // leave null pointers at the end, which both constructors dereference.
  nQVMEL200::tAttributeBase* all[kAttributeCount] = {
      &attr6202_, &attr307_,  &attr6190_, &attr6189_, &attr6286_, &attr6271_, &attr4360_, &attr4484_, &attr4486_,
      &attr4487_, &attr4361_, &attr308_,  &attr6204_, &attr6287_, &attr6192_, &attr304_,  &attr8786_, &attr306_,
      &attr6194_, &attr8788_, &attr8787_, &attr8789_, &attr6449_, &attr6438_, &attr6187_, &attr6188_};
  for (u32 i = 0; i < kAttributeCount; ++i) out[i] = all[i];
}

// 8787, 8788 and 8789 are visible to the initializer while it runs.
void tAOChannelExpert::runCapabilityInitializer(tStatus2& status) {
  // While this is 0, getAttribute shows 8787 to 8789 on every board, so the initializer can reach
  // them even where they are hidden later.
  capabilitiesInitialized_ = 0;
  tChannelExpertAttributeProvider provider(this);
  runAOCapabilitySlot(boardDescriptor_, &nQVTNR100::tBoardRangeInitializerEntry::aoChannelRanges, provider, kSource,
                      status);
  // Reached after a failed initializer too; from here on the board's offset range count alone
  // decides whether the three are visible.
  capabilitiesInitialized_ = 1;
}

// The current values only; default, user-desired values and state words stay this channel's.
void tAOChannelExpert::takeOverFirstChannel(tAOChannelExpert& first, tStatus2& status) {
  const i32 mechanism = first.attr308_.get(status);
  // Each value is stored only after its read succeeded, so a failed read does not overwrite this
  // channel's value.
  if (status.isNotFatal()) attr308_.setValue(mechanism, status);
  const i32 condition = first.attr6204_.get(status);
  if (status.isNotFatal()) attr6204_.setValue(condition, status);
  const u32 memoryMapping = first.attr6287_.get(status);
  if (status.isNotFatal()) attr6287_.setValue(memoryMapping, status);
  const u32 groundReference = first.attr6192_.get(status);
  if (status.isNotFatal()) attr6192_.setValue(groundReference, status);
}

// The lookup with two numbers finds nothing and reports no error.
iAttribute* tAOChannelExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }

iAttribute* tAOChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  switch (id) {
    case 6202: return &attr6202_;
    case 307: return &attr307_;
    case 6190: return &attr6190_;
    case 6189: return &attr6189_;
    case 6286: return &attr6286_;
    case 6271: return &attr6271_;
    case 4360: return &attr4360_;
    case 4484: return &attr4484_;
    case 4486: return &attr4486_;
    case 4487: return &attr4487_;
    case 4361: return &attr4361_;
    case 308: return &attr308_;
    case 6204: return &attr6204_;
    case 6287: return &attr6287_;
    case 6192: return &attr6192_;
    case 304: return &attr304_;
    case 8786: return &attr8786_;
    case 306: return &attr306_;
    case 6194: return &attr6194_;
    case 6449: return &attr6449_;
    case 6438: return &attr6438_;
    case 6187: return &attr6187_;
    case 6188: return &attr6188_;
    case 8787:
    case 8788:
    case 8789: {
      // With a rangeOffsetCount of 1 there is no offset to choose and the three stay hidden; from
      // 2 on they are visible. A hidden one gives null at once, without asking the next expert.
      const bool visible = capabilitiesInitialized_ == 0 ||
                           (boardDescriptor_ && boardDescriptor_->ao && boardDescriptor_->ao->rangeOffsetCount > 1);
      if (!visible) return nullptr;
      if (id == 8787) return &attr8787_;
      // The two attributes have different value types, so the conditional needs the cast to arrive
      // at a common pointer type.
      return id == 8788 ? static_cast<iAttribute*>(&attr8788_) : &attr8789_;
    }
    default:
      // An ID that nobody in the chain knows ends as null without an error, so callers must test
      // the pointer as well as the status.
      return next_ ? next_->getAttribute(id, status) : nullptr;
  }
}

void tAOChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  // Attributes 6449 and 6188 are not exported. The members are taken directly, so 8787 to 8789 are
  // exported even on a board where getAttribute hides them.
  const nQVMEL200::tAttributeBase* exported[kExportedCount] = {
      &attr6202_, &attr307_,  &attr6190_, &attr6189_, &attr6286_, &attr6271_, &attr4360_, &attr4484_,
      &attr4486_, &attr4487_, &attr4361_, &attr308_,  &attr6204_, &attr6287_, &attr8786_, &attr306_,
      &attr6194_, &attr6192_, &attr8788_, &attr8787_, &attr8789_, &attr304_,  &attr6438_, &attr6187_};
  for (const nQVMEL200::tAttributeBase* attribute : exported) attribute->exportUserDesiredValue(writer, status);
}

nQVORB100::tObject* tAOChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  return outputChannelInterface(*this, c, status);
}

nQVORB100::tObject* tAOChannelExpert::outputChannelInterface(nQVORB100::tObject& expert, const nQVORB100::tClass& c,
                                                             tStatus2& status) {
  // The answer is the expert itself, seen as a tObject, and not a new object. Any other class
  // gives null without an error.
  if (status.isFatal()) return nullptr;
  if (nQVORB100::isClassOf(c, nQVMSEL200::iOutputProviderExpert::___classID) ||
      nQVORB100::isClassOf(c, nQVMEL200::iChannelExpertScaler::___classID))
    return &expert;
  return nullptr;
}

nQVMSEL200::iOutputExpression* tAOChannelExpert::getOutputExpression(u32& count) {
  count = 1;
  // Points into the expert, so the caller must not delete it or use it after the expert is gone.
  return &limitVerifyingExpression_;
}

// External sources.
namespace {
constexpr i32 kStatusSourceNotInTable = -50150;
constexpr i32 kStatusSourceNotAllowed = -200077;
constexpr i32 kStatusSourceValueNotSet = -200540;
constexpr i32 kStatusSourceWithGroundReference = -200974;
// Returned with every error, but also the regular code of a 0 V offset in kOffsetCodeTable. Only
// the status tells the two apart.
constexpr u32 kNoSourceCode = 7;
constexpr u32 kSourceListReference = 0;
constexpr u32 kSourceListOffset = 1;
constexpr i32 kLineCodeForName = 704;

// Per list selector: the own-output and not-in-table lines of the resolve, the parse's lines.
struct tSourceLines {
  i32 ownOutput;
  i32 notInTable;
  i32 valueNotSet;
  i32 notAccepted;
};
// Indexed directly by the list selector, so the reference row must stay first and the offset row
// second.
constexpr tSourceLines kSourceLines[] = {{749, 757, 2274, 2360}, {836, 844, 2417, 2496}};

const nQVTNX100::tAOSourceRow* sourceTable(u32 list, u32& count) {
  // An unknown selector keeps the count at 0. The offset table is then still returned, but loops
  // bounded by the count do not read it.
  count = 0;
  if (list == kSourceListReference) count = std::size(kAOReferenceSourceTable);
  if (list == kSourceListOffset) count = std::size(kAOOffsetSourceTable);
  return list == kSourceListReference ? kAOReferenceSourceTable : kAOOffsetSourceTable;
}

// The DAC whose output a select code names; -1 for none.
i32 dacOfSourceCode(u32 code) { return code >= 8 && code <= 11 ? static_cast<i32>(code - 8) : -1; }

bool isUserSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateUserSet; }
}  // namespace

const char* const* tAOChannelExpert::sourceList(u32 list) const {
  // The lists end with a null entry. Callers treat a null list like an empty one, so a board
  // without analog output simply offers no names.
  if (!boardDescriptor_ || !boardDescriptor_->ao) return nullptr;
  if (list == kSourceListReference) return boardDescriptor_->ao->referenceSourceNames;
  if (list == kSourceListOffset) return boardDescriptor_->ao->offsetSourceNames;
  return nullptr;
}

u32 tAOChannelExpert::sourceCodeForName(const nQVPAL100::tString& name, u32 list, tStatus2& status) {
  if (status.isFatal()) return kNoSourceCode;
  u32 count = 0;
  const tAOSourceRow* table = sourceTable(list, count);
  // Compares the narrow text exactly and accepts the channel's own output; leaving that out is up
  // to the caller, as in allowedSourceNames.
  for (u32 i = 0; i < count; ++i)
    if (name.view() == std::string_view(table[i].name)) return table[i].code;
  nQVTNR100::raiseAtLine(status, kStatusSourceNotInTable, kSource, kLineCodeForName);
  return kNoSourceCode;
}

bool tAOChannelExpert::isSourceNameAllowed(const tWideString& name, u32 list, tStatus2& status) {
  if (status.isFatal()) return false;
  // Only asks whether the board lists the name. The channel's own output passes here and is
  // refused later by resolveSourceCode, which reports a more specific set of alternatives.
  const char* const* names = sourceList(list);
  for (; names && *names && status.isNotFatal(); ++names) {
    tWideString wide;
    nQVTNR100::toByteVector(nQVPAL100::tString(*names), wide, status);
    if (status.isNotFatal() && wide == name) return true;
  }
  return false;
}

void tAOChannelExpert::formatSourceNameForReport(const nQVORB100::tGUID& device, const nQVPAL100::tString& source,
                                                 const tWideString& sample, tWideString& result, tStatus2& status) {
  if (status.isFatal()) return;
  if (!terminalUtilities_) {
    QVTNR_RAISE(status, -50004);
    return;
  }
  tWideString qualified;
  terminalUtilities_->qualifyName(device, source, qualified, status);
  // The sample only decides the form of the result: is it a physical channel of this board or a
  // terminal? The text itself comes from qualifyName above.
  tDeviceQualifiedName* split = splitDeviceQualifiedName(sample, status);
  const bool physical = split && split->channel && boardDescriptor_ && isBoardPhysicalChannel(*split, *boardDescriptor_, status);
  // Released before the status is looked at, so the error return below does not leak it.
  deleteDeviceQualifiedName(split);
  if (status.isFatal()) return;
  // Physical channels are reported without the first character of the qualified name: a qualified
  // "/Dev1/ao1" would become "Dev1/ao1". Terminals keep the full text, and the empty test protects
  // substr(1).
  if (physical && !qualified.empty())
    result.assign(qualified.view().substr(1));
  else
    result.assign(qualified.view());
}

void tAOChannelExpert::allowedSourceNames(nQVPAL100::tVector<tWideString>& names, u32 list, tStatus2& status) {
  if (status.isFatal()) return;
  for (const char* const* entry = sourceList(list); entry && *entry && status.isNotFatal(); ++entry) {
    const nQVPAL100::tString narrow(*entry);
    tWideString wide;
    nQVTNR100::toWideString(narrow, wide, status);
    // Each listed name needs a row in the code table. One without a row raises -50150 here and
    // ends the whole list.
    const u32 code = sourceCodeForName(narrow, list, status);
    if (status.isFatal()) return;
    // A DAC cannot take its own output as source: for DAC 1 the name with code 9 is left out.
    if (dacOfSourceCode(code) == static_cast<i32>(dacIndex_)) continue;
    tWideString reported;
    formatSourceNameForReport(deviceGUID_, narrow, wide, reported, status);
    if (status.isNotFatal() && !names.push_back(reported)) status.setCode(nQVPAL100::kStatusMemoryFull);
  }
}

u32 tAOChannelExpert::resolveSourceCode(const tWideString& name, u32 list, tStatus2& status) {
  if (status.isFatal()) return kNoSourceCode;
  u32 count = 0;
  const tAOSourceRow* table = sourceTable(list, count);
  const tAOSourceRow* row = nullptr;
  tWideString rowName;
  // Stops at the first match, so rowName still holds the matched row's text when the own-output
  // branch compares against it.
  for (u32 i = 0; i < count && !row && status.isNotFatal(); ++i) {
    nQVTNR100::toWideString(nQVPAL100::tString(table[i].name), rowName, status);
    if (status.isNotFatal() && rowName == name) row = &table[i];
  }
  if (status.isFatal()) return kNoSourceCode;
  if (!row) {
    nQVTNR100::raiseAtLine(status, kStatusSourceNotInTable, kSource, kSourceLines[list].notInTable);
    return kNoSourceCode;
  }
  // The name is known but leads back to this very DAC. The error therefore carries the other names
  // of the board's list as the permitted values.
  if (dacOfSourceCode(row->code) == static_cast<i32>(dacIndex_)) {
    nQVPAL100::tVector<tWideString> others;
    for (const char* const* entry = sourceList(list); entry && *entry && status.isNotFatal(); ++entry) {
      const nQVPAL100::tString narrow(*entry);
      tWideString wide;
      nQVTNR100::toWideString(narrow, wide, status);
      if (status.isFatal() || wide == rowName) continue;
      tWideString reported;
      formatSourceNameForReport(deviceGUID_, narrow, wide, reported, status);
      if (status.isNotFatal() && !others.push_back(reported)) status.setCode(nQVPAL100::kStatusMemoryFull);
    }
    nQVMEL200::tAttribute<tWideString>& nameAttribute = list == kSourceListReference ? attr8786_ : attr8788_;
    if (status.isNotFatal()) {
      // Reports the attribute's user-desired value and not the name argument, which may already
      // have lost its device part.
      const nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription<tWideString> description(
          nameAttribute.getUserDesiredValue(), nameAttribute.getID(), others, status);
      nQVTNR100::raiseAtLine(status, kStatusSourceNotAllowed, kSource, kSourceLines[list].ownOutput, &description);
    }
  }
  // Reached after the own-output error as well, so callers must check the status before they rely
  // on the code.
  return row->code;
}

u32 tAOChannelExpert::resolveReferenceSourceCode(const tWideString& name, tStatus2& status) {
  return resolveSourceCode(name, kSourceListReference, status);
}

u32 tAOChannelExpert::resolveOffsetSourceCode(const tWideString& name, tStatus2& status) {
  return resolveSourceCode(name, kSourceListOffset, status);
}

void tAOChannelExpert::parseExternalReferenceSource(tStatus2& status) { parseExternalSource(kSourceListReference, status); }

void tAOChannelExpert::parseExternalOffsetSource(tStatus2& status) { parseExternalSource(kSourceListOffset, status); }

void tAOChannelExpert::parseExternalSource(u32 list, tStatus2& status) {
  if (status.isFatal()) return;
  const bool reference = list == kSourceListReference;
  const tSourceLines& lines = kSourceLines[list];
  // These references select the reference or the offset set once; what is written through them
  // below changes the channel's own members.
  nQVMEL200::tAttribute<f64>& value = reference ? attr6194_ : attr8789_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSourceSelection>& selection = reference ? attr306_ : attr8787_;
  nQVMEL200::tAttribute<tWideString>& nameAttribute = reference ? attr8786_ : attr8788_;
  u32& code = reference ? referenceSourceCode_ : offsetSourceCode_;

  // An external source needs its voltage from the user, as a default says nothing about the signal
  // connected. The error names the selection that made the value necessary.
  if (!isUserSet(value)) {
    nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
    description.addPropertyEnumValue(selection.getID(), static_cast<i32>(selection.getCurrentValue()));
    nQVTNR100::raiseAtLine(status, kStatusSourceValueNotSet, kSource, lines.valueNotSet, &description);
    return;
  }
  // Applies to the reference only: a non-zero 6192 and an external reference exclude each other,
  // and the error reports both attributes.
  if (reference && attr6192_.getCurrentValue() != 0) {
    nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription description;
    description.addU32Attribute(attr6192_.getID(), attr6192_.getCurrentValue());
    description.addEnumAttribute(selection.getID(), static_cast<i32>(selection.getCurrentValue()));
    nQVTNR100::raiseAtLine(status, kStatusSourceWithGroundReference, kSource, 2281, &description);
    return;
  }

  const tWideString& requested = nameAttribute.getUserDesiredValue();
  tDeviceQualifiedName* split = splitDeviceQualifiedName(requested, status);
  if (!split) return;
  bool accepted = false;
  tWideString stored;
  // A name is tried as a physical channel first. Once it is one, it is not tried as a terminal,
  // even if it is refused for its device or the board's list.
  if (split->channel && isBoardPhysicalChannel(*split, *boardDescriptor_, status)) {
    // A name without a device part counts as this device's.
    const bool onDevice = !split->device || isNameOnDevice(*split, deviceGUID_, terminalUtilities_, status);
    if (onDevice && isSourceNameAllowed(*split->channel, list, status)) {
      accepted = true;
      code = resolveSourceCode(*split->channel, list, status);
      // With a device part the user's own text is kept; a bare channel name is completed with the
      // device, so that the stored name is qualified in both cases.
      if (split->device)
        stored = requested;
      else
        stored = qualifyChannelName(*split, deviceGUID_, terminalUtilities_, status);
    }
  } else if (status.isNotFatal() && terminalUtilities_) {
    // Terminal names come apart into device and terminal. Both must fit: this device's GUID and an
    // entry of the board's list.
    nQVORB100::tGUID device{};
    nQVPAL100::tString terminal;
    terminalUtilities_->splitTerminalName(requested, deviceGUID_, device, terminal, status);
    tWideString wide;
    nQVTNR100::toWideString(terminal, wide, status);
    if (status.isNotFatal() && device == deviceGUID_ && isSourceNameAllowed(wide, list, status)) {
      accepted = true;
      code = resolveSourceCode(wide, list, status);
      // Unlike a channel name with a device part, a terminal name is built anew and does not keep
      // the user's spelling.
      terminalUtilities_->qualifyName(deviceGUID_, terminal, stored, status);
    }
  }
  // Both branches meet here, so the split is released once, whether the name was accepted, refused
  // or ended in an error.
  deleteDeviceQualifiedName(split);
  if (status.isFatal()) return;
  if (accepted) {
    // Changes the current value; the user-desired one keeps what was asked for.
    nameAttribute.setValue(stored, status);
    return;
  }
  // Nothing matched, and the error lists what this channel could use, without its own output.
  nQVPAL100::tVector<tWideString> allowed;
  allowedSourceNames(allowed, list, status);
  if (status.isFatal()) return;
  const nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription<tWideString> description(
      requested, nameAttribute.getID(), allowed, status);
  nQVTNR100::raiseAtLine(status, kStatusSourceNotAllowed, kSource, lines.notAccepted, &description);
}

// Internal select codes.
namespace {
struct tSelectCodeRow {
  f64 volts;
  u32 code;
};
// Volts to select code: a 10 V reference gives code 0, a 2 V reference gives code 5.
constexpr tSelectCodeRow kReferenceCodeTable[] = {{10.0, 0}, {5.0, 1}, {2.0, 5}, {1.0, 6}};
constexpr tSelectCodeRow kOffsetCodeTable[] = {{5.0, 1}, {0.0, 7}};
constexpr i32 kLineReferenceCode = 601;
constexpr i32 kLineOffsetCode = 625;

template <std::size_t N>
u32 selectCode(const tSelectCodeRow (&table)[N], f64 volts, i32 line, tStatus2& status) {
  if (status.isFatal()) return kNoSourceCode;
  // The tolerance absorbs rounding in computed voltages: 5.00000001 still finds the 5.0 row and
  // gives code 1. A voltage without a row, such as 4.0, raises -50150.
  for (const tSelectCodeRow& row : table)
    if (nQVTNR100::tTolerantDouble::equalWithin(volts, row.volts, 1e-7)) return row.code;
  nQVTNR100::raiseAtLine(status, kStatusSourceNotInTable, kSource, line);
  return kNoSourceCode;
}
}  // namespace

u32 tAOChannelExpert::referenceCode(f64 volts, tStatus2& status) {
  return selectCode(kReferenceCodeTable, volts, kLineReferenceCode, status);
}

u32 tAOChannelExpert::offsetCode(f64 volts, tStatus2& status) {
  return selectCode(kOffsetCodeTable, volts, kLineOffsetCode, status);
}
}  // namespace nQVTNX100
