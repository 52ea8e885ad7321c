// The seeds of settingsFuzz: for every record its default form (its golden sequence) and a form
// with an identifier (or a device and manager class), a runtime primitive ID and filled lists.
#include <string>

#include "tests/fuzz/fuzzSeeds.h"
#include "tests/fuzz/settingsFuzzSupport.h"

namespace {
using settingsFuzz::tStatus2;

template <class R>
void fill(R& r) {
  tStatus2 st;
  const nQVORB100::tGUID device{0x18B0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  if constexpr (requires { r.identifier; }) r.identifier = nQVMRL100::tGeneralIdentifier(device, "AIADC", 1, st);
  r.setRuntimePrimitiveID(7, st);
  if constexpr (requires { r.values; }) r.values = {1, 2, 3};
  if constexpr (requires { r.managerClass; }) {
    r.productId = 0x18B0;
    r.device = device;
    r.managerClass = "nQVTNR100::tTarnSeriesCalibrationManager";
  }
  if constexpr (requires { r.dacNumbers; }) r.dacNumbers = {1, 0};
  if constexpr (requires { r.scanList; }) {
    nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry entry;
    entry.channelValues = {4, 5};
    r.addEntry(entry, st);
    r.addEntry(entry, st);
  }
}
}  // namespace

void nFuzz::writeSettingsSeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "settingsFuzz");
  settingsTest::forEachRecord<settingsFuzz::tFuzzedRecords>([&](auto type, std::size_t index) {
    using R = typename decltype(type)::type;
    const std::string base = std::to_string(index) + "-" + settingsTest::shortName<R>();
    R r;
    seeds.write(base + "-default", settingsFuzz::inputFor(index, r));
    fill(r);
    seeds.write(base + "-filled", settingsFuzz::inputFor(index, r));
  });
}
