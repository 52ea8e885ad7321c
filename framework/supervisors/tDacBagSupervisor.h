#pragma once
// The framework's caldac bag: the caldacs of one bag of a board, written through the output stream
// it serves as the linked stream of a pipeline (one 32-bit code per value, each tagged with its
// caldac number), and reloaded on request. The bag is the kind name of its record's identifier:
//   "AICalDacs"       caldacs 20 to 33
//   "AOChan0CalDacs"  caldacs 34 to 45
//   "AOChan1CalDacs"  caldacs 46 to 55
// Another name gives -50003 at attach; a write to a caldac outside the bag gives -50003 and writes
// nothing of that value or the ones after it. The bag is held as a device resource from commit to
// uncommit (another runtime's commit gets -88708).
//
// Controls: 1 starts the bag, 4 stops it; then, on a started bag (-50150 otherwise):
//   300  reloads every caldac of the bag that has an EEPROM calibration constant of its own number
//        (all but 34 and 35) from the set of constants the device's EEPROM primitive serves now:
//        the external-calibration set while one is started in external-calibration mode (14694),
//        so that what an external calibration has just stored is what the caldacs hold; the
//        working set otherwise;
//   301  presets every caldac of the bag to mid-scale, the known point a calibration starts from.
// Any other control: -50256. Writes need a started bag (-50150).
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/streams/iOutputStream.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tDacBagSupervisor final : public nQVMRL110::tSupervisorBase,
                                                 public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(nQVTNR100::tDacBagSupervisor)
  enum eControl : u32 { kStart = 1, kStop = 4, kReload = 300, kPreset = 301 };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) override;

  u32 getFirstCaldac() const { return first_; }
  u32 getLastCaldac() const { return last_; }

 private:
  const char* component() const override { return "qvtnrsvu"; }
  // Latches `code` into caldac `caldac`, or presets it; -50003 when the board has no such caldac.
  void latch(u32 caldac, u16 code, bool preset, nQVMDBG100::tStatus2& status) const;
  void reload(nQVMDBG100::tStatus2& status) const;

  nQVMRL100::tGeneralIdentifier identifier_;
  u32 first_ = 0;
  u32 last_ = 0;
  bool running_ = false;
  nQVMRL110::tDeviceWindow calibration_;
};
}  // namespace nQVTNR100
