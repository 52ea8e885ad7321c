#pragma once
// What the device expert asks of each AO channel expert at verification, commit and removal. The
// channel's own operations are used when the channel expert has them; otherwise the records are
// published and withdrawn here as the channel would (DAC record alone, or both records in
// memory-mapped mode), without touching their fields, and the channel adds no checks or
// expressions of its own.
#include "qvtnru/ao/tAOChannelExpert.h"

namespace nQVTNX100::nAOChannelOperations {
template <class C>
void verify(C& channel, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.verify(status); }) channel.verify(status);
}

template <class C>
void publishDACSettings(C& channel, u32 mode, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.publishDACSettings(mode, status); }) {
    channel.publishDACSettings(mode, status);
  } else {
    if (status.isFatal()) return;
    channel.memoryMappedSettings().withdraw(status);
    channel.dacSettings().publish(status);
  }
}

template <class C>
void publishMemoryMappedSettings(C& channel, u32 mode, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.publishMemoryMappedSettings(mode, status); }) {
    channel.publishMemoryMappedSettings(mode, status);
  } else {
    if (status.isFatal()) return;
    publishDACSettings(channel, mode, status);
    channel.memoryMappedSettings().publish(status);
  }
}

template <class C>
void publishChannelSettings(C& channel, u32 mode, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.publishChannelSettings(mode, status); }) {
    channel.publishChannelSettings(mode, status);
  } else {
    if (status.isFatal()) return;
    if (channel.memoryMappingAttribute().get(status) == 0)
      publishDACSettings(channel, mode, status);
    else
      publishMemoryMappedSettings(channel, mode, status);
    channel.addChannelNameToStatus(status);
  }
}

template <class C>
void withdrawChannelSettings(C& channel, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.withdrawChannelSettings(status); }) {
    channel.withdrawChannelSettings(status);
  } else {
    channel.memoryMappedSettings().withdraw(status);
    channel.dacSettings().withdraw(status);
  }
}

template <class C>
void configureOutputExpressions(C& channel, const u32& streamID, u32 byteOffset, nQVMDBG100::tStatus2& status) {
  if constexpr (requires { channel.configureOutputExpressions(streamID, byteOffset, status); })
    channel.configureOutputExpressions(streamID, byteOffset, status);
}
}  // namespace nQVTNX100::nAOChannelOperations
