#pragma once
// Where one AI channel's signals sit on the board's connector: twelve wide-string attributes with
// the connector pins (or terminal names) of its inputs, excitation and related terminals, computed
// once per channel from the terminal sub-expert's multiplexer codes and the board's pin table
// (or, for the module model "QV-4147", by that module's own naming). The names are not computed
// again later, also not after a running switch of the physical channel.
//
// Owned by the AI channel expert, which creates it at the first request for one of its
// attributes; it owns its attribute map (over the wiring attribute hash) and its attributes.
#include "framework/mel/tAttribute.h"
#include "qvtnru/ai/tAITerminalSubExpert.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAIWiringSubExpert {
 public:
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
  static constexpr u32 kAttributeCount = 12;

  tAIWiringSubExpert();
  virtual ~tAIWiringSubExpert() = default;
  tAIWiringSubExpert(const tAIWiringSubExpert&) = delete;
  tAIWiringSubExpert& operator=(const tAIWiringSubExpert&) = delete;

  // Keeps the board, its pin table (may be null) and the channel's map (where 135, 6132, 6134 and
  // 6273 are read); wires its own map to the wiring hash and `owner`; registers the twelve
  // attributes and gives each the empty string as default.
  void initialize(tMFXAttributeMap& channelAttributes, nQVMEL200::iAttributeOwner* owner,
                  const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  // Once: the names of the channel's physical channel under its current terminal configuration
  // (the module's naming for "QV-4147"). Nothing once they were computed; after an error the next
  // call tries again.
  void computeNames(tAITerminalSubExpert& terminal, nQVMDBG100::tStatus2& status);
  // The board's naming from the pin table: pin numbers of the inputs ("AIGND/n" for a
  // ground-referenced negative input) and of the excitation terminals (keys positive + 400 and
  // + 408). A board without a pin table gets empty names.
  void generateNames(u32 positive, u32 negative, nQVMDBG100::tStatus2& status);
  // The module's naming "CHn/..." of its terminals. A board without a pin table gets empty names.
  void generateModuleNames(u32 positive, u32 negative, nQVMDBG100::tStatus2& status);

  bool namesGenerated() const { return generated_ != 0; }
  tMFXAttributeMap& getAttributeMap() { return attributeMap_; }

 private:
  // The current value := `name` (when it differs); nothing under an error.
  void write(nQVMEL200::tAttribute<tWideString>& attribute, const tWideString& name, nQVMDBG100::tStatus2& status);
  const nQVTNR100::tBoardPinEntry* pin(u32 key) const;
  // The user-desired (or current) value of an enumeration attribute of the channel; `fallback`
  // when the channel has none.
  i32 channelValue(u32 id, bool current, i32 fallback, nQVMDBG100::tStatus2& status);

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  tMFXAttributeMap* channelAttributes_ = nullptr;
  tMFXAttributeMap attributeMap_;
  nQVMEL200::tAttribute<tWideString> generatedName_;         // 8649, always empty
  nQVMEL200::tAttribute<tWideString> positiveInput_;         // 8654
  nQVMEL200::tAttribute<tWideString> negativeInput_;         // 8655
  nQVMEL200::tAttribute<tWideString> pinEntryName_;          // 8853
  nQVMEL200::tAttribute<tWideString> moduleQuarterBridge_;   // 8650
  const nQVTNR100::tBoardPinTable* pinTable_ = nullptr;
  nQVMEL200::tAttribute<tWideString> voltageExcitationPositive_;  // 8659
  nQVMEL200::tAttribute<tWideString> moduleExcitationPositive_;   // 10676
  nQVMEL200::tAttribute<tWideString> voltageExcitationNegative_;  // 8660
  nQVMEL200::tAttribute<tWideString> moduleExcitationNegative_;   // 10677
  nQVMEL200::tAttribute<tWideString> quarterBridge_;              // 8677
  nQVMEL200::tAttribute<tWideString> excitationPositive_;         // 8657
  nQVMEL200::tAttribute<tWideString> excitationNegative_;         // 8658
  u32 generated_ = 0;
  // The twelve in registration order.
  nQVMEL200::tAttribute<tWideString>* attributes_[kAttributeCount];
};
}  // namespace nQVTNX100
