/*
 * Cuts a channel name at its first slash into two views of the caller's text, then stores both
 * parts or neither.
 */
#include "framework/cal/parseNameToComponentsW.h"

#include "framework/pal/memory.h"

namespace nQVMSAI100 {
namespace {
constexpr const char* kComponent = "qvtvxfu";
}  // namespace

void parseNameToComponentsW(std::u16string_view name, nQVTVXS100::tCaseInsensitiveBasicString& device,
                            nQVTVXS100::tCaseInsensitiveBasicString& channel, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const std::size_t slash = name.find(u'/');
  const std::u16string_view devicePart = slash == std::u16string_view::npos ? std::u16string_view() : name.substr(0, slash);
  // Later slashes stay in the channel: "Dev1/ao0/x" gives "Dev1" and "ao0/x".
  const std::u16string_view channelPart = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  if (!device.assign(devicePart) || !channel.assign(channelPart)) {
    // The device may already be stored when the channel fails, so both are cleared.
    device.clear();
    channel.clear();
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
  }
}
}  // namespace nQVMSAI100
