// The kernel companion reports a task record it could not take: its listeners answer the failure's
// code from then on, where before they answered as if the record had never come.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/mrl/kernelRecordObservers.h"
#include "framework/pal/memory.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"

namespace {
TEST(KernelCompanion, ARecordItCannotReadIsAnsweredWithItsCodeByEveryListener) {
  std::string error;
  std::unique_ptr<nTarnEmu::tBoard> board =
      nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, 31), error);
  ASSERT_NE(board, nullptr) << error;
  nTarnEmu::tKernelCompanion companion;
  nTarnEmu::tCompanionDevice& device = companion.addBoard(*board);
  nQVPAL100::iKernelListener* tap = companion.findListener(device.listenerName(nTarnEmu::tListener::kImmediateTap).c_str());
  ASSERT_NE(tap, nullptr);
  u8 request[16] = {};
  u8 reply[36] = {};
  u64 returned = 0;
  EXPECT_EQ(tap->onCall(1, request, sizeof request, reply, sizeof reply, &returned), 0);
  EXPECT_EQ(companion.lostCode(), 0);

  // The companion's copy of the record is the first allocation after the switch.
  const nQVLMSDR100::tDMATapPrimitiveSettings record;
  nQVPAL100::memFailAfter(1);
  nQVMRL110::notifyKernelRecord(record);
  nQVPAL100::memClearFault();
  EXPECT_EQ(companion.lostCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(tap->onCall(1, request, sizeof request, reply, sizeof reply, &returned), nQVPAL100::kStatusMemoryFull);
  companion.removeBoard(*board);
}
}  // namespace
