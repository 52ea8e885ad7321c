#pragma once
// Stores DAC codes straight into a mapped DAC data register: one 16-bit store per code, with no
// system call, lock or allocation on the way. `abort` may come from another thread while `write`
// loops; the loop stops within one code of it.
#include "framework/pal/tSyncAtomicU32.h"
#include "qvtnru/runtime/tMemMappedAddressSpace.h"
#include "qvtnru/support/raise.h"

namespace nQVTNP100 {
constexpr i32 kStatusWriteAborted = -88709;

template <class T>
class tBaseAOMemoryMappedWriter {
  static_assert(sizeof(T) == 2, "the DAC data registers are 16 bits wide");

 public:
  virtual ~tBaseAOMemoryMappedWriter() = default;

  // Stores the codes in order, stopping at once when the abort flag is set; then, when it is set,
  // raises -88709. Answers n whether or not the loop was cut short (0 when status held an error).
  u32 write(const T* codes, u32 n, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return 0;
    for (u32 i = 0; i < n; ++i) {
      if (abort_.get() != 0) break;
      nQVTNRLP100::writeRegister16(dataRegister_, static_cast<u16>(codes[i]));
    }
    if (abort_.get() != 0 && status.isNotFatal())
      nQVTNR100::raiseAtLine(status, kStatusWriteAborted, "source/qvmfxp/ao/tBaseAOMemoryMappedWriter", 102);
    return n;
  }

  // Stores one code; the abort flag is not consulted.
  void store(T code) { nQVTNRLP100::writeRegister16(dataRegister_, static_cast<u16>(code)); }

  void abort() { abort_.set(1); }
  void clearAbort() { abort_.set(0); }
  bool isAborted() const { return abort_.get() != 0; }
  nQVPAL100::tBusAddress getDataRegister() const { return dataRegister_; }

 protected:
  tBaseAOMemoryMappedWriter() = default;
  nQVPAL100::tBusAddress dataRegister_ = 0;

 private:
  nQVPAL100::tSyncAtomicU32 abort_{0};
};
}  // namespace nQVTNP100
