/*
 * Works out which connector pins one AI channel uses and publishes their names through string
 * attributes. computeNames asks the terminal sub-expert for the multiplexer codes, uses them as
 * keys into the board's pin table and lets one of two generators write the names, one for model
 * "QV-4147" and one for other boards. The names sit in this object's own attribute map, while the
 * settings that shape them are read from the channel's map. initialize must come first, and after
 * one successful run computeNames does nothing more.
 */
#include "qvtnru/ai/tAIWiringSubExpert.h"

#include <cstdarg>
#include <cstdio>

#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/runtime/boardTableLookups.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using tWideString = tAIWiringSubExpert::tWideString;

constexpr u32 kWiringHash = 2;
constexpr u32 kBridgeConfigurationID = 135;
constexpr u32 kExcitationSourceID = 6132;
constexpr u32 kVoltageOrCurrentID = 6134;
constexpr u32 kResistanceConfigurationID = 6273;
constexpr i32 kQuarterBridge = 10270;
constexpr i32 kExternalExcitation = 10167;
constexpr i32 kVoltageExcitation = 10322;
// Has to equal the ground code that getMuxCodes gives for the negative side; generateNames
// recognizes a grounded channel by it.
constexpr u32 kGroundCode = 257;
// Excitation pins have table keys derived from the positive code: positive 3 leads to keys 403 and
// 411.
constexpr u32 kExcitationKeyOffset = 400;
constexpr u32 kSecondExcitationKeyOffset = 408;
// Becomes -1 as the signed table key. It does not depend on the channel, so each channel of a
// board finds the same entry.
constexpr u32 kQuarterBridgeKey = 0xFFFFFFFF;
// Names are cut to this many characters.
constexpr std::size_t kNameLength = 63;

// The text of `format` (ASCII) as a name.
tWideString formatName(const char* format, ...) {
  // One more than the name length, for the terminator; vsnprintf cuts longer text and still
  // terminates it.
  char text[kNameLength + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  tWideString name;
  for (const char* c = text; *c; ++c) name.append(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  return name;
}
// A missing entry gives an empty name, so callers can pass a lookup result on unchecked.
tWideString pinName(const nQVTNR100::tBoardPinEntry* entry) {
  return entry ? formatName("%d", static_cast<i32>(entry->pin)) : tWideString();
}
tWideString entryName(const nQVTNR100::tBoardPinEntry& entry) {
  const std::u16string_view name = entry.name ? std::u16string_view(entry.name) : std::u16string_view();
  return tWideString(name.substr(0, kNameLength));
}
i32 asI32(u32 v) { return static_cast<i32>(v); }
}  // namespace

// attributes_ lists each attribute for the loops in initialize. An attribute added to the class
// must be listed here too, or it is neither registered nor given its empty default.
tAIWiringSubExpert::tAIWiringSubExpert()
    : generatedName_(8649),
      positiveInput_(8654),
      negativeInput_(8655),
      pinEntryName_(8853),
      moduleQuarterBridge_(8650),
      voltageExcitationPositive_(8659),
      moduleExcitationPositive_(10676),
      voltageExcitationNegative_(8660),
      moduleExcitationNegative_(10677),
      quarterBridge_(8677),
      excitationPositive_(8657),
      excitationNegative_(8658),
      attributes_{&generatedName_,          &positiveInput_,           &negativeInput_,
                  &pinEntryName_,           &moduleQuarterBridge_,     &voltageExcitationPositive_,
                  &moduleExcitationPositive_, &voltageExcitationNegative_, &moduleExcitationNegative_,
                  &quarterBridge_,          &excitationPositive_,      &excitationNegative_} {}

void tAIWiringSubExpert::initialize(tMFXAttributeMap& channelAttributes, nQVMEL200::iAttributeOwner* owner,
                                    const nQVTNR100::tBoardDescriptor* board, tStatus2& status) {
  if (status.isFatal()) return;
  board_ = board;
  channelAttributes_ = &channelAttributes;
  // May stay null; pin then finds nothing and the pin names come out empty.
  pinTable_ = board && board->channels ? board->channels->pinTable : nullptr;
  attributeMap_.wire(owner, attributeHash(kWiringHash), status);
  for (nQVMEL200::tAttribute<tWideString>* a : attributes_) {
    if (status.isNotFatal()) a->checkValueStorage(status);
    attributeMap_.addAttribute(*a, status);
  }
  const tWideString empty;
  for (nQVMEL200::tAttribute<tWideString>* a : attributes_) a->setDefaultValue(empty, status);
}

void tAIWiringSubExpert::computeNames(tAITerminalSubExpert& terminal, tStatus2& status) {
  if (status.isFatal() || generated_) return;
  // Preset because getMuxCodes leaves them unchanged while the accessory scans the channel.
  u32 positive = nQVTNR100::kNoInputCode, negative = nQVTNR100::kNoInputCode, third = 0;
  terminal.getMuxCodes(terminal.getPhysicalChannelName(), positive, negative, third, status);
  terminal.getChannelClass();
  // Called for its status only: a measurement type without an analog-input row raises an error
  // here, before a name is written.
  terminal.getMeasurementIndex(status);
  if (status.isFatal()) return;
  if (modelFieldIs(board_, "QV-4147"))
    generateModuleNames(positive, negative, status);
  else
    generateNames(positive, negative, status);
  // Set only on success, so a failed run can be repeated.
  if (status.isNotFatal()) generated_ = 1;
}

const nQVTNR100::tBoardPinEntry* tAIWiringSubExpert::pin(u32 key) const {
  return pinTable_ ? nQVTNRLP100::findEntryByKey(*pinTable_, asI32(key)) : nullptr;
}

// Reads an i32 setting of the channel, its current or its desired value. The callers' fallback of
// 0 equals none of the values they compare with, so a missing attribute selects the ordinary case.
i32 tAIWiringSubExpert::channelValue(u32 id, bool current, i32 fallback, tStatus2& status) {
  auto* attribute =
      nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(channelAttributes_ ? channelAttributes_->getAttribute(id, status) : nullptr);
  if (!attribute) return fallback;
  return current ? attribute->getCurrentValue() : attribute->getUserDesiredValue();
}

void tAIWiringSubExpert::write(nQVMEL200::tAttribute<tWideString>& attribute, const tWideString& name, tStatus2& status) {
  // After the first error the remaining writes do nothing, so the generators can write in sequence
  // without checks of their own.
  if (status.isNotFatal()) attribute.setValue(name, status);
}

void tAIWiringSubExpert::generateNames(u32 positive, u32 negative, tStatus2& status) {
  if (status.isFatal()) return;
  tWideString a, b, firstExcitation, secondExcitation, quarterBridge;
  // With pin numbers as names, positive 2 and negative 10 give the pins of entries 2 and 10, and a
  // negative of 257 gives "AIGND/2".
  if (pinTable_) {
    if (const nQVTNR100::tBoardPinEntry* e = pin(positive)) {
      a = pinName(e);
      if (negative == kGroundCode)
        b = formatName("AIGND/%d", asI32(positive));
      else
        b = pinName(pin(negative));
      write(pinEntryName_, entryName(*e), status);
    } else if (modelFieldIs(board_, "4127") && channelValue(kResistanceConfigurationID, false, 0, status) == 3) {
      // Reached only when the positive code has no entry, so the positive name stays empty;
      // positive 2 gives "AIGND/402".
      b = formatName("AIGND/%d", asI32(positive + kExcitationKeyOffset));
    } else if (const nQVTNR100::tBoardPinEntry* n = pin(negative)) {
      b = pinName(n);
      write(pinEntryName_, entryName(*n), status);
    }
    firstExcitation = pinName(pin(positive + kExcitationKeyOffset));
    secondExcitation = pinName(pin(positive + kSecondExcitationKeyOffset));
    quarterBridge = pinName(pin(kQuarterBridgeKey));
  }
  // The same two pins go to either the voltage pair or the other excitation pair. The pair not
  // chosen is written empty, so a pin is never named in both.
  const bool voltage = channelValue(kVoltageOrCurrentID, false, 0, status) == kVoltageExcitation;
  const tWideString empty;
  write(generatedName_, empty, status);
  write(positiveInput_, a, status);
  write(negativeInput_, b, status);
  write(voltageExcitationPositive_, voltage ? firstExcitation : empty, status);
  write(voltageExcitationNegative_, voltage ? secondExcitation : empty, status);
  write(excitationPositive_, voltage ? empty : firstExcitation, status);
  write(excitationNegative_, voltage ? empty : secondExcitation, status);
  write(quarterBridge_, quarterBridge, status);
}

void tAIWiringSubExpert::generateModuleNames(u32 positive, u32 negative, tStatus2& status) {
  if (status.isFatal()) return;
  const tWideString empty;
  // The positive code doubles as the channel number in the names.
  const i32 channel = asI32(positive);
  // A board without a pin table names no pin, as a pin the table lacks.
  if (const nQVTNR100::tBoardPinEntry* e = pin(positive)) {
    // A quarter bridge uses fixed labels, not pin numbers: code 3 gives "CH3/IN+", "CH3/QTR" and
    // "CH3/EX+". The entry found above is still required. The current value decides here, while
    // generateNames goes by desired values.
    if (channelValue(kBridgeConfigurationID, true, 0, status) == kQuarterBridge) {
      write(positiveInput_, formatName("CH%d/IN+", channel), status);
      write(quarterBridge_, formatName("CH%d/QTR", channel), status);
      write(voltageExcitationPositive_, formatName("CH%d/EX+", channel), status);
      write(negativeInput_, empty, status);
      write(voltageExcitationNegative_, empty, status);
      write(moduleQuarterBridge_, tWideString(u"QV-4147_qtr"), status);
    } else {
      // A missing pin gives an empty name, not a bare "CH3/" prefix.
      const auto pinOf = [&](u32 key) {
        const nQVTNR100::tBoardPinEntry* p = pin(key);
        return p ? formatName("CH%d/%d", channel, asI32(p->pin)) : tWideString();
      };
      write(positiveInput_, formatName("CH%d/%d", channel, asI32(e->pin)), status);
      write(negativeInput_, pinOf(negative), status);
      write(voltageExcitationPositive_, pinOf(positive + kExcitationKeyOffset), status);
      write(voltageExcitationNegative_, pinOf(positive + kSecondExcitationKeyOffset), status);
      write(quarterBridge_, empty, status);
      write(moduleQuarterBridge_, empty, status);
    }
    write(pinEntryName_, entryName(*e), status);
  } else {
    write(positiveInput_, empty, status);
    write(negativeInput_, empty, status);
    write(voltageExcitationPositive_, empty, status);
    write(voltageExcitationNegative_, empty, status);
    write(quarterBridge_, empty, status);
  }
  // Independent of the pin table: external excitation is named even when the positive code has no
  // entry.
  const bool external = channelValue(kExcitationSourceID, true, 0, status) == kExternalExcitation;
  write(moduleExcitationPositive_, external ? tWideString(u"EX+") : empty, status);
  write(moduleExcitationNegative_, external ? tWideString(u"EX-") : empty, status);
}
}  // namespace nQVTNX100
