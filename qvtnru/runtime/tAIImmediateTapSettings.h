#pragma once
// Settings of the AI on-demand (immediate) tap: the process ID, the tap's behaviour words, the sample
// interval as four words (most significant first) and the identifier.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIImmediateTapSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIImmediateTapSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  u64 processID = 0;
  u32 convertBeforeRead = 1;  // non-zero: convert before each read
  u32 keepUpCheck = 0;        // non-zero: report a reader that falls behind
  u32 keepUpGrace = 100;      // in reads
  u32 keepUpReportKind = 0;   // non-zero: warning, zero: error
  u32 drainToNewest = 0;      // non-zero: drain to the newest data
  u32 waiterKind = 1;         // 0 none, 1 no-op, 2 blocking, 3 yield
  u32 timeout = 0xFFFFFFFF;   // 0 none, 0xFFFFFFFF infinite, otherwise in timeoutUnit
  u32 timeoutUnit = 4;        // platform time unit
  tTime64x64 sampleInterval;
  u32 value21 = 1;
  u32 value22 = 0;
  u32 value10 = 0;
  u32 value11 = 0;
  u32 value12 = 0;
  u32 value13 = 0;
  u32 value14 = 0;
  u32 value15 = 0xFFFFFFFF;  // 0xFFFFFFFF when no value applies
  u32 value16 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  u32 value23 = 0;
  u32 value24 = 0;
};
}  // namespace nQVTNR100
