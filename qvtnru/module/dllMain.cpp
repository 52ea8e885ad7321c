/*
 * Turns process and thread notifications into numbered calls of ssMain, which reads or resets the
 * module status word. A process attach runs phase 0 and then phase 2, and two flags remember which
 * of them succeeded, so a process detach runs phases 3 and 1 only for what was set up. Package
 * events are reported before the attach phases and after the detach phases. A failed attach is
 * logged with the module's file name and the status.
 */
#include "qvtnru/module/dllMain.h"

#include <cstring>

#include "framework/os/loader.h"
#include "framework/pal/eventLog.h"
#include "qvtnru/support/moduleState.h"

namespace nQVTNR100 {
const char kBuildIdentification[] = "19.0.0f0 " __DATE__ " " __TIME__ " "
#ifdef NDEBUG
                                    "release";
#else
                                    "debug";
#endif
}  // namespace nQVTNR100

namespace {
u32 gPhase0Done = 0;
u32 gPhase2Done = 0;
char gModuleFileName[260];


void fetchModuleFileName() {
  // The address of ssMain lies inside this module, so it identifies the file to name; a result of
  // 0 puts "Unknown" in the buffer instead.
  if (nQVOS::getModuleFileName(reinterpret_cast<const void*>(&ssMain), gModuleFileName, sizeof gModuleFileName) == 0)
    std::strcpy(gModuleFileName, "Unknown");
}

void reportPackageEvent(u32 phase) {
  pkgModulePackageEventLog(phase, nQVTNR100::kModuleName, nQVTNR100::kBuildIdentification, "ssMain",
                           reinterpret_cast<const void*>(&ssMain));
}
}  // namespace

extern "C" i32 ssMain(u32 phase) {
  i32& word = nQVTNR100::moduleStatusWord();
  switch (phase) {
    case 0:
      word = 0;
      // A failure recorded by start-up stays, so phase 2 fails the attach.
      nQVPAL100::storeCode(word, nQVTNR100::startupFailure());
      return 0;
    case 1:
      word = 0;
      return 0;
    // Phases 2 to 5 come here and only read the word: 0 or more lets an attach succeed, a negative
    // value such as -50004 makes it fail.
    default:
      return word;
  }
}

extern "C" tBoolean DllMain(void*, u32 reason, void*) {
  switch (reason) {
    case nQVOS::kProcessAttach: {
      gPhase0Done = 0;
      gPhase2Done = 0;
      reportPackageEvent(0);
      i32 status = ssMain(0);
      if (status >= 0) {
        // Set before phase 2 runs, so if phase 2 fails, a later process detach skips phase 3 but
        // still runs phase 1.
        gPhase0Done = 1;
        reportPackageEvent(2);
        status = ssMain(2);
        if (status >= 0) {
          gPhase2Done = 1;
          return 1;
        }
      }
      fetchModuleFileName();
      _palLogEvent("sspkg32u", "source/package/windows/tmplW32:84 - ", 10, "",
                   "DllMain(DLL_PROCESS_ATTACH) of %s failed with status %d\n", gModuleFileName,
                   static_cast<int>(status));
      return 0;
    }
    case nQVOS::kThreadAttach: {
      const i32 status = ssMain(4);
      if (status < 0) {
        fetchModuleFileName();
        _palLogEvent("sspkg32u", "source/package/windows/tmplW32:94 - ", 10, "",
                     "DllMain(DLL_THREAD_ATTACH) of %s failed with status %d\n", gModuleFileName,
                     static_cast<int>(status));
        return 0;
      }
      return 1;
    }
    case nQVOS::kThreadDetach:
      ssMain(5);
      return 1;
    case nQVOS::kProcessDetach:
      // The reverse of the attach order: phase 3 pairs with 2, then phase 1 with 0.
      if (gPhase2Done) {
        ssMain(3);
        reportPackageEvent(3);
      }
      if (gPhase0Done) {
        ssMain(1);
        reportPackageEvent(1);
      }
      return 1;
    default:
      return 1;
  }
}
