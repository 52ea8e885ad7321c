// travex demo, step accessories: a KS-5650 carrier cabled to the demo board's first connector, with
// an AI41 in slot 2 and, on a board with analog output, a CO60 in slot 8; the host enters it into the
// configuration store, and the library's KCM supplier and mapper give each module channel's chain.
#include <memory>
#include <string>

#include "emulator/tKCMCarrier.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/kcmCarriers.h"
#include "tools/travex/statusText.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/tHostStore.h"
#include "tools/travex/tLibrary.h"

namespace nTravex {
namespace {
constexpr u32 kKS5650 = 28926;
constexpr u32 kAI41 = 1242;
constexpr u32 kCO60 = 1215;
constexpr u32 kInputSlot = 2;
constexpr u32 kOutputSlot = 8;
}  // namespace

bool stepAccessories(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findDemoBoard(ctx.model(), b, text)) return false;
  if (!b.record) {
    text = "the catalogue has no " + ctx.model();
    return false;
  }
  tLibrary library;
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device = newDemoDevice(b, ctx.model(), text);
  if (!device) return false;
  std::string error;
  std::unique_ptr<nTarnEmu::tKCMCarrier> carrier = nTarnEmu::tKCMCarrier::create(kKS5650, u"SC1Mod1", error);
  const bool output = b.record->ao != nullptr;
  if (!carrier || !carrier->insert(kInputSlot, kAI41, error) || (output && !carrier->insert(kOutputSlot, kCO60, error)) ||
      !device->board().cable(0, std::move(carrier), error)) {
    text = "cannot cable a KS-5650 to the " + ctx.model() + ": " + error;
    return false;
  }
  const auto& cabled = dynamic_cast<const nTarnEmu::tKCMCarrier&>(*device->board().attachment(0));

  tHostStore host;
  if (!host.open("", text) || !host.addDevice(device->board().deviceGUID(), text) ||
      !enterKCMCarriers(host.store(), device->board(), text))
    return false;
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tMHWConfiguration* configuration = nQVMHWCF100::tMHWConfiguration::initialize(&host.store(), status);
  const auto label = [&](const nQVORB100::tGUID& guid) {
    for (u32 slot : {kInputSlot, kOutputSlot})
      if (cabled.module(slot) && cabled.moduleGUID(slot) == guid) return "slot " + std::to_string(slot);
    return std::string(guid == device->board().deviceGUID() ? "Dev1" : "?");
  };
  std::string chains;
  bool mapped = true;
  if (configuration) {
    tKCMChains kcm(status);
    for (u32 slot : {kInputSlot, kOutputSlot}) {
      if (!cabled.module(slot)) continue;
      kcm.forEachChannel(*configuration, cabled.moduleGUID(slot), status,
                         [&](const nQVMHWCF100::tPhysicalChannelInfo& channel,
                             const nQVMHWCF100::tMappedPhysicalChannelList& chain, const nQVMDBG100::tStatus2& mapping) {
                           std::string name;
                           for (char16_t c : channel.getName().view()) name += c < 0x80 ? static_cast<char>(c) : '?';
                           chains += (chains.empty() ? "" : ", ") + label(cabled.moduleGUID(slot)) + " " + name + ": ";
                           if (mapping.isFatal()) {
                             mapped = false;
                             chains += "FAILED " + statusText(mapping);
                           } else {
                             chains += chainText(chain, label);
                           }
                         });
    }
  }
  nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
  if (status.isFatal()) {
    text = "reading the carrier failed: " + statusText(status);
    return false;
  }
  text = "KS-5650 on connector 0 of the " + ctx.model() + ": " + chains;
  return mapped;
}
}  // namespace nTravex
