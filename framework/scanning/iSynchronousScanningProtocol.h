#pragma once
// The accessory-scanning side of one analog-input channel: whether an accessory scans the
// channel itself, the keys that order the accessory's channels, its shortest interval between
// conversions, and the notices the channel gives it. Every operation does nothing under an
// incoming error (queries then answer false, 0.0 or an empty key).
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tClass.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API iSynchronousScanningProtocol : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVSCI100::iSynchronousScanningProtocol)
  static const nQVORB100::tClass& staticGetClass();
  ~iSynchronousScanningProtocol() override = default;

  // The channel the protocol serves; -50352 when the name cannot be stored.
  virtual void setChannelName(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVMDBG100::tStatus2& status) = 0;
  // The scan query: true when the accessory scans this channel, so that the board's scan entry
  // takes no multiplexer codes.
  virtual bool isAccessoryScanning(nQVMDBG100::tStatus2& status) = 0;
  // The protocol's own key, and the key of the channel it must follow (empty: none).
  virtual const nQVTVXS100::tCaseInsensitiveBasicString& getKey(nQVMDBG100::tStatus2& status) = 0;
  virtual const nQVTVXS100::tCaseInsensitiveBasicString& getPredecessorKey(nQVMDBG100::tStatus2& status) = 0;
  // Seconds.
  virtual f64 getMinimumInterval(nQVMDBG100::tStatus2& status) = 0;
  virtual void setInterval(f64 seconds, nQVMDBG100::tStatus2& status) = 0;
  // Notices: the channel's byte offset in the raw scan, and the data format of its samples.
  virtual void setChannelOffset(u32 byteOffset, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDataFormat(u32 format, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVSCI100
