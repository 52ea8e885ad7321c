#pragma once
// The lower driver of an emulated board: attached to the driver broker under the board's device
// GUID while it lives, it answers the control codes and reaches the board's EEPROM image.
//   1, 2, 3  no data; counted in the log
//   4        52-byte device information: valid (i32), words 1-8 (u32), the device GUID (16 bytes).
//            Words: 1-3 the bus location, 4 the device number, 5 the product ID, 6 the serial number,
//            7 the hardware revision (1), 8 the firmware version (0x0100).
//   5        {i32}: a hold of the device for calibration; the value identifies the hold
//   6        {i32}: gives that hold back (-50003 for a value that is not held)
//   7        {u32}: the device-tree node number, 0xFFFFFFFF without a node
//   11       {u32}: the product ID
//   19       {i32}: 1 when the device is simulated, else 0
// A missing block gives -50004, one of another size -50003. Any code can be made to fail.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/mrl/iLowerDriver.h"

namespace nTarnEmu {
struct tLowerDriverOptions {
  bool simulated = false;
  i32 informationValid = 1;
  std::optional<u32> productID;                        // codes 11 and 4 (word 5); none: the board's
  std::optional<std::array<u32, 8>> informationWords;  // none: as above
};

class tLowerDriver final : public nQVMRL120::iLowerDriver {
 public:
  // Null with a reason when the board's GUID already has a lower driver.
  static std::unique_ptr<tLowerDriver> create(tBoard& board, nQVMRL120::iDeviceEEPROM* eeprom,
                                              const tLowerDriverOptions& options, std::string& error);
  ~tLowerDriver() override;
  tLowerDriver(const tLowerDriver&) = delete;
  tLowerDriver& operator=(const tLowerDriver&) = delete;

  void control(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMRL120::iDeviceEEPROM* getEEPROM() override { return eeprom_; }

  // `code` fails with `status` (raised, nothing answered) until cleared with 0.
  void failCode(u32 code, i32 status);
  // The codes received, in order, failed ones included.
  std::vector<u32> controlLog() const;
  void clearControlLog();
  std::array<u32, 8> informationWords() const;
  u32 productID() const;
  u32 holdCount() const;

 private:
  tLowerDriver(tBoard& board, nQVMRL120::iDeviceEEPROM* eeprom, const tLowerDriverOptions& options)
      : board_(board), eeprom_(eeprom), options_(options) {}

  tBoard& board_;
  nQVMRL120::iDeviceEEPROM* eeprom_;
  tLowerDriverOptions options_;
  mutable std::mutex lock_;
  std::map<u32, i32> faults_;
  std::vector<u32> log_;
  std::vector<i32> holds_;
  i32 nextHold_ = 0x5A00;
};
}  // namespace nTarnEmu
