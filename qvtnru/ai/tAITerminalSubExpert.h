#pragma once
// The terminal side of one AI channel: which physical channel of the board it reads, in which
// terminal configuration and for which measurement type. It gives the channel's board descriptor,
// its multiplexer codes, its channel class and its measurement index, checks the terminal settings
// in the scan-list pass and, on boards that allow it, moves a running channel to another physical
// channel of its device (as the committal strategy of attribute 6389).
//
// Embedded in the AI channel expert; it owns its four attributes (8600, 4247, 6389, 1685) and its
// strings, and borrows every pointer it holds.
#include <string_view>

#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/iAttributeCommittalStrategy.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/scanning/iSynchronousScanningProtocol.h"
#include "qvtnru/ai/iCommittedAttributeChangeHandler.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
// Channel classes.
inline constexpr u32 kChannelClassResistance = 0;
inline constexpr u32 kChannelClassBridge = 1;
inline constexpr u32 kChannelClassCurrent = 2;
inline constexpr u32 kChannelClassColdJunction = 3;
inline constexpr u32 kChannelClassOther = 4;
// The multiplexer code that stands for none (the accessory scans the channel).
inline constexpr u32 kNoMuxCode = 269;

class tAITerminalSubExpert : public virtual nQVMEL200::iAttributeCommittalStrategy {
 public:
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;

  // The attributes with their IDs in state 3, empty strings, null pointers.
  tAITerminalSubExpert();
  ~tAITerminalSubExpert() override = default;
  tAITerminalSubExpert(const tAITerminalSubExpert&) = delete;
  tAITerminalSubExpert& operator=(const tAITerminalSubExpert&) = delete;

  // Once, from the channel expert's constructor: registers 4247, 8600, 6389 and 1685 in `map`,
  // takes the configuration's first physical-channel name (-50004 when it has none) and, for an
  // endpoint, its device identifier, and gives 6389 its default ("device/channel" on an endpoint,
  // else empty). `changeHandler` (the digitizer) and `channelName` are borrowed; the device flag
  // is copied.
  void initialize(tMFXAttributeMap& map, nQVMEL200::iAttributeOwner* owner, const nQVTNR100::tBoardDescriptor* board,
                  const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                  iCommittedAttributeChangeHandler* changeHandler, const tWideString* channelName,
                  const u32* deviceFlag, nQVMDBG100::tStatus2& status);

  // The board's descriptor of the physical channel `name`, from the last one found when it has that
  // name. A channel the board lacks is -200170 with the endpoint device and the name; null then.
  const nQVTNR100::tChannelDescriptor* findChannelDescriptor(const tWideString& name, nQVMDBG100::tStatus2& status);
  // 3 for a "_cjtemp..." physical channel, else by the desired measurement type (1685): 10134 -> 2;
  // 10278, 10301, 10302 -> 0; 10300, 10323 -> 1; any other -> 4.
  u32 getChannelClass() const;
  // The analog-input row of kMeasurementTypeTable of the desired 1685 (4 for class 3). None:
  // -223744 as a plain code, and 33; 33 also under an incoming error.
  u32 getMeasurementIndex(nQVMDBG100::tStatus2& status) const;
  // The multiplexer codes of the physical channel `name` under the current terminal configuration.
  // The outputs keep what they held under an error and while the accessory scans the channel.
  void getMuxCodes(const tWideString& name, u32& positive, u32& negative, u32& third, nQVMDBG100::tStatus2& status);
  // The front end's named input `name` (front ends of kind 0 only); null when the front end has
  // none or the entry names no code; -50150 when no entry has the name.
  const nQVTNR100::tAIFrontEndNamedInput* findFrontEndInput(const tWideString& name, nQVMDBG100::tStatus2& status);
  // The scan-list pass's checks: coerces 4247 for the module models "4143" and "4127", becomes
  // 6389's committal strategy when there is a change handler, and refuses a user's 6389 (-200452)
  // on a board without running changes.
  void verifyTerminal(nQVMDBG100::tStatus2& status);
  // mode non-zero: name := the current 8600; mode 0: -200573 when the current 8600 is not `name`.
  void checkOrGetFrontEndInput(u32 mode, tWideString& name, nQVMDBG100::tStatus2& status);
  // The same current 4247, current 8600 and physical channel as `other`.
  bool hasSameTerminal(tAITerminalSubExpert& other, nQVMDBG100::tStatus2& status);

  // A running change of 6389: moves the channel to the physical channel the new full name gives
  // (of this device, or without a device part) and tells the digitizer its codes unless the device
  // flag is set. kChangeNotApplied exactly when the status ends with an error.
  u32 commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;
  // True when `device` is empty or this channel's endpoint device; else -200170 and false.
  bool checkChannelDevice(const tWideString& device, const tWideString& channel, nQVMDBG100::tStatus2& status);
  // Moves the channel to `channel` of its board: nothing for its own physical channel.
  void switchPhysicalChannel(const tWideString& channel, nQVMDBG100::tStatus2& status);

  // The channel's synchronous-scanning protocol (borrowed), once the channel expert has one.
  void setScanningProtocol(nQVSCI100::iSynchronousScanningProtocol* protocol) { scanningProtocol_ = protocol; }

  const tWideString& getPhysicalChannelName() const { return physicalChannelName_; }
  const tWideString& getEndpointDevice() const { return endpointDevice_; }
  nQVMEL200::tAttribute<tWideString>& frontEndInputAttribute() { return frontEndInput_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tTerminalConfiguration>& terminalConfigurationAttribute() {
    return terminalConfiguration_;
  }
  nQVMEL200::tAttribute<tWideString>& physicalChannelAttribute() { return physicalChannel_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tUsageTypeAI>& measurementTypeAttribute() { return measurementType_; }

 private:
  // The accessory scans this channel.
  bool accessoryScans(nQVMDBG100::tStatus2& status) const;

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  nQVMEL200::iAttributeOwner* owner_ = nullptr;
  nQVMEL200::tAttribute<tWideString> frontEndInput_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tTerminalConfiguration> terminalConfiguration_;
  nQVMEL200::tAttribute<tWideString> physicalChannel_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tUsageTypeAI> measurementType_;
  tWideString physicalChannelName_;
  const nQVTNR100::tChannelDescriptor* cachedDescriptor_ = nullptr;
  iCommittedAttributeChangeHandler* changeHandler_ = nullptr;
  const tWideString* channelName_ = nullptr;
  u32 deviceFlag_ = 0;
  tWideString endpointDevice_;
  nQVSCI100::iSynchronousScanningProtocol* scanningProtocol_ = nullptr;
};
}  // namespace nQVTNX100
