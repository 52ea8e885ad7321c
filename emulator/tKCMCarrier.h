#pragma once
// An emulated signal-conditioning carrier, cabled to a board connector (its connector index), with
// modules by type in its slots:
//   KS-5645 (1146): slots 0-7 analog input (lower bank), 8-15 analog input or digital (upper bank; a
//                   module there may be stacked on the module below it, slot - 8), 16-17 analog
//                   output, 18-19 counters;
//   KS-5650 (28926): slots 0-7 analog input, 8-9 analog output;
//   KCM-68 (29129): slots 0-3 analog input or digital.
// An AIFT41 also takes an output or counter slot. Each module reports its type as its ID and its
// capabilities, bit 1 (value 2) set when it is stacked.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/injectedFaults.h"
#include "emulator/kcmModuleTypes.h"
#include "emulator/tConnectorAttachment.h"
#include "framework/orb/tGUID.h"

namespace nTarnEmu {
struct tKCMCarrierModel {
  u32 productNumber;
  const char* name;
  u32 slotCount;
};

// Null when no emulated carrier has the product number or the name.
const tKCMCarrierModel* findKCMCarrierModel(u32 productNumber);
const tKCMCarrierModel* findKCMCarrierModelByName(const char* name);

class tKCMModule {
 public:
  tKCMModule(const tKCMModuleType& type, bool stacked) : type_(&type), stacked_(stacked) {}
  u32 id() const { return type_->type; }
  static constexpr u32 kCapabilityStacked = 2;
  u32 capabilities() const { return stacked_ ? kCapabilityStacked : 0; }
  bool stacked() const { return stacked_; }
  const tKCMModuleType& description() const { return *type_; }

  // The signal at input channel `channel` (0 or 1), a setting; 0 until set.
  f64 inputSignal(u32 channel) const { return channel < 2 ? inputs_[channel] : 0.0; }
  void setInputSignal(u32 channel, f64 value) {
    if (channel < 2) inputs_[channel] = value;
  }
  // What the channel hands on for `input` at its input: gain × input.
  f64 conditioned(u32 channel, f64 input) const { return channel < 2 ? gain(channel) * input : 0.0; }
  // What an output channel drives for the board's output `volts`: (volts - offset) / gain.
  f64 output(u32 channel, f64 volts) const {
    const tKCMModuleChannel& c = type_->channels[channel < 2 ? channel : 0];
    return (volts - c.offset) / gain(channel < 2 ? channel : 0);
  }

 private:
  f64 gain(u32 channel) const { return type_->channels[channel].gain * (1.0 + injectedFaults().moduleGain); }

  const tKCMModuleType* type_;
  bool stacked_;
  f64 inputs_[2] = {};
};

class tKCMCarrier final : public tConnectorAttachment {
 public:
  // Null with a reason when no emulated carrier has the product number. A null `guid` is derived
  // from the board's device GUID and the connector when the carrier is cabled.
  static std::unique_ptr<tKCMCarrier> create(u32 productNumber, const std::u16string& identifier, std::string& error,
                                             const nQVORB100::tGUID& guid = {});

  const tKCMCarrierModel& model() const { return *model_; }
  const std::u16string& identifier() const { return identifier_; }
  // Null until cabled when it was derived.
  const nQVORB100::tGUID& guid() const { return guid_; }
  // The GUID of the module in `slot` (derived from the carrier's).
  nQVORB100::tGUID moduleGUID(u32 slot) const;

  // Inserts a module of `type` into an empty `slot`; `stacked` puts it on the module below (an
  // analog-input module in the upper bank of a KS-5645, over an analog-input module). False with a
  // reason when the slot does not take it.
  bool insert(u32 slot, u32 type, std::string& error, bool stacked = false);
  // The module in `slot`; null for an empty slot or one the carrier lacks.
  const tKCMModule* module(u32 slot) const;

  // Sets the signal at input `channel` of the module in `slot` and what the board's input behind
  // it then sees: the module's gain times the signal, through the module below for a stacked one.
  // False with a reason when the slot holds no analog-input module with that channel.
  bool setInputSignal(u32 slot, u32 channel, f64 value, std::string& error);
  // The board input behind input `channel` of the module in `slot` (slot + 8 × channel of the
  // connector's inputs; a stacked module's is the one of the module below); none without a module.
  std::optional<u32> boardInput(u32 slot, u32 channel) const;
  // The board DAC behind the output module in `slot`; none for a slot without one.
  std::optional<u32> boardOutput(u32 slot) const;
  // What the output module in `slot` drives from the board's DAC now (amperes for a current
  // module); none for a slot without one or before cabling.
  std::optional<f64> moduleOutput(u32 slot) const;

 private:
  tKCMCarrier(const tKCMCarrierModel& model, const std::u16string& identifier, const nQVORB100::tGUID& guid);
  void cabled() override;
  bool takes(u32 slot, const tKCMModuleType& type) const;
  // Puts the conditioned signals of the module channels in front of the board input of `slot`'s
  // channel `channel` on it.
  void drive(u32 slot, u32 channel) const;

  const tKCMCarrierModel* model_;
  std::u16string identifier_;
  nQVORB100::tGUID guid_;
  std::vector<std::optional<tKCMModule>> slots_;
};
}  // namespace nTarnEmu
