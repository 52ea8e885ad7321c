// travex channels MODEL and the demo step channels: the physical channels of an emulated board as
// the library's physical-channel supplier, created by name, enumerates them.
#include <cstdio>
#include <memory>
#include <string>

#include "emulator/tEmulatedDevice.h"
#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "kRegisteredClassNames.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
std::string narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A list as its elements separated by commas; "-" when it is empty.
template <class L, class F>
std::string listText(const L& list, F&& text) {
  std::string out;
  for (const auto& e : list) out += (out.empty() ? "" : ",") + text(e);
  return out.empty() ? "-" : out;
}
std::string valuesText(const nQVMHWCF100::tValueList& values) {
  return listText(values, [](i32 v) { return std::to_string(v); });
}
std::string namesText(const nQVMHWCF100::tNameList& names) {
  return listText(names, [](const nQVTVXS100::tCaseInsensitiveBasicString& s) { return narrow(s.view()); });
}

// Whether the library registers the class `name`.
bool registered(const std::string& name) {
  for (const nQVTNR100::tRegisteredClassName& c : nQVTNR100::kRegisteredClassNames)
    if (name == static_cast<const char*>(c.name)) return true;
  return false;
}

// A record's line: name, terminal configurations, usage types, expert class (marked "(not in this
// library)" when the library does not register it, as for counters and digital lines, whose
// experts are other drivers'), expansion list and aliases, separated by tabs.
std::string recordLine(const nQVMHWCF100::tPhysicalChannelInfo& r) {
  std::string expert = r.getExpert().c_str();
  if (!expert.empty() && !registered(expert)) expert += " (not in this library)";
  return narrow(r.getName().view()) + "\t" + valuesText(r.getSupportedTerminalConfigurationTypes()) + "\t" +
         valuesText(r.getUsageTypes()) + "\t" + (expert.empty() ? "-" : expert) + "\t" +
         namesText(r.getExpansionList()) + "\t" + namesText(r.getAliases());
}

// The records of an emulated `model`; false with the reason in `text`.
bool enumerateModel(const std::string& model, nQVMHWCF100::tPhysicalChannelInfoList& records, std::string& text) {
  const nTarnEmu::tBoardModel* emulated = nTarnEmu::findBoardModelByName(model.c_str());
  if (!emulated) {
    text = "no emulated board is a " + model + " ('travex boards' lists them)";
    return false;
  }
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = freeDeviceNumber();
  std::string error;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device = nTarnEmu::tEmulatedDevice::create(emulated->productID, options, error);
  if (!device) {
    text = "cannot bring up an emulated " + model + ": " + error;
    return false;
  }
  const nQVORB100::tGUID guid = device->board().deviceGUID();
  nQVMDBG100::tStatus2 status;
  enumerateDeviceChannels(guid, u"Dev1", records, status);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(guid);
  if (status.isFatal()) text = "enumerating the channels failed: " + statusWords(status) + " (" + statusText(status) + ")";
  return status.isNotFatal();
}

// The kind a record's first usage type names: 10 analog input, 11 analog output, 12 and 13
// digital, 14 and 15 counters (its two leading digits).
u32 usageKind(const nQVMHWCF100::tPhysicalChannelInfo& r) {
  return r.getUsageTypes().empty() ? 0 : static_cast<u32>(r.getUsageTypes()[0]) / 100000000u;
}
}  // namespace

int runChannels(const tArgs& args) {
  std::vector<std::string> values;
  if (!readArguments("channels", args, {"MODEL"}, 1, values, {})) return 2;
  const std::string model = readModel("channels", values[0]);
  if (model.empty()) return 2;
  nQVMHWCF100::tPhysicalChannelInfoList records;
  std::string text;
  if (!enumerateModel(model, records, text)) {
    std::fprintf(stderr, "travex channels: %s\n", text.c_str());
    return 1;
  }
  for (const nQVMHWCF100::tPhysicalChannelInfo& r : records) std::printf("%s\n", recordLine(r).c_str());
  return 0;
}

bool stepChannels(tDemoContext& ctx, std::string& text) {
  nQVMHWCF100::tPhysicalChannelInfoList records;
  if (!enumerateModel(ctx.model(), records, text)) return false;
  u32 ai = 0, internal = 0, ao = 0, digital = 0, counters = 0;
  for (const nQVMHWCF100::tPhysicalChannelInfo& r : records) {
    const u32 kind = usageKind(r);
    if (r.channelClass != 0)
      ++internal;
    else if (kind == 10)
      ++ai;
    else if (kind == 11)
      ++ao;
    else if (kind == 12 || kind == 13)
      ++digital;
    else if (kind == 14 || kind == 15)
      ++counters;
  }
  text = ctx.model() + ": " + std::to_string(records.size()) + " records from " + kChannelSupplierClass + " (" +
         std::to_string(ai) + " ai, " + std::to_string(internal) + " internal, " + std::to_string(ao) + " ao, " +
         std::to_string(digital) + " digital, " + std::to_string(counters) + " counters)";
  return true;
}
}  // namespace nTravex
