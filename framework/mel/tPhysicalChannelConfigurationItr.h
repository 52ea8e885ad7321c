#pragma once
// A position on a chain of physical-channel configurations: the board side first, then through
// the parents towards the accessory side. An iterator with no configuration is past the end.
#include "framework/mel/tPhysicalChannelConfiguration.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API tPhysicalChannelConfigurationItr {
 public:
  explicit tPhysicalChannelConfigurationItr(const tPhysicalChannelConfiguration* configuration = nullptr)
      : configuration_(configuration) {}
  tPhysicalChannelConfigurationItr(const tPhysicalChannelConfigurationItr&) = default;
  tPhysicalChannelConfigurationItr& operator=(const tPhysicalChannelConfigurationItr&) = default;

  // Iterators live on the platform allocator; a failed allocation yields null.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  bool isEnd() const { return configuration_ == nullptr; }
  // The configuration at this position; only when not at the end.
  const tPhysicalChannelConfiguration& getPhysicalChannelConfigurationRef() const { return *configuration_; }
  // A new iterator on the parent of this position's configuration (at the end when there is none,
  // or when this one is at the end), which the caller deletes. Null under an incoming error, and
  // with -50352 when it cannot be allocated.
  tPhysicalChannelConfigurationItr* getParentPhysicalChannelConfigurationItr(nQVMDBG100::tStatus2& status) const;

 private:
  const tPhysicalChannelConfiguration* configuration_;
};
}  // namespace nQVMEL200
