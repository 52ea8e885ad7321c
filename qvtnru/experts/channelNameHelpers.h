#pragma once
// Channel names in their two forms, a bare physical channel ("ao0") and a device-qualified one
// ("dev7/ao0"): splitting a name into its parts, checking the parts against the board catalogue and
// the device, and the device-qualified form as the terminal utilities give it, without their
// leading separator; also the wide-to-narrow conversion the experts report through their status.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tGUID.h"
#include "framework/routing/iTerminalUtilities.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
// A name split at its first "/"; made by splitDeviceQualifiedName and freed only by
// deleteDeviceQualifiedName. A part that could not be allocated is null.
struct tDeviceQualifiedName {
  nQVTVXS100::tCaseInsensitiveBasicString* channel;  // after the first "/", or the whole name
  nQVTVXS100::tCaseInsensitiveBasicString* device;   // before the first "/"; null without one
};

// The text in the system's code page; -200810 for a text the code page cannot take, -50352 when
// memory runs out, raised with the converter's location unless the status already holds an error.
void convertToNarrowString(const nQVPAL100::tWString& text, nQVPAL100::tString& result, nQVMDBG100::tStatus2& status);
// Consumes the name. Null under an incoming error, and with -50352 when the pair cannot be
// allocated; a part that cannot be allocated is -50352 and stays null.
tDeviceQualifiedName* splitDeviceQualifiedName(nQVTVXS100::tCaseInsensitiveBasicString name,
                                               nQVMDBG100::tStatus2& status);
// Null does nothing.
void deleteDeviceQualifiedName(tDeviceQualifiedName* name);
// Whether one of the board's channel lists names the channel part (without regard to case); false
// under an error. The device part is not looked at.
bool isBoardPhysicalChannel(const tDeviceQualifiedName& name, const nQVTNR100::tBoardDescriptor& board,
                            nQVMDBG100::tStatus2& status);
// True for a pair without device part; otherwise whether the utilities place "/device/channel" on
// `device`. A pair without channel part (or no utilities) is false and nothing is asked.
bool isNameOnDevice(const tDeviceQualifiedName& name, nQVORB100::tGUID device,
                    nQVMRU220::iTerminalUtilities* utilities, nQVMDBG100::tStatus2& status);
// The utilities' qualified name of the channel part on `device`, without its first character;
// empty under an error or when the utilities give nothing. -50004 without a channel part or
// utilities.
nQVTVXS100::tCaseInsensitiveBasicString qualifyChannelName(const tDeviceQualifiedName& name, nQVORB100::tGUID device,
                                                           nQVMRU220::iTerminalUtilities* utilities,
                                                           nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
