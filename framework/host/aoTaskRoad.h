#pragma once
// An analog-output task on the task road (tAIVerifyRoad.h): channels Dev1/ao0 and Dev1/ao1 of the
// library's AO device expert, on demand, output limits at -high and high, on a task manager of kind
// 0 (the channels' memory-mapped writers where the board has them) or 1 (the DAC writer).
#include <string>

#include "framework/host/tAIVerifyRoad.h"

namespace nQVMHST100::nAOTask {
inline constexpr u32 kChannels = 2;
inline constexpr u32 kMemoryMappedKind = 0;
inline constexpr u32 kDACWriterKind = 1;
inline constexpr u32 kOutputLimitLow = 4487;
inline constexpr u32 kOutputLimitHigh = 4486;

inline nQVMTSK100::tName outputChannel(u32 k) { return tAIVerifyRoad::channelName(k, "ao"); }

inline void setOutputLimits(tAIVerifyRoad& road, f64 high, nQVMDBG100::tStatus2& status) {
  road.setOnChannels<f64>(kOutputLimitLow, -high, status);
  road.setOnChannels<f64>(kOutputLimitHigh, high, status);
}

// The task's channels and attributes, before its first verification.
inline void buildOnDemandTask(tAIVerifyRoad& road, u32 managerKind, nQVMDBG100::tStatus2& status) {
  nQVMTSK100::tTask& task = road.task();
  task.getManager().setManagerKind(managerKind);
  for (u32 k = 0; k < kChannels; ++k) task.addChannel(outputChannel(k), status);
  road.onDemand(status);
  setOutputLimits(road, 10.0, status);
}
}  // namespace nQVMHST100::nAOTask

