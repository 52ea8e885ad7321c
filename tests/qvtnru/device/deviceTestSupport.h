#pragma once
// What the device tests share: the library's start-up around each test, emulated devices with
// their EEPROM in memory, and the log of the EEPROM requests the framework's supervisor receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "qvtnru/device/tNetworkVersion.h"
#include "qvtnru/module/startupTable.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/classRegistration.h"

namespace nTestSupport {
struct tRequest {
  u32 code, input, output;
  bool operator==(const tRequest& o) const { return code == o.code && input == o.input && output == o.output; }
};
inline void PrintTo(const tRequest& r, std::ostream* os) { *os << r.code << "(" << r.input << "/" << r.output << ")"; }

// The requests the EEPROM supervisor of one device receives while the log lives.
class tRequestLog {
 public:
  explicit tRequestLog(const nQVORB100::tGUID& device) : device_(device) {
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  ~tRequestLog() { nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr); }
  tRequestLog(const tRequestLog&) = delete;
  tRequestLog& operator=(const tRequestLog&) = delete;

  std::vector<u32> codes() const {
    std::vector<u32> c;
    for (const tRequest& r : requests) c.push_back(r.code);
    return c;
  }
  std::vector<tRequest> requests;

 private:
  static void observe(const nQVORB100::tGUID& device, u32 code, u32 in, u32 out, void* context) {
    auto* log = static_cast<tRequestLog*>(context);
    if (device == log->device_) log->requests.push_back({code, in, out});
  }
  nQVORB100::tGUID device_;
};

// What start-up builds that the device code uses: the configuration-store loader's lock, the
// primitive kind names, the network version and the registrations of the device classes (the rest
// of start-up stays undone, as the start-up tests expect to find it).
class tDeviceStartup {
 public:
  static constexpr const char* kClasses[] = {"nQVTNR100::tTarnSeriesEEPROMSettings", "nQVTNR100::tDriverInitializer",
                                             "nQVTNR100::tNetworkVersion"};
  tDeviceStartup() {
    nQVTNR100::kStartupTable[0].start();
    for (u32 i = 0; i < nQVTNR100::kPrimitiveKindNameCount; ++i) nQVTNR100::buildPrimitiveKindName(i);
    nQVTNR100::constructNetworkVersion();
    for (const char* name : kClasses) nQVTNR100::registerClassAt(indexOf(name));
  }
  ~tDeviceStartup() {
    for (const char* name : kClasses) nQVTNR100::withdrawClassAt(indexOf(name));
    nQVTNR100::destroyNetworkVersion();
    for (u32 i = 0; i < nQVTNR100::kPrimitiveKindNameCount; ++i) nQVTNR100::releasePrimitiveKindName(i);
    nQVTNR100::kStartupTable[0].teardown();
  }
  static u32 indexOf(const char* name) {
    for (u32 i = 0; i < nQVTNR100::kRegisteredClassCount; ++i)
      if (std::string_view(nQVTNR100::kRegisteredClassNames[i].name) == name) return i;
    ADD_FAILURE() << name << " is not in the class table";
    return 0;
  }
};

class DeviceTest : public testing::Test {
 protected:
  void SetUp() override { startup_ = std::make_unique<tDeviceStartup>(); }
  void TearDown() override {
    devices_.clear();
    startup_.reset();
  }
  // An emulated device with a device number of its own and its EEPROM in memory.
  nTarnEmu::tEmulatedDevice& device(u32 productID, nTarnEmu::tEmulatedDeviceOptions options = {}) {
    static u32 next = 100;
    options.deviceNumber = next++;
    std::string error;
    devices_.push_back(nTarnEmu::tEmulatedDevice::create(productID, options, error));
    EXPECT_NE(devices_.back(), nullptr) << error;
    return *devices_.back();
  }
  static nTarnEmu::tEEPROMContents contents(u32 productID) {
    return nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(productID));
  }

 private:
  std::unique_ptr<tDeviceStartup> startup_;
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices_;
};
}  // namespace nTestSupport
