#pragma once
// A timing expert created by name in the started library for an emulated KLT-7610T (Dev1, its PCI
// routable registrar in the hardware configuration), initialized on a task's primitive-settings
// manager and given its board row's AI timing defaults.
#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tMasterTimebaseSubExpert.h"
#include "qvtnru/experts/tTimingExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nTestSupport {
inline constexpr u32 kKLT7610T = 0x1930;

using nRouteTest::tRecordingCollector;

struct tTimingTask {
  explicit tTimingTask(bool withDefaults = true) {
    // A device number of its own, so that tasks may live side by side.
    static u32 nextDeviceNumber = 71;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(kKLT7610T, nextDeviceNumber++), error);
    if (!emulated) return;
    device = emulated->deviceGUID();
    board = nQVTNR100::findBoard(kKLT7610T, status);
    nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    expert = nQVTNR100::createByName<nQVTNX100::tTimingExpert>("nQVTNX100::tTimingExpert", status);
    if (!expert) return;
    expert->initialize(&task.manager, &utilities, device, board, status);
    if (!withDefaults) return;
    nQVTNX100::tTimingExpertAttributeProvider provider(expert);
    nQVTNR100::findBoardRangeInitializers(board)->aiTimingRanges(&provider, status);
  }
  ~tTimingTask() {
    nQVMDBG100::tStatus2 dropped;
    nQVTNR100::deleteObjectByClass(expert, dropped);
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  }
  tTimingTask(const tTimingTask&) = delete;
  tTimingTask& operator=(const tTimingTask&) = delete;

  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    nQVMDBG100::tStatus2 s;
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert->getAttribute(id, s));
  }
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& stringAttribute(u32 id) {
    return attribute<nQVMEL200::tWideString>(id);
  }
  nQVTNX100::tMasterTimebaseSubExpert& timebases() const {
    return *nQVORB100::castTo<nQVTNX100::tMasterTimebaseSubExpert>(expert->getTimebaseSubExpert());
  }
  // The route specifier behind a route expert.
  static const nQVMRU220::tRouteSpecifier& specifier(const nQVTNX100::tRouteExpert& route) {
    return nQVORB100::castTo<nQVTNX100::tMRURouteSpecifierStrategy>(route.getStrategy())->getRouteSpecifier();
  }

  // Runs the operations through the task's runtime, in order.
  void run(const std::vector<nQVMRL100::tControlOperation>& operations, nQVMDBG100::tStatus2& s) {
    for (const nQVMRL100::tControlOperation& op : operations) task.runtime->control(op, nullptr, nullptr, s);
  }

  tTaskRuntime task;
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  nQVORB100::tGUID device;
  nQVMRU220::tTerminalUtilities utilities;
  nQVMDBG100::tStatus2 status;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  nQVTNX100::tTimingExpert* expert = nullptr;
};
}  // namespace nTestSupport
