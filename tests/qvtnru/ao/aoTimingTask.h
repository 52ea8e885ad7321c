#pragma once
// An AO timing expert created by name in the started library for an emulated board (a PCI-7566T
// unless told otherwise; Dev1, its routable registrar in the hardware configuration), initialized
// on a task's primitive-settings manager with a device storage that answers property 0x58C00025.
// The AO timing supervisor the board names is a recording supervisor here.
#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nTestSupport {
inline constexpr u32 kPCI7566T = 0x2890;
inline constexpr u32 kKLT7610TBoard = 0x1930;  // fastest update divisor 20
inline constexpr const char* kAOTimingSupervisor = "nQVTNR100::tBaseAOTimingSupervisor";

struct tAOTimingTask {
  explicit tAOTimingTask(u32 productID = kPCI7566T) {
    static u32 nextDeviceNumber = 81;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, nextDeviceNumber++), error);
    if (!emulated) return;
    device = emulated->deviceGUID();
    board = nQVTNR100::findBoard(productID, status);
    nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    expert = nQVTNR100::createByName<nQVTNX100::tAOTimingExpert>("nQVTNX100::tAOTimingExpert", status);
    if (!expert) return;
    expert->initialize(&task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), &utilities, device, board, status);
  }
  ~tAOTimingTask() {
    nQVMDBG100::tStatus2 dropped;
    nQVTNR100::deleteObjectByClass(expert, dropped);
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  }
  tAOTimingTask(const tAOTimingTask&) = delete;
  tAOTimingTask& operator=(const tAOTimingTask&) = delete;

  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    nQVMDBG100::tStatus2 s;
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert->getAttribute(id, s));
  }
  // The value the user sets, as the framework's attribute layer would store it.
  template <class T>
  void set(u32 id, const T& value) {
    nQVMDBG100::tStatus2 s;
    attribute<T>(id).setUserDesiredValue(value, s);
  }
  std::vector<nQVMRL100::tControlOperation> commitOperations() {
    nRouteTest::tRecordingCollector collector;
    nQVMDBG100::tStatus2 s;
    expert->addCommitControlOperations(collector, s);
    return collector.items;
  }
  std::vector<nQVMRL100::tControlOperation> uncommitOperations() {
    nRouteTest::tRecordingCollector collector;
    nQVMDBG100::tStatus2 s;
    expert->addUncommitControlOperations(collector, s);
    return collector.items;
  }
  // Runs the operations through the task's runtime, in order.
  void run(const std::vector<nQVMRL100::tControlOperation>& operations, nQVMDBG100::tStatus2& s) {
    for (const nQVMRL100::tControlOperation& op : operations) task.manager.sendControl(op, nullptr, nullptr, s);
  }
  // The record the AO timing supervisor last received; null before the first.
  const nQVTNR100::tAOTimingSettings* received() {
    tRecordingPrimitive* p = recordingPrimitive(*task.runtime, expert->getRuntimePrimitiveID());
    return p ? p->received<nQVTNR100::tAOTimingSettings>() : nullptr;
  }

  tTaskRuntime task;
  tRecordingPrimitiveClass timingSupervisor{kAOTimingSupervisor};
  tFakeStoreObject storage{nPRD::kS_OK, 7};
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  nQVORB100::tGUID device;
  nQVMRU220::tTerminalUtilities utilities;
  nQVMDBG100::tStatus2 status;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  nQVTNX100::tAOTimingExpert* expert = nullptr;
};
}  // namespace nTestSupport
