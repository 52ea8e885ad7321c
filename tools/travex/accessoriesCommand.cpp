// travex accessories: the carriers and modules of the configuration store, and for each module
// channel that the library's KCM supplier lists the chain that its KCM mapper gives.
#include <cstdio>
#include <string>

#include "emulator/kcmModuleTypes.h"
#include "emulator/tKCMCarrier.h"
#include "framework/host/kcmCarriers.h"
#include "framework/host/statusText.h"
#include "framework/host/tHostStore.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "tools/travex/commands.h"
#include "tools/travex/guidText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
namespace {
using nPRD::IprdObject;
using nPRD::tPrdRef;
using nQVORB100::tGUID;

std::string narrow(std::u16string_view s) {
  std::string out;
  // Works on single UTF-16 units, so a character outside the basic plane, stored as two
  // surrogates, prints as two question marks.
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Reads 0 for a null object, so callers can pass on the result of a failed lookup; a 0 may
// therefore also mean that the object is missing.
u32 u32Property(IprdObject* object, u32 id) {
  u32 value = 0;
  if (object) object->getU32Property(id, &value);
  return value;
}

// The object's name in the store; empty when it has none.
std::string nameOf(nPRD::IprdStorage& store, const tGUID& device) {
  tPrdRef<IprdObject> object;
  std::u16string name;
  if (nPRD::succeeded(store.getObjectByGUID(device, object.out())) && object)
    nQVMHWCF100::readTextProperty(*object.get(), nPRD::kTextName, name);
  return narrow(name);
}

// One carrier: its line, then a line per module and a line per module channel. False when a
// channel's mapping failed.
bool listCarrier(nPRD::IprdStorage& store, nQVMHWCF100::tMHWConfiguration& configuration, tKCMChains& chains,
                 const tGUID& carrier, nQVMDBG100::tStatus2& status) {
  const nQVMHWCF100::tKCMConfiguration* kcm = configuration.getKCMConfiguration(status);
  tPrdRef<IprdObject> object, product;
  store.getObjectByGUID(carrier, object.out());
  if (object) object->getRelatedObject(nQVMHWCF100::kRelationProduct, product.out());
  u32 slots = 0;
  // With no array and a capacity of 0 the call only reports how many slots there are.
  if (object) object->listRelatedObjects(nQVMHWCF100::kRelationSlots, 0, nullptr, &slots);
  const u32 productNumber = u32Property(product.get(), nQVMHWCF100::kPropertyProductNumber);
  const nTarnEmu::tKCMCarrierModel* model = nTarnEmu::findKCMCarrierModel(productNumber);
  nQVPAL100::tWString identifier;
  kcm->getKCMConnectorBlockID(carrier, identifier, status);
  const tGUID digitizer = kcm->getKCMConnectorBlockDigitizer(carrier, status);
  // Returns true because the result speaks only of channel mappings; a fatal status reaches the
  // user through the report at the end of runAccessories. Leaving here also avoids printing a line
  // from values that were not read.
  if (status.isFatal()) return true;
  std::printf("carrier %s: %s (%u) on %s, connector index %u, %u slots\n", narrow(identifier.view()).c_str(),
              model ? model->name : "unknown model", productNumber, nameOf(store, digitizer).c_str(),
              u32Property(object.get(), nQVMHWCF100::kPropertyConnectorIndex), slots);

  // Indexed by slot number, which lets the label below turn a device GUID back into its slot.
  std::vector<tGUID> modules(slots);
  for (u32 s = 0; s < slots; ++s) modules[s] = kcm->getKCMModuleGUID(carrier, s, status);
  // Names a device in a chain by the most telling text there is: its slot if it sits in this
  // carrier, else its name in the store, else its GUID.
  const auto label = [&](const tGUID& device) {
    for (u32 s = 0; s < slots; ++s)
      if (modules[s] == device) return "slot " + std::to_string(s);
    const std::string name = nameOf(store, device);
    return name.empty() ? guidText(device) : name;
  };
  bool mapped = true;
  for (u32 s = 0; s < slots && status.isNotFatal(); ++s) {
    tPrdRef<IprdObject> module, device;
    u32 isModule = 0;
    store.getObjectByGUID(modules[s], module.out());
    // Passes over slots whose object cannot be found or is not a KCM module. The null test comes
    // first because the query needs an object.
    if (!module || nPRD::failed(module->queryKind(nPRD::kQueryIsKind, nQVMHWCF100::kKindKCMModule, &isModule)) ||
        !isModule)
      continue;
    const u32 type = u32Property(module.get(), nQVMHWCF100::kPropertyProductNumber);
    // The capability bits are read from the associated device, whereas the product number above
    // comes from the module itself.
    module->getAssociatedObject(device.out());
    const u32 capabilities = u32Property(device.get(), nQVMHWCF100::kPropertyAISupport);
    const nTarnEmu::tKCMModuleType* description = nTarnEmu::findKCMModuleType(type);
    std::printf("  slot %u: %s (%u)%s\n", s, description ? description->family : "unknown module", type,
                capabilities & nTarnEmu::tKCMModule::kCapabilityStacked ? ", stacked" : "");
    u32 listed = 0;
    // Each channel arrives with a mapping status of its own, apart from the status of the walk, so
    // one failed channel is printed as FAILED and the others are still listed.
    chains.forEachChannel(configuration, modules[s], status,
                          [&](const nQVMHWCF100::tPhysicalChannelInfo& channel,
                              const nQVMHWCF100::tMappedPhysicalChannelList& chain, const nQVMDBG100::tStatus2& mapping) {
                            const std::string name = narrow(channel.getName().view());
                            ++listed;
                            if (mapping.isFatal()) {
                              mapped = false;
                              std::printf("    %s: FAILED %s\n", name.c_str(), statusText(mapping).c_str());
                            } else {
                              std::printf("    %s: %s\n", name.c_str(), chainText(chain, label).c_str());
                            }
                          });
    // Printed only when the walk succeeded; after a fatal status a count of 0 would not show that
    // the module has no channels.
    if (!listed && status.isNotFatal()) std::printf("    no channels of its own\n");
  }
  return mapped;
}
}  // namespace

// Returns 2 for bad options, 1 when loading, reading or a channel mapping fails, and 0 otherwise;
// a refused state directory returns the code that holdStateDirectory gives.
int runAccessories(const tArgs& args) {
  std::string state;
  if (!readOptions("accessories", args, {{"--state", &state}})) return 2;
  // Declared before the library and the store, so it is destroyed after both and the directory
  // stays held while they are in use. Without --state no lock is taken.
  tStateLock lock;
  if (!state.empty())
    if (const int refused = holdStateDirectory(lock, "accessories", state)) return refused;
  tLibrary library;
  if (!library.load()) {
    std::fprintf(stderr, "travex accessories: cannot load %s: %s\n", library.path().c_str(), library.error().c_str());
    return 1;
  }
  tHostStore host;
  std::string failure;
  if (!host.open(state, failure)) {
    std::fprintf(stderr, "travex accessories: %s\n", failure.c_str());
    return 1;
  }
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tMHWConfiguration* configuration = nQVMHWCF100::tMHWConfiguration::initialize(&host.store(), status);
  nQVPAL100::tVector<tGUID> carriers;
  // When initialization gives no configuration the carrier list stays empty, so the loop below
  // never dereferences the null pointer.
  if (configuration) configuration->getKCMConfiguration(status)->getSavedKCMConnectorBlocks(carriers, status);
  bool mapped = true;
  {
    // The inner block ends the life of the chains before the configuration they work on is
    // finalized.
    tKCMChains chains(status);
    // The call stands to the left of the &&, so a carrier is still listed after an earlier one had
    // a failed mapping. A fatal status stops further listing.
    for (const tGUID& carrier : carriers)
      if (status.isNotFatal()) mapped = listCarrier(host.store(), *configuration, chains, carrier, status) && mapped;
  }
  if (status.isNotFatal() && carriers.empty()) std::printf("no carriers in the configuration store\n");
  // Finalized before the status is reported, so a failure at this point is reported as well.
  nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
  if (reportStatus("accessories", "reading the configuration failed", status)) return 1;
  // Failed mappings were printed channel by channel; here they only turn the exit code into 1.
  return mapped ? 0 : 1;
}
}  // namespace nTravex
