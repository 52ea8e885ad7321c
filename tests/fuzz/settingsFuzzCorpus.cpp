// Writes the seed corpus of settingsFuzz into a directory: for every record its default form (its
// golden sequence) and a form with an identifier (or a device and manager class), a runtime
// primitive ID and filled lists.
#include <cstdio>
#include <string>

#include "tests/fuzz/settingsFuzzSupport.h"

namespace {
using settingsFuzz::tStatus2;

bool save(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  settingsTest::forEachRecord<settingsFuzz::tFuzzedRecords>([&](auto type, std::size_t index) {
    using R = typename decltype(type)::type;
    const std::string base = dir + "/" + std::to_string(index) + "-" + settingsTest::shortName<R>();
    R r;
    ok &= save(base + "-default", settingsFuzz::inputFor(index, r));
    fill(r);
    ok &= save(base + "-filled", settingsFuzz::inputFor(index, r));
  });
  if (!ok) std::fprintf(stderr, "cannot write the corpus into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
