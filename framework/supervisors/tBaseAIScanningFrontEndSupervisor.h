#pragma once
// The framework's AI scanning front end: the scan list of its record (each entry's first and second
// input codes and input range), written into the board's calibration multiplexer when the chain's
// subsystem prepares an acquisition and cleared again when it releases it. A running change of an
// entry reaches the prepared scan memory at once.
//
// Settings: the wire form of the library's scanning-front-end record. A range whose high end the
// scan memory cannot hold (4294 V and more) gives -50003.
//
// Controls: the lifecycle codes 1 to 4 need nothing here; 4103 gives an entry a new range (input
// {u32 index; low and high: i32 mantissa, i16 exponent, i16 unit}), 4104 new codes (input {u32
// index; u32 first code; u32 second code}), each answering 0 in a 4-byte output block when there is
// one; an index beyond the entries or a short block is -50003. Any other control: -50256.
// A change that reaches the prepared scan memory is recorded with the conversions made before it,
// so that a reader tells the scans converted before the change from those after.
#include "framework/pal/tVector.h"
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIScanningFrontEndSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIScanningFrontEndSupervisor)
  struct tEntry {
    u32 positive;
    u32 negative;
    f64 low;  // volts
    f64 high;
  };

  tBaseAIScanningFrontEndSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kScanningFrontEnd) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  static constexpr u32 kControlCommit = 1;
  static constexpr u32 kControlUncommit = 4;
  static constexpr u32 kControlRangeChange = 4103;
  static constexpr u32 kControlCodesChange = 4104;

  u32 getEntryCount() const { return static_cast<u32>(entries_.size()); }
  const tEntry& getEntry(u32 index) const { return entries_[index]; }
  // Running changes applied so far.
  u32 getChangeCount() const { return changes_; }
  // A change of the running acquisition: scans from `firstScan` on convert the entry changed.
  struct tRunningChange {
    u32 entry;
    u64 firstScan;
  };
  // The changes since the scan memory was last prepared, in order.
  const nQVPAL100::tVector<tRunningChange>& getRunningChanges() const { return running_; }
  // Called before each running change reaches the scan memory (an error it leaves refuses the
  // change); null for none.
  using tChangeListener = void (*)(void* context, nQVMDBG100::tStatus2& status);
  void setChangeListener(tChangeListener listener, void* context) {
    listener_ = listener;
    listenerContext_ = context;
  }
  void program(nQVMDBG100::tStatus2& status);
  void clear();

 private:
  bool stage(const tEntry& e, nQVMDBG100::tStatus2& status) const;
  void recordRunningChange(u32 index);
  nQVPAL100::tVector<tEntry> entries_;
  bool programmed_ = false;
  nQVMRL110::tDeviceWindow window_;
  u32 changes_ = 0;
  nQVPAL100::tVector<tRunningChange> running_;
  tChangeListener listener_ = nullptr;
  void* listenerContext_ = nullptr;
};
}  // namespace nQVTNR100
