#pragma once
// The EEPROM of an emulated board: its bytes on the EEPROM supervisor's layout, built from the
// board's factory contents and kept in a file of the host's state directory. Every write replaces
// the file atomically (a temporary file of a name of its own, fsync, rename, fsync of the
// directory), so a restart loses nothing and a write that stops before the rename leaves the old
// image. The file is readable by its owner only: it holds the password records. The state directory
// is outside input: only a regular file is taken as an image, and no link is followed.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "emulator/tBoardModel.h"
#include "framework/mrl/iLowerDriver.h"

namespace nTarnEmu {
// The EEPROM could not be written; it keeps its old contents.
constexpr i32 kStatusEEPROMWriteFailed = -50260;

// How constant 9 holds the onboard reference, by the calibrators of the board.
enum class tReferenceEncoding : u32 {
  k16Bit,   // (V x 65536 / 10 - 32768) x 256
  k756x,    // (r - 16384) x 256, r the reading of V on the +-10 V range
  k12Bit,   // (V x 4096 / 20 - 1024) x 256
  kT2,      // (V x 4096 / 10 - 2048) x 256
};
tReferenceEncoding referenceEncodingOf(u32 productID);
// Constant 9 for an onboard reference of `volts` (truncated toward zero, limited to 16 bits).
i16 referenceConstant(f64 volts, tReferenceEncoding encoding);
// The onboard reference that constant 9 holds (the inverse, to within its truncation).
f64 referenceVoltsOf(i16 constant, tReferenceEncoding encoding);
// The sensor code of a board temperature: 2^bits x (celsius / 100 + 0.5) / 20, truncated.
u32 temperatureCode(u32 adcBits, f64 celsius);

// A board's factory EEPROM contents.
struct tEEPROMContents {
  static constexpr u32 kCaldacCount = 36;  // constants 20 to 55

  u32 layoutLevel = 11;  // below 11: the old layout, without the external-calibration set
  u32 adcBits = 16;      // information field 13
  f64 referenceVolts = 5.0;
  tReferenceEncoding encoding = tReferenceEncoding::k16Bit;
  std::array<u16, kCaldacCount> caldacs;  // factory caldac codes, 128 each
  u32 year = 2001, month = 6, day = 15;  // factory calibration date (UTC midnight)
  u8 temperatureCelsius = 25;            // at the factory calibration
  std::array<char16_t, 5> text{};
  // The password records start blank: there is no built-in password.
  std::array<char16_t, 5> password{};
  std::array<char16_t, 5> alternatePassword{};
  std::vector<std::pair<u32, u8>> bytes;  // raw bytes set last (the marker bytes, for example)

  tEEPROMContents() { caldacs.fill(128); }
  static tEEPROMContents forBoard(const tBoardModel& model);
};
std::vector<u8> buildEEPROMImage(const tEEPROMContents& contents);

class tEEPROMImage final : public nQVMRL120::iDeviceEEPROM {
 public:
  enum class tWriteFault {
    kNone,
    kFail,              // the write fails before anything is written
    kStopBeforeRename,  // the temporary file is written and synced, then the write stops
  };

  // The image kept in `path` (empty: in memory only). An existing file is loaded as it is; a
  // missing one is created from `contents`. Null with a reason when the file cannot be read or
  // written, or is not an EEPROM image of this size.
  static std::unique_ptr<tEEPROMImage> open(const std::string& path, const tEEPROMContents& contents,
                                            std::string& error);
  // The image file of a board in a state directory.
  static std::string pathFor(const std::string& stateDirectory, u32 productID, u32 deviceNumber);
  // Removes the temporary files of image writes that never reached their rename (a killed process)
  // from a state directory: only names of this class's own making ("eeprom-2890-1.bin.tmp-" and eight
  // hex digits). For the holder of the directory's lock alone, while no write can be under way.
  // The number removed.
  static u32 removeStrayTemporaries(const std::string& stateDirectory);

  u32 getSize() const override { return static_cast<u32>(bytes_.size()); }
  void read(u32 address, void* bytes, u32 count, nQVMDBG100::tStatus2& status) override;
  void write(u32 address, const void* bytes, u32 count, nQVMDBG100::tStatus2& status) override;

  void setWriteFault(tWriteFault fault);
  std::vector<u8> contents() const;
  u32 infoField(u32 index) const;
  u16 workingConstant(u32 index) const;
  u16 externalConstant(u32 index) const;
  const std::string& path() const { return path_; }

 private:
  tEEPROMImage(std::string path, std::vector<u8> bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
  u64 valueAt(u32 address, u32 width) const;

  std::string path_;
  mutable std::mutex lock_;
  std::vector<u8> bytes_;
  tWriteFault fault_ = tWriteFault::kNone;
};
}  // namespace nTarnEmu
