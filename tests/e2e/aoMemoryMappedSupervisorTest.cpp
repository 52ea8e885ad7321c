// The memory-mapped AO supervisor created by name through the loaded library, as the framework
// drives it, against an emulated board; and the demo step that does the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/os/loader.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tSoftwareActionStream.h"

namespace {
// Product code the board is created with; the 3 passed beside it below is a separate argument of
// the same call.
constexpr u32 kPCI7566T = 0x2890;

// The supervisor is walked through attach, reserve, commit and start, writes its samples, then
// goes back down through stop, uncommit, unreserve and finish. One status runs through all of it,
// so the check after finish covers every step since the check after commit.
TEST(AOMemoryMappedSupervisor, CreatedByNameWritesTheDACThroughTheLoadedLibrary) {
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  std::string error;
  std::unique_ptr<nTarnEmu::tBoard> board =
      nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(kPCI7566T, 3), error);
  ASSERT_NE(board, nullptr) << error;

  nQVMDBG100::tStatus2 status;
  nQVMHST100::tAOMemoryMappedFields fields;
  fields.dacNumber = 1;
  fields.softwareActionFlag = 1;
  // The board's GUID goes into the identifier, so the board has to exist before the settings are
  // made.
  fields.identifier = nQVMRL100::tGeneralIdentifier(board->deviceGUID(), "AODAC", 1, status);
  nQVMRL100::iPrimitiveSettings* settings = nQVMHST100::newAOMemoryMappedSettings(fields, status);
  auto* supervisor = nQVMHST100::newObjectAs<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(
      nQVMHST100::kAOMemoryMappedSupervisorClass, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(supervisor, nullptr);
  ASSERT_NE(supervisor->getClass(), nullptr);
  EXPECT_STREQ(supervisor->getClass()->getName(), nQVMHST100::kAOMemoryMappedSupervisorClass);

  nQVMRL110::tSoftwareActionStream stream;
  supervisor->attach(settings, &stream, status);
  supervisor->reserve(status);
  supervisor->commit(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(stream.isRegistered(1));
  EXPECT_TRUE(stream.isRegistered(2));
  supervisor->start(status);
  // Codes are signed 16-bit values, while the board logs the raw word: -0x2000 is 65536 - 8192 =
  // 57344, which is 0xE000 in the expected log.
  const i16 codes[] = {0x2000, -0x2000, 0x0100};
  nQVMSRL100::iOutputStream* out = supervisor->getStream(status);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->write(2, 1, codes, nullptr, status), 2u);
  // Starts at the third code, so the two writes together send each code once and in order.
  EXPECT_EQ(out->write(1, 1, codes + 2, nullptr, status), 1u);
  supervisor->control(3, nullptr, nullptr, status);
  EXPECT_EQ(stream.getIsDoneCount(), 1u);
  supervisor->stop(status);
  supervisor->uncommit(status);
  supervisor->unreserve(status);
  supervisor->finish(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(stream.getRegisteredCount(), 0u);

  const std::vector<nTarnEmu::tDACWrite> expected = {{1, 0x2000}, {1, 0xE000}, {1, 0x0100}};
  EXPECT_EQ(board->dacLog(), expected);
  // The last code stays on the DAC: 256 of 32768 steps over 10 V is 0.078125 V.
  EXPECT_NEAR(board->aoVoltage(1), 10.0 * 0x0100 / 32768, 1e-12);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);

  // Both objects are deleted while the library is still loaded, because deleting through the class
  // may run code that lives in it.
  nQVMRL100::deleteThroughClass(supervisor);
  nQVMRL100::deleteThroughClass(settings);
  board.reset();
  nQVOS::freeLibrary(library);
}

TEST(AOMemoryMappedSupervisor, DemoStepWritesBothDACs) {
  const std::string command = std::string(QV_TRAVEX_PATH) + " demo --board PCI-7566T";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  pclose(p);
  const std::size_t at = output.find("ok ao-write: PCI-7566T ao0 received 0x4000 0xE000 0x0CCD");
  ASSERT_NE(at, std::string::npos) << output;
  // Cuts out the one matching line. Without a newline after it the count is huge and substr stops
  // at the end of the output.
  const std::string line = output.substr(at, output.find('\n', at) - at);
  // The volts follow from the codes: 0xC000 is -16384 as a signed word, and -16384 * 10 / 32768
  // gives -5 V.
  EXPECT_NE(line.find("; ao1 received 0xC000 0x2000 0x0000 (-5.0000 V, 2.5000 V, 0.0000 V)"), std::string::npos)
      << line;
}
}  // namespace
