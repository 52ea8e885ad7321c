#pragma once
// The framework's EEPROM supervisor of the Tarn Series boards: serves the EEPROM requests of one
// device on the layout of tTarnSeriesEEPROMLayout, through the device's lower driver.
//
// Settings: the wire form of the library's EEPROM settings record (i32 access mode, the identifier
// naming the device, the base part). The identifier is the device resource the supervisor claims at
// commit, so only one runtime at a time holds a device's EEPROM (another gets -88708).
//
// Control codes: 1 starts the primitive (only once committed), 4 stops it; every request needs a
// started primitive (-223748 otherwise) and exactly its blocks (a missing block -50004, one of
// another size -50003). Requests:
//   256 write byte {u32 address; u8 value}     257 read byte {u16 address} -> {u32}
//   258 write field {u32 index; u32 value}     259 read field {u32 index} -> {u32}
//   261 read constant {u32 index} -> {u32}     267 write constant {u32 index; u16 value}
//   262 write password (10)   263 read password -> (10)   264 read alternate password -> (10)
//   265 write text record (10)                 266 read text record -> (10)
//   269/271 read self/external calibration time -> {i64}   270/272 write it {i64}
//   268 records a calibration run: information field 42 counts up (it stops at 0xFFFFFFFF).
//   273 loads the external-calibration constants into the working set and clears the marker bytes
//       370/371; on the old layout (field 7 below 11, no external set) it does nothing.
//   274 converts the old layout: copies the working constants into the external-calibration set
//       and changes nothing else (fields 3, 4, 5 and constant 10 stay), so that running it again
//       before field 7 becomes 11 gives the same result; on the new layout it does nothing.
// Byte requests reach every address below 2048 except the password records (-50003, as outside).
// Field and constant indexes run 0 to 63 (-50003 beyond).
//
// Modes: 14693 (ordinary) reads and writes the working constants and permits every request except
// the password records (262, 263, 264) and writing constant 9; 14694 (external calibration)
// permits everything and reads and writes the external-calibration constants. A request the mode
// does not permit, and a code that is no request, answer -50256. Any other mode: -50150 at attach.
//
// The supervisor traces nothing; its observer sees codes and block sizes, never their contents.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/orb/tGUID.h"

namespace nQVMRL110 {
class tPrimitiveContext;
}

namespace nQVTNR100 {
class QV_FRAMEWORK_API tTarnSeriesEEPROMSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tTarnSeriesEEPROMSupervisor)
  static constexpr const char* kClassName = "nQVTNR100::tTarnSeriesEEPROMSupervisor";
  static constexpr i32 kModeOrdinary = 14693;
  static constexpr i32 kModeExternal = 14694;
  static constexpr i32 kStatusNotStarted = -223748;

  // Called for every control the supervisor receives, before it is served.
  using tRequestObserver = void (*)(const nQVORB100::tGUID& device, u32 code, u32 inputSize, u32 outputSize,
                                    void* context);
  static void setRequestObserver(tRequestObserver observer, void* context);
  ~tTarnSeriesEEPROMSupervisor() override;

  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
              nQVMDBG100::tStatus2& status) override;
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void abort(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override;

 private:
  void readSettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status);
  // Notes the change for eepromAccessModes.h.
  void setStarted(bool started);
  void serve(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input,
             nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status);

  nQVMRL110::tPrimitiveContext* context_ = nullptr;
  nQVMRL100::tGeneralIdentifier identifier_;
  i32 mode_ = 0;
  bool committed_ = false;
  bool started_ = false;
};
}  // namespace nQVTNR100
