#pragma once
// A board of a state directory brought up as the framework brings up a device: emulated on its
// EEPROM image (a new board's image on the old layout, which bring-up upgrades), entered into the
// directory's configuration store under its device name, and initialized by the library's device
// initializer, created by name through the broker and run on the device's driver proxy. The library
// is loaded by the caller. What bring-up did is kept: the layout before and after, the layout writes
// the EEPROM supervisor served, and the device's properties as the store then holds them.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/host/stateBoards.h"
#include "framework/host/tHostStore.h"

namespace nQVMHST100 {
class tBoardBringUp {
 public:
  static constexpr const char* kInitializerClass = "nQVTNR100::tDriverInitializer";
  // The layout a new board's EEPROM starts with.
  static constexpr u32 kFactoryLayout = 10;
  // The device properties bring-up stores: 0x58C0000C to 0x58C00013, the product ID among them.
  static constexpr u32 kFirstProperty = 0x58C0000C;
  static constexpr u32 kPropertyCount = 8;
  static constexpr u32 kPropertyProductID = 0x58C00010;

  tBoardBringUp() = default;
  tBoardBringUp(const tBoardBringUp&) = delete;
  tBoardBringUp& operator=(const tBoardBringUp&) = delete;
  ~tBoardBringUp() = default;

  // Brings `board` of `directory` (which the caller holds, see tStateLock.h) up; false with the
  // reason in `failure`. The board stays emulated and in the store while this lives.
  bool run(const tStateBoard& board, const std::string& directory, std::string& failure);

  u32 layoutBefore() const { return layoutBefore_; }
  u32 layoutAfter() const { return layoutAfter_; }
  // The layout requests (274, 272, 258) served for the device during initialization, in order.
  const std::vector<u32>& layoutRequests() const { return layoutRequests_; }
  // The properties from kFirstProperty on, none where the store holds none.
  const std::array<std::optional<u32>, kPropertyCount>& properties() const { return properties_; }
  std::optional<u32> property(u32 id) const {
    return id >= kFirstProperty && id - kFirstProperty < kPropertyCount ? properties_[id - kFirstProperty]
                                                                        : std::nullopt;
  }
  nTarnEmu::tEmulatedDevice& device() { return *device_; }

 private:
  static void observe(const nQVORB100::tGUID& device, u32 code, u32, u32, void* context);
  bool initialize(std::string& failure);

  tHostStore store_;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  u32 layoutBefore_ = 0, layoutAfter_ = 0;
  std::vector<u32> layoutRequests_;
  std::array<std::optional<u32>, kPropertyCount> properties_{};
};
}  // namespace nQVMHST100
