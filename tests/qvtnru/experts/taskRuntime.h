#pragma once
// A task's runtime with its primitive-settings manager, over the library's started classes, and a
// recording supervisor registered as "tRecordingPrimitive".
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "tests/helpers/recordingPrimitive.h"
#include "tests/helpers/tStartedLibrary.h"

namespace nTestSupport {
struct tTaskRuntime {
  tTaskRuntime() = default;
  ~tTaskRuntime() {
    nQVPAL100::memClearFault();
    nQVMDBG100::tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
  }
  tTaskRuntime(const tTaskRuntime&) = delete;
  tTaskRuntime& operator=(const tTaskRuntime&) = delete;

  static constexpr const char* kSupervisor = "tRecordingPrimitive";
  tStartedLibrary library;
  tRecordingPrimitiveClass supervisorClass{kSupervisor};
  nQVMDBG100::tStatus2 status;
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
  nQVMRU220::tPrimitiveSettingsManager manager{*runtime};
  const nQVMRL100::tEnvironmentID kernel{2, 0, status};
};
}  // namespace nTestSupport
