/*
 * Models carriers that condition signals between their modules and a board's connector. insert()
 * fills the slots under the rules of the carrier model, and setInputSignal() keeps a signal in its
 * module and passes the conditioned value to the board input that boardInput() computes. Outputs
 * run the other way: moduleOutput() reads the board's DAC voltage at the time of the call and
 * stores nothing.
 */
#include "emulator/tKCMCarrier.h"

#include <cstring>

#include "emulator/tBoard.h"

namespace nTarnEmu {
namespace {
constexpr u32 kKS5645 = 1146;
constexpr u32 kKS5650 = 28926;
constexpr u32 kKCM68 = 29129;
constexpr u32 kStackOffset = 8;  // a module's second input, and a stacked module's slot over the one below
constexpr u32 kInputsPerConnector = 16;
constexpr u32 kKS5645FirstOutputSlot = 16;
constexpr u32 kKS5650FirstOutputSlot = 8;

// Carriers keep a pointer into this table, and slotCount fixes the size of their slots_.
constexpr tKCMCarrierModel kModels[] = {
    {kKS5645, "KS-5645", 20},
    {kKS5650, "KS-5650", 10},
    {kKCM68, "KCM-68", 4},
};

using K = tKCMChannelKind;
bool isInput(K kind) { return kind == K::kAnalogInput; }
bool isDigital(K kind) { return kind == K::kDigitalInput || kind == K::kDigitalOutput; }
bool isOutput(K kind) { return kind == K::kAnalogOutput || kind == K::kCurrentOutput; }
}  // namespace

const tKCMCarrierModel* findKCMCarrierModel(u32 productNumber) {
  for (const tKCMCarrierModel& m : kModels)
    if (m.productNumber == productNumber) return &m;
  return nullptr;
}

const tKCMCarrierModel* findKCMCarrierModelByName(const char* name) {
  for (const tKCMCarrierModel& m : kModels)
    if (!std::strcmp(m.name, name)) return &m;
  return nullptr;
}

std::unique_ptr<tKCMCarrier> tKCMCarrier::create(u32 productNumber, const std::u16string& identifier,
                                                 std::string& error, const nQVORB100::tGUID& guid) {
  const tKCMCarrierModel* model = findKCMCarrierModel(productNumber);
  if (!model) {
    error = "no emulated carrier has the product number " + std::to_string(productNumber);
    return nullptr;
  }
  return std::unique_ptr<tKCMCarrier>(new tKCMCarrier(*model, identifier, guid));
}

tKCMCarrier::tKCMCarrier(const tKCMCarrierModel& model, const std::u16string& identifier,
                         const nQVORB100::tGUID& guid)
    : model_(&model), identifier_(identifier), guid_(guid), slots_(model.slotCount) {}

// The board's GUID with the connector in its third field.
void tKCMCarrier::cabled() {
  // A GUID given to create() or derived earlier stays. On connector 1 the derived one has 0xCA01
  // as its third field.
  if (!guid_.isNull()) return;
  guid_ = board()->deviceGUID();
  guid_.data3 = static_cast<u16>(0xCA00 + connector());
}

nQVORB100::tGUID tKCMCarrier::moduleGUID(u32 slot) const {
  nQVORB100::tGUID g = guid_;
  // The flipped top bit and the slot number plus one tell modules from the carrier and from each
  // other. The last byte wraps: 0xFF with slot 2 gives 0x02.
  g.data4[6] ^= 0x80;
  g.data4[7] = static_cast<u8>(g.data4[7] + 1 + slot);
  return g;
}

bool tKCMCarrier::takes(u32 slot, const tKCMModuleType& type) const {
  const K kind = type.slotKind();
  const bool aift41 = type.type == kKCMModuleAIFT41;
  // insert() has checked the range, so the last return of the KS-5645 case stands for slots 18 and
  // 19, and the default case is the KCM-68.
  switch (model_->productNumber) {
    case kKS5645:
      if (slot < 8) return isInput(kind);
      if (slot < 16) return isInput(kind) || isDigital(kind);
      if (slot < 18) return isOutput(kind) || aift41;
      return kind == K::kCounter || aift41;
    case kKS5650:
      return slot < 8 ? isInput(kind) : isOutput(kind) || aift41;
    default:
      return isInput(kind) || isDigital(kind);
  }
}

bool tKCMCarrier::insert(u32 slot, u32 type, std::string& error, bool stacked) {
  const tKCMModuleType* description = findKCMModuleType(type);
  const std::string where = std::string("slot ") + std::to_string(slot) + " of the " + model_->name;
  // The order matters: the type must exist and the slot be in range before either is used, and a
  // stacked module's slot is known to be at least 8 before slot - 8 is formed.
  if (!description) {
    error = "no emulated module has the type " + std::to_string(type);
  } else if (slot >= slots_.size()) {
    error = std::string("a ") + model_->name + " has no slot " + std::to_string(slot);
  } else if (slots_[slot]) {
    error = where + " holds a module";
  } else if (!takes(slot, *description)) {
    error = where + " does not take " + description->family + " modules";
  } else if (stacked && (model_->productNumber != kKS5645 || slot < 8 || slot > 15 ||
                         !isInput(description->slotKind()))) {
    error = "only an analog-input module in the upper bank of a KS-5645 stacks";
  } else if (stacked && (!slots_[slot - 8] || !isInput(slots_[slot - 8]->description().slotKind()))) {
    error = "a stacked module in " + where + " needs an analog-input module below it, in slot " +
            std::to_string(slot - 8);
  }
  // An error still empty is what marks success, so the caller has to pass it in empty.
  if (!error.empty()) return false;
  slots_[slot].emplace(*description, stacked);
  return true;
}

const tKCMModule* tKCMCarrier::module(u32 slot) const {
  return slot < slots_.size() && slots_[slot] ? &*slots_[slot] : nullptr;
}

std::optional<u32> tKCMCarrier::boardInput(u32 slot, u32 channel) const {
  const tKCMModule* m = module(slot);
  if (!m || channel >= m->description().channelCount || !isInput(m->description().channels[channel].kind))
    return std::nullopt;
  // A stacked module shares the board input of the module below: on connector 1, channel 1 of a
  // stacked module in slot 11 has position 3 and input 16 + 3 + 8 = 27.
  const u32 position = m->stacked() ? slot - kStackOffset : slot;
  return kInputsPerConnector * connector() + position % kStackOffset + kStackOffset * channel;
}

std::optional<u32> tKCMCarrier::boardOutput(u32 slot) const {
  const tKCMModule* m = module(slot);
  if (!m || !isOutput(m->description().slotKind())) return std::nullopt;
  // takes() admits output modules only from this slot upward, so the subtraction cannot wrap: slot
  // 17 of a KS-5645 is DAC 1.
  const u32 first = model_->productNumber == kKS5645 ? kKS5645FirstOutputSlot : kKS5650FirstOutputSlot;
  return slot - first;
}

std::optional<f64> tKCMCarrier::moduleOutput(u32 slot) const {
  const std::optional<u32> dac = boardOutput(slot);
  if (!dac || !board()) return std::nullopt;
  return module(slot)->output(0, board()->aoVoltage(*dac));
}

bool tKCMCarrier::setInputSignal(u32 slot, u32 channel, f64 value, std::string& error) {
  if (!boardInput(slot, channel)) {
    error = "slot " + std::to_string(slot) + " of the " + model_->name + " has no analog input " +
            std::to_string(channel);
    return false;
  }
  slots_[slot]->setInputSignal(channel, value);
  drive(slot, channel);
  return true;
}

void tKCMCarrier::drive(u32 slot, u32 channel) const {
  tBoard* target = cabledBoard();
  const std::optional<u32> input = boardInput(slot, channel);
  if (!target || !input) return;
  const u32 below = module(slot)->stacked() ? slot - kStackOffset : slot;
  const tKCMModule* base = module(below);
  const tKCMModule* stacked = below + kStackOffset < slots_.size() ? module(below + kStackOffset) : nullptr;
  // The signal enters at the top of the stack: 5 V through a stacked gain of 0.1 and a base gain
  // of 2 puts 1 V on the board. While a stacked module is present, the base module's own signal is
  // kept but not used.
  const f64 signal = stacked && stacked->stacked() ? stacked->conditioned(channel, stacked->inputSignal(channel))
                                                   : base->inputSignal(channel);
  target->setInputVoltage(*input, base->conditioned(channel, signal));
}
}  // namespace nTarnEmu
