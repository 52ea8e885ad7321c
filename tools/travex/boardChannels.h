#pragma once
// The physical channels of a catalogue board as the host enters them into the hardware
// configuration: the user analog-input, analog-output, digital and counter channels, each with the
// usage types of its usage codes; a port lists its lines.
#include "framework/hwcf/tDeviceConfiguration.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nTravex {
inline bool addBoardChannels(const nQVTNR100::tChannelDescriptor* const* list,
                             nQVPAL100::tVector<nQVMHWCF100::tPhysicalChannel>& out) {
  for (; list && *list; ++list) {
    const nQVTNR100::tChannelDescriptor& c = **list;
    nQVMHWCF100::tPhysicalChannel channel;
    channel.name.assign(c.name);
    for (const u32* u = c.usages; u && *u != nQVTNR100::kUsageEnd; ++u)
      if (*u < nQVTNR100::kUsageCount) channel.usageTypes.push_back(nQVTNR100::kUsageTypes[*u]);
    for (const nQVTNR100::tChannelDescriptor* const* line = c.lines; line && *line; ++line)
      channel.lines.push_back(nQVTVXS100::tCaseInsensitiveBasicString((*line)->name));
    if (!out.push_back(std::move(channel))) return false;
  }
  return true;
}

// Enters the device under `identifier` (for example u"Dev1") with the board's channels and routable
// registrar.
inline void enterBoardDevice(const nQVORB100::tGUID& device, const char16_t* identifier,
                             const nQVTNR100::tBoardDescriptor& board, nQVMDBG100::tStatus2& status) {
  nQVPAL100::tVector<nQVMHWCF100::tPhysicalChannel> channels;
  if (const nQVTNR100::tBoardChannelList* lists = board.channels) {
    addBoardChannels(lists->aiChannels, channels);
    addBoardChannels(lists->aoChannels, channels);
    addBoardChannels(lists->digitalChannels, channels);
    addBoardChannels(lists->counterChannels, channels);
  }
  if (channels.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
  nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(identifier), channels, status,
                                               board.channels ? board.channels->routableRegistrar : nullptr);
}
}  // namespace nTravex
