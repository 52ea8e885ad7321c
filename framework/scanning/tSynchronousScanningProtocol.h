#pragma once
// The accessory-scanning library's protocol object. Its answers are those set on it (not
// scanning, empty keys, interval 0.0 until then); it keeps the notices it was given.
#include "framework/scanning/iSynchronousScanningProtocol.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API tSynchronousScanningProtocol : public virtual iSynchronousScanningProtocol {
 public:
  QV_INTERFACE(nQVSCI100::tSynchronousScanningProtocol)
  // Nothing to allocate; the status is taken as the library's constructor takes it.
  explicit tSynchronousScanningProtocol(nQVMDBG100::tStatus2& status);
  ~tSynchronousScanningProtocol() override = default;

  void setChannelName(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVMDBG100::tStatus2& status) override;
  bool isAccessoryScanning(nQVMDBG100::tStatus2& status) override;
  const nQVTVXS100::tCaseInsensitiveBasicString& getKey(nQVMDBG100::tStatus2& status) override;
  const nQVTVXS100::tCaseInsensitiveBasicString& getPredecessorKey(nQVMDBG100::tStatus2& status) override;
  f64 getMinimumInterval(nQVMDBG100::tStatus2& status) override;
  void setInterval(f64 seconds, nQVMDBG100::tStatus2& status) override;
  void setChannelOffset(u32 byteOffset, nQVMDBG100::tStatus2& status) override;
  void setDataFormat(u32 format, nQVMDBG100::tStatus2& status) override;

  // Answers.
  void setAccessoryScanning(bool scanning) { scanning_ = scanning; }
  // false when a key cannot be stored.
  bool setKeys(std::u16string_view key, std::u16string_view predecessorKey);
  void setMinimumInterval(f64 seconds) { minimumInterval_ = seconds; }

  // Notices received (0 or empty until given).
  const nQVTVXS100::tCaseInsensitiveBasicString& getChannelName() const { return channelName_; }
  f64 getInterval() const { return interval_; }
  u32 getChannelOffset() const { return channelOffset_; }
  u32 getDataFormat() const { return dataFormat_; }

 private:
  bool scanning_ = false;
  nQVTVXS100::tCaseInsensitiveBasicString key_;
  nQVTVXS100::tCaseInsensitiveBasicString predecessorKey_;
  nQVTVXS100::tCaseInsensitiveBasicString noKey_;
  f64 minimumInterval_ = 0.0;
  nQVTVXS100::tCaseInsensitiveBasicString channelName_;
  f64 interval_ = 0.0;
  u32 channelOffset_ = 0;
  u32 dataFormat_ = 0;
};
}  // namespace nQVSCI100
