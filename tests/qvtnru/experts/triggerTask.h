#pragma once
// The analog-input trigger road in the started library on an emulated board (Dev1, its catalogue
// registrar in the hardware configuration): the timing expert created by name, the circuit and the
// three triggers beside it with the board row's AI timing defaults, sample timing by the sample
// clock. A device number of its own per task.
#include <memory>
#include <string>

#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tools/travex/triggerRoad.h"

namespace nTestSupport {
inline constexpr u32 kTriggerKLT7610T = 0x1930;
inline constexpr u32 kTriggerPCI7523 = 0x28B0;
inline constexpr i32 kSampleClockTiming = 10388;

struct tTriggerTask {
  explicit tTriggerTask(u32 productID = kTriggerKLT7610T) {
    static u32 nextDeviceNumber = 91;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, nextDeviceNumber++), error);
    if (!emulated) return;
    device = emulated->deviceGUID();
    board = nQVTNR100::findBoard(productID, status);
    if (!board) return;
    nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    timing = std::make_unique<nTravex::tAITimingRoad>(*board, device, status);
    road = std::make_unique<nTravex::tAITriggerRoad>(*timing, status);
    road->sampleTimingType().setUserDesiredValue(kSampleClockTiming, status);
  }
  ~tTriggerTask() {
    road.reset();
    timing.reset();
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  }
  tTriggerTask(const tTriggerTask&) = delete;
  tTriggerTask& operator=(const tTriggerTask&) = delete;

  template <class T>
  T& attribute(u32 id) {
    nQVMDBG100::tStatus2 s;
    return *nQVORB100::castTo<T>(road->attribute(id, s));
  }
  nTarnEmu::tAnalogTriggerState circuitState() const { return emulated->analogTrigger()->state(); }

  tStartedLibrary library;
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  nQVORB100::tGUID device;
  nQVMDBG100::tStatus2 status;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  std::unique_ptr<nTravex::tAITimingRoad> timing;
  std::unique_ptr<nTravex::tAITriggerRoad> road;
};
}  // namespace nTestSupport
