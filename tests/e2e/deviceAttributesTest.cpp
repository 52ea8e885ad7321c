// The device client created by name through the loaded library hands out its attribute reflector
// and its calibration temperature;
// travex attributes prints what the reflector answers for an emulated board.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationTemperature.h"
#include "framework/dcl/tRecordingAttributeSink.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/mrl/iDriverClient.h"
#include "framework/os/loader.h"

namespace {
// "ID[@channel]" to the rest of its line.
std::map<std::string, std::string> attributeLines(const std::string& model, int& exitCode, size_t& count) {
  std::map<std::string, std::string> lines;
  count = 0;
  FILE* p = popen((std::string(QV_TRAVEX_PATH) + " attributes '" + model + "'").c_str(), "r");
  // With no pipe, exitCode keeps the value the caller gave it; the tests pass -1, so it is not
  // taken for a success.
  if (!p) return lines;
  char buf[1024];
  // A line has to fit in 1023 characters; a longer one would arrive in pieces, each counted and
  // keyed by itself.
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The key ends at the first tab or at " (", whichever comes first; npos is the largest value,
    // so the minimum also works when one is absent. Just the first tab splits, so a list entry
    // such as "0\t333333.3333333333" stays whole in the value.
    const auto tab = line.find('\t');
    // The ID's name, where it has one, follows it in parentheses.
    lines[line.substr(0, std::min(tab, line.find(" (")))] = tab == std::string::npos ? "" : line.substr(tab + 1);
    // Lines are counted rather than map entries, so a key printed twice still raises the count.
    ++count;
  }
  // This is the wait status from pclose, which is 0 when the command exits with 0.
  exitCode = pclose(p);
  return lines;
}

// A key as attributeLines cuts it, with the channel after "@" where the attribute belongs to one,
// and the exact text expected after the first tab.
struct tLineCase {
  const char* model;
  const char* key;
  const char* rest;
};
const tLineCase kLines[] = {
    {"PCI-7432T", "9020", "3"},
    {"PCI-7432T", "9021", "0\t333333.3333333333"},
    {"PCI-7432T", "10742", "declined -200197"},
    {"PCI-7432T", "9029", "0\t333333.3333333333"},
    {"PCI-7432T", "10659@ao0", "[10083]"},
    {"PCI-7432T", "10660@port0", "8"},
    {"PCI-7432T", "12256@port0", "declined -200197"},
    {"BenchPod-7526", "9029", "0\t300.0030000300003"},
    {"BenchPod-7526", "9034@port0/line0", "1"},
    {"BenchPod-7526", "12253", "[10178, 10123]"},
    {"PCI-7563T", "9022@ai0", "[10, 5, 2, 1, 0.5, 0.2, 0.1, 10, 5, 2, 1, 0.5, 0.2, 0.1]"},
    {"PCI-7563T", "9027", "declined -200197"},
    {"PCI-7563T", "10659@ao0", "declined -200197"},
    {"QUBX-2730", "9026@_ai0", "[10106]"},
    {"QUBX-2730", "10641", "declined -200197"},
    {"QUBX-2730", "10661@_port0/line0", "0"},
    {"QUBX-2730", "9035", "[20000000, 100000]"},
};

TEST(AttributesCommand, PrintsEveryAttributeOfTheEmulatedBoard) {
  std::map<std::string, std::map<std::string, std::string>> byModel;
  for (const tLineCase& c : kLines) {
    // The command runs once for each model; later rows of that model read the stored lines, so the
    // order of the table does not matter.
    if (!byModel.count(c.model)) {
      int exitCode = -1;
      size_t count = 0;
      byModel[c.model] = attributeLines(c.model, exitCode, count);
      EXPECT_EQ(exitCode, 0) << c.model;
      EXPECT_EQ(count, 83u) << c.model;  // every attribute the reflector knows, a line each
    }
    SCOPED_TRACE(std::string(c.model) + " " + c.key);
    const auto& lines = byModel[c.model];
    // A missing key has to end the test here, because at() below would throw.
    ASSERT_TRUE(lines.count(c.key));
    EXPECT_EQ(lines.at(c.key), c.rest);
  }
}

TEST(AttributesCommand, RefusesAModelThatIsNoBoard) {
  int exitCode = -1;
  size_t count = 0;
  attributeLines("PCI-0000", exitCode, count);
  EXPECT_NE(exitCode, 0);
  // The pipe carries standard output alone, so a message on standard error does not count as a
  // line.
  EXPECT_EQ(count, 0u);
}

TEST(DeviceClient, CreatedByNameHandsOutTheInterfacesOfItsBoard) {
  // The client's class is found by its name in the loaded library, so loading comes before
  // newObjectAs.
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(0x2A80, nTarnEmu::tEmulatedDeviceOptions{}, error);
  ASSERT_NE(device, nullptr) << error;
  nQVMDBG100::tStatus2 status;
  nQVMRL120::tDriverProxy proxy(device->board().deviceGUID(), "", status);
  auto* client = nQVMHST100::newObjectAs<nQVMRL120::iDriverClient>("nQVTNR100::tDriverClient", status);
  ASSERT_NE(client, nullptr);
  client->initialize(proxy, status);
  client->checkDevice(status);
  EXPECT_EQ(status.getCode(), 0);

  auto* attributes = nQVORB100::castTo<nQVDCL100::iDeviceAttributes>(
      client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status));
  ASSERT_NE(attributes, nullptr);
  nQVDCL100::tRecordingAttributeSink sink;
  attributes->getAttribute(9025, nQVPAL100::tWString(), sink, status);
  // The count guards the index below: the answer is two values, and the second one, at index 1, is
  // the 12 bits.
  ASSERT_EQ(sink.getCount(), 2u);
  EXPECT_EQ(sink.getValueAs<i32>(1)->get(), 12);  // PCI-7485T's ADC
  EXPECT_NE(nQVORB100::castTo<nQVMRL100::iDriverClientCompatibilityAdapter>(
                client->getInterface(&nQVMRL100::iDriverClientCompatibilityAdapter::___classID, status)),
            nullptr);
  EXPECT_EQ(status.getCode(), 0);

  // The library's own calibration-temperature class, set up for the board: its LM50 reads the
  // emulated board's 25 degrees.
  auto* temperature = nQVORB100::castTo<nQVCAL100::iCalibrationTemperature>(
      client->getInterface(&nQVCAL100::iCalibrationTemperature::___classID, status));
  ASSERT_NE(temperature, nullptr) << status.getCode();
  EXPECT_NEAR(temperature->getTemperature(status), 25.0, 0.5);
  EXPECT_EQ(status.getCode(), 0);

  // The client goes first, while the device it was initialized for and the library holding its
  // code are both still there; the library is unloaded last.
  nQVMRL100::deleteThroughClass(client);
  device.reset();
  nQVOS::freeLibrary(library);
}
}  // namespace
