#pragma once
// A task on three emulated boards for the route experts: Dev1 a PCI board (PCI-7566T), Dev2 a board
// with the OBR chip (QUBX-2730) and Dev3 a PXI board of the 38xx module (PXI-3800), each in the
// hardware configuration with its catalogue registrar;
// the task's runtime and primitive-settings manager (the route experts' owner), the terminal
// utilities, the route parameter block, and a collector that records control operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/iItemAdder.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tRouteExpert.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "tests/helpers/tStartedLibrary.h"

namespace nRouteTest {
using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;

class tRecordingCollector final : public nQVMEL200::iItemAdder<tControlOperation> {
 public:
  void add(const tControlOperation& item, tStatus2& status) override {
    if (status.isNotFatal()) items.push_back(item);
  }
  std::vector<tControlOperation> items;
};

enum eBoard : u32 { kPCI = 0, kOBR = 1, kKS = 2 };
struct tRouteBoard {
  const char* model;
  u32 productID;
  u32 deviceNumber;
  const char16_t* name;
};
inline constexpr tRouteBoard kRouteBoards[] = {
    {"PCI-7566T", 0x2890, 61, u"Dev1"},
    {"QUBX-2730", 0x0329, 62, u"Dev2"},
    {"PXI-3800", 0x24B0, 63, u"Dev3"},
};
inline constexpr u32 kRouteBoardCount = 3;

struct tRouteTask {
  tRouteTask() {
    for (u32 i = 0; i < kRouteBoardCount; ++i) {
      std::string error;
      boards[i] = nTarnEmu::tBoard::create(
          nTarnEmu::tBoardOptions::forProduct(kRouteBoards[i].productID, kRouteBoards[i].deviceNumber), error);
      EXPECT_NE(boards[i], nullptr) << error;
      devices[i] = boards[i]->deviceGUID();
      tStatus2 local;
      const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(kRouteBoards[i].productID, local);
      nQVMHWCF100::tDeviceConfiguration::addDevice(devices[i], nQVPAL100::tWString(kRouteBoards[i].name), {}, local,
                                                   record->channels->routableRegistrar);
      EXPECT_EQ(local.getCode(), 0);
    }
  }
  ~tRouteTask() {
    nQVPAL100::memClearFault();
    for (const nQVORB100::tGUID& d : devices) nQVMHWCF100::tDeviceConfiguration::removeDevice(d);
  }
  tRouteTask(const tRouteTask&) = delete;
  tRouteTask& operator=(const tRouteTask&) = delete;

  nQVORB100::tObject* owner() { return &manager; }
  // Runs the operations through the task's runtime, in order.
  void run(const std::vector<tControlOperation>& operations, tStatus2& s) {
    for (const tControlOperation& op : operations) runtime->control(op, nullptr, nullptr, s);
  }

  nTestSupport::tStartedLibrary library;
  std::unique_ptr<nTarnEmu::tBoard> boards[kRouteBoardCount];
  nQVORB100::tGUID devices[kRouteBoardCount];
  tStatus2 status;
  struct tRuntime {
    tRuntime() {
      tStatus2 local;
      runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, local);
    }
    ~tRuntime() {
      tStatus2 dropped;
      nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
    }
    nQVMRL110::iRuntime* runtime;
  } owned;
  nQVMRL110::iRuntime* runtime = owned.runtime;
  nQVMRU220::tPrimitiveSettingsManager manager{*runtime};
  nQVMRU220::tTerminalUtilities utilities;
  nQVTNX100::tMRURouteSpecifierStrategyParamBlock block;
};

// The route specifier behind a route expert.
inline const nQVMRU220::tRouteSpecifier& routeSpecifierOf(const nQVTNX100::tRouteExpert& route) {
  return dynamic_cast<const nQVTNX100::tMRURouteSpecifierStrategy&>(*route.getStrategy()).getRouteSpecifier();
}

// Every selector the board's bank holds, as "index:input" ("~" before the input when inverted).
inline std::string bankText(const nTarnEmu::tBoard& board) {
  std::string text;
  for (u32 s = 0; s < nQVMRU220::tSelectorBankRegisters::kSelectorEntries; ++s) {
    const auto setting = board.selectorSetting(s);
    if (!setting) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(s) + ":" + (setting->inverted ? "~" : "") + std::to_string(setting->input);
  }
  return text;
}
}  // namespace nRouteTest
