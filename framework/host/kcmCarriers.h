#pragma once
// Signal-conditioning carriers as the host sees them: it enters the carriers cabled to an emulated
// board into the configuration store (each with its modules, as the modules report their IDs), and
// asks the library's KCM supplier and mapper, created by name, for the channels of a module and the
// chain of device channels behind each.
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "emulator/tKCMCarrier.h"
#include "framework/host/brokerObjects.h"
#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/store/prdSetup.h"

namespace nQVMHST100 {
inline constexpr const char* kKCMSupplierClass = "nQVTNX100::tKCMPhysicalChannelSupplier";
inline constexpr const char* kKCMMapperClass = "nQVTNX100::tKCMParentPhysicalChannelMapper";

// Enters the carriers cabled to `board` (whose device the store holds) that the store does not hold
// yet: product, connector index, identifier and slots, and per module its ID as its type, its
// capabilities and a channel object per module channel, a carrier and its modules in one transaction.
// False with the reason.
inline bool enterKCMCarriers(nPRD::IprdStorage& store, const nTarnEmu::tBoard& board, std::string& failure) {
  for (u32 c = 0; c < board.connectorCount(); ++c) {
    const auto* carrier = dynamic_cast<const nTarnEmu::tKCMCarrier*>(board.attachment(c));
    if (!carrier) continue;
    nPRD::tPrdRef<nPRD::IprdObject> known;
    if (nPRD::succeeded(store.getObjectByGUID(carrier->guid(), known.out()))) continue;
    const nTarnEmu::tKCMCarrierModel& model = carrier->model();
    const nPRD::HRESULT hr = nPRD::inTransaction(store, [&] {
      nPRD::HRESULT hr = nPRD::addKCMCarrier(store, carrier->guid(), model.productNumber, c, board.deviceGUID(),
                                             carrier->identifier().c_str(), model.slotCount);
      for (u32 slot = 0; slot < model.slotCount && nPRD::succeeded(hr); ++slot) {
        const nTarnEmu::tKCMModule* module = carrier->module(slot);
        if (!module) continue;
        std::vector<nPRD::tKCMChannelSetup> channels;
        const nTarnEmu::tKCMModuleType& type = module->description();
        for (u32 i = 0; i < type.channelCount; ++i) {
          const auto usages = nTarnEmu::kcmUsageTypes(type.channels[i].kind);
          channels.push_back({type.channels[i].name, std::vector<u32>(usages.begin(), usages.end())});
        }
        hr = nPRD::addKCMModule(store, carrier->guid(), slot, carrier->moduleGUID(slot), module->id(),
                                module->capabilities(), channels);
      }
      return hr;
    });
    if (nPRD::failed(hr)) {
      failure = std::string("cannot enter the ") + model.name + " on connector " + std::to_string(c) +
                " into the configuration store (" + std::to_string(hr) + ")";
      return false;
    }
  }
  return true;
}

// The library's KCM supplier and mapper, created by name, for the module channels of one session.
class tKCMChains {
 public:
  explicit tKCMChains(nQVMDBG100::tStatus2& status)
      : supplier_(newObjectAs<nQVMHWCF100::iPhysicalChannelSupplier>(kKCMSupplierClass, status)),
        mapper_(newObjectAs<nQVMHWCF100::iParentPhysicalChannelMapper>(kKCMMapperClass, status)) {}
  ~tKCMChains() {
    nQVMRL100::deleteThroughClass(supplier_);
    nQVMRL100::deleteThroughClass(mapper_);
  }
  tKCMChains(const tKCMChains&) = delete;
  tKCMChains& operator=(const tKCMChains&) = delete;

  // The channels of `module` as the supplier lists them (an error there into `status`); for each,
  // `each`(channel, its chain, the mapping's own status).
  template <class F>
  void forEachChannel(nQVMHWCF100::tMHWConfiguration& configuration, const nQVORB100::tGUID& module,
                      nQVMDBG100::tStatus2& status, F&& each) {
    if (status.isFatal() || !supplier_ || !mapper_) return;
    nQVMHWCF100::tPhysicalChannelInfoList channels;
    supplier_->enumerate(module, channels, configuration, status);
    if (status.isFatal()) return;
    for (const nQVMHWCF100::tPhysicalChannelInfo& channel : channels) {
      nQVMHWCF100::tMappedPhysicalChannel child;
      child.device = module;
      nQVMDBG100::tStatus2 mapping;
      if (!child.channels.push_back(nQVPAL100::tWString(channel.getName().view())))
        mapping.setCode(nQVPAL100::kStatusMemoryFull);
      nQVMHWCF100::tMappedPhysicalChannelList chain;
      mapper_->map(configuration, child, chain, mapping);
      each(channel, chain, mapping);
    }
  }

 private:
  nQVMHWCF100::iPhysicalChannelSupplier* supplier_;
  nQVMHWCF100::iParentPhysicalChannelMapper* mapper_;
};

// A chain as text: its records joined by "; ", each "DEVICE/CHANNELS" with the expert class after a
// space where it names one; `label`(GUID) names a device.
template <class L>
std::string chainText(const nQVMHWCF100::tMappedPhysicalChannelList& chain, L&& label) {
  std::string text;
  for (const nQVMHWCF100::tMappedPhysicalChannel& record : chain) {
    text += (text.empty() ? "" : "; ") + label(record.device) + "/";
    for (std::size_t i = 0; i < record.channels.size(); ++i) {
      if (i) text += ",";
      for (char16_t ch : record.channels[i].view()) text += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    if (!record.expertClass.empty()) text += std::string(" ") + record.expertClass.c_str();
  }
  return text;
}
}  // namespace nQVMHST100
