#pragma once
// An emulated board of a state directory made ready for a calibration: reopened on its EEPROM image,
// left the factory mis-calibrated (the errors belong to the board, not to its image), with converter
// noise, and its caldacs holding the working constants of its image, as its driver leaves them at
// power-up. What a calibration writes stays in the image; the next bench on the image starts from
// it. A calibration run on the bench passes its settle times on a virtual clock that starts at the
// wall-clock time.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/host/stateBoards.h"
#include "framework/host/tCalibrationCheck.h"
#include "framework/pal/clock.h"

namespace nQVMHST100 {
// A board of a state directory as every host that emulates it for calibration has it (the bench,
// and the server of the directory): the factory's mis-calibration, converter noise, and its caldacs
// at the working constants of its image.
void setUpCalibrationCircuit(nTarnEmu::tEmulatedDevice& device);

class tCalibrationBench {
 public:
  tCalibrationBench() = default;
  tCalibrationBench(const tCalibrationBench&) = delete;
  tCalibrationBench& operator=(const tCalibrationBench&) = delete;

  // `board` of `directory` (a new image of its factory contents where the directory holds none);
  // false with the reason.
  bool open(const tStateBoard& board, const std::string& directory, std::string& failure);

  nTarnEmu::tEmulatedDevice& device() { return *device_; }
  const nTarnEmu::tBoardModel& model() const { return *model_; }
  nQVORB100::tGUID guid() const { return device_->board().deviceGUID(); }
  u32 deviceNumber() const { return deviceNumber_; }

  // The board's calibration as it stands, against the factory's reference.
  tCalibrationCheck check() const;
  // The working constants of caldacs 20 to 55 in the image.
  std::vector<u16> constants() const;
  // "20=131 24=127": the caldacs whose working constant differs from `before` (of constants()),
  // "none" when none does.
  std::string constantsChanged(const std::vector<u16>& before) const;
  // The board's password as its image holds it (the emulator's setting; no request reaches it).
  std::u16string password() const;
  // `volts` on the board's external-calibration terminals.
  void connectExternalReference(f64 volts);

  // Runs `calibration` on a thread of its own on the bench's clock; meanwhile `progress`(caldac
  // writes so far, false) every 50 ms, and (writes, true) once it has ended.
  void run(const std::function<void()>& calibration,
           const std::function<void(std::size_t writes, bool done)>& progress);

 private:
  const nTarnEmu::tBoardModel* model_ = nullptr;
  u32 deviceNumber_ = 0;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  nQVPAL100::tVirtualClock clock_;
};
}  // namespace nQVMHST100
