#pragma once
// Hands a DMA expert's stream records to the task's manager: added under their supervisor classes
// the first time, updated (with the links flag) once published.
#include <initializer_list>

#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSDX100 {
// The environment kinds of the records: the task's process and the kernel-mode companion.
inline constexpr u32 kUserMode = 1;
inline constexpr u32 kKernelMode = 2;

struct tStreamRecord {
  const nQVLMSRL100::iStreamPrimitiveSettings& settings;
  const nQVMRL100::tEnvironmentID& environment;
};

inline void publishStreamRecords(nQVMRU220::iPrimitiveSettingsManager& manager,
                                 std::initializer_list<tStreamRecord> records, bool published, u32 links,
                                 nQVMDBG100::tStatus2& status) {
  for (const tStreamRecord& r : records) {
    if (status.isFatal()) return;
    if (published) {
      manager.updateSettings(r.settings, r.environment, links, status);
      continue;
    }
    const nQVPAL100::tString supervisor(r.settings.getSupervisorClassName());
    if (supervisor.failed()) return QV_RAISE(status, nQVPAL100::kStatusMemoryFull, "qvlmsu", nullptr);
    manager.addSettings(r.settings, supervisor, r.environment, status);
  }
}
}  // namespace nQVLMSDX100
