/*
 * Wraps the channel experts made by a delegate in accessory channel experts, for one connection
 * between a board and an accessory. initialize must run first, because it reads the connection's
 * store object and works out the product ID and cold-junction channel name that
 * createChannelExpert passes on. prepare and commit then walk the channel experts, commit fetching
 * each one's input from the expert beneath it. Attribute look-ups go to the delegate.
 */
#include "qvtnru/accessories/tAccessoriesDeviceExpert.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "framework/hwcf/accessoryConnections.h"
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"
#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/accessories/tAccessoriesChannelExpert.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/Accessories/tAccessoriesDeviceExpert";
constexpr i32 kLineRemoval = 260;

// `format` with one number, as wide text.
nQVPAL100::tWString formatted(const char* format, u32 value, tStatus2& status) {
  // Large enough for both formats used here: "Connector " and the ten digits of the largest u32
  // make 20 characters.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  nQVPAL100::tWString wide;
  nQVTNR100::toWideString(nQVPAL100::tString(text), wide, status);
  return wide;
}

// The related object `id` of the connection; -50004 when none comes back.
nPRD::IprdObjectEZPtr related(const nPRD::IprdObjectEZPtr& connection, u32 id, tStatus2& status) {
  nPRD::IprdObjectEZPtr object;
  if (status.isFatal()) return object;
  if (storeCall(connection->getRelatedObject(id, object.out()), status) && !object)
    nQVTNR100::raiseAtLine(status, kStatusStoreObjectMissing, kSource, 0);
  return object;
}
}  // namespace

// Counts the entries passed before the connector's name turns up, which relies on the table
// grouping its entries by connector. If four "Connector 0" entries come before the first
// "Connector 1", connector 1 gives 4 and connector 0 gives 0.
u32 connectorBaseIndex(const nQVTNR100::tBoardPinTable* pinTable, u32 connector, tStatus2& status) {
  if (!pinTable) return 0;
  const nQVPAL100::tWString name = formatted("Connector %u", connector, status);
  u32 k = 0;
  for (const nQVTNR100::tBoardPinEntry* entry = pinTable->begin; entry != pinTable->end; ++entry, ++k) {
    const std::u16string_view entryName = entry->name ? std::u16string_view(entry->name) : std::u16string_view();
    if (entryName.empty() || entryName == name.view()) break;
  }
  return k;
}

tAccessoriesDeviceExpert::tAccessoriesDeviceExpert() : tDelegatingDeviceExpert(kSource) {}

void tAccessoriesDeviceExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  owner_ = owner;
  keepStorage(storage);
  nameCJCChannel(status);
}

void tAccessoriesDeviceExpert::nameCJCChannel(tStatus2& status) {
  if (!storage_) return nQVTNR100::raiseAtLine(status, kStatusStoreObjectMissing, kSource, 0);
  const u32 connector = storeU32(storage_, nQVMHWCF100::kPropertyConnectorNumber, status);
  {
    // The product ID is stored as soon as it is read, so it stays set even if a later step fails
    // and the channel name is left unchanged.
    const nPRD::IprdObjectEZPtr accessory = related(storage_, nQVMHWCF100::kRelationConnectedAccessory, status);
    if (accessory) accessoryProductID_ = storeU32(accessory, nQVTNR100::kPropertyProductID, status);
  }
  const nPRD::IprdObjectEZPtr boardObject = related(storage_, nQVMHWCF100::kRelationConnectedBoard, status);
  const u32 boardProductID = boardObject ? storeU32(boardObject, nQVTNR100::kPropertyProductID, status) : 0;
  const nQVTNR100::tBoardDescriptor* board = nQVTNR100::findBoard(boardProductID, status);
  if (status.isFatal() || !board) return;
  u32 k = connectorBaseIndex(board->channels ? board->channels->pinTable : nullptr, connector, status);
  // A separate status, dropped afterwards: an accessory without a descriptor is no error here and
  // simply adds no offset.
  tStatus2 lookup;
  if (const tAccessoryDescriptor* row = findAccessoryDescriptor(accessoryProductID_, nullptr, lookup))
    k += row->channelOffset;
  // A connector base of 16 and a channelOffset of 2 would give "ai18".
  const nQVPAL100::tWString name = formatted("ai%u", k, status);
  if (status.isNotFatal()) cjcChannelName_ = tWideString(name);
}

nQVMEL200::iChannelExpert* tAccessoriesDeviceExpert::createChannelExpert(
    const tWideString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The delegate's expert is made first because the new one is stacked on it. Once it exists, a
  // failure further down has to undo it, or the delegate would keep an expert for a channel that
  // was never created.
  nQVMEL200::iChannelExpert* next = createDelegateChannelExpert(name, configuration, status);
  if (status.isFatal()) return nullptr;
  auto* expert = new tAccessoriesChannelExpert();
  if (!expert) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
    undoDelegateChannelExpert(name, status);
    return nullptr;
  }
  // Stands in when the iterator is at its end, which must not be dereferenced. It is static so
  // that the reference bound below stays valid.
  static const nQVMEL200::tPhysicalChannelConfiguration kNoConfiguration;
  const nQVMEL200::tPhysicalChannelConfiguration& physicalChannel =
      configuration.isEnd() ? kNoConfiguration : configuration.getPhysicalChannelConfigurationRef();
  expert->configure(owner_, storage_, next, name, physicalChannel, accessoryProductID_, cjcChannelName_, status);
  if (status.isFatal()) {
    // The upper expert goes before the delegate's, since it was configured with a pointer to it.
    destroy(expert);
    undoDelegateChannelExpert(name, status);
    return nullptr;
  }
  return adopt(expert, next, name, status);
}

void tAccessoriesDeviceExpert::removeChannelExpert(const tWideString& name, tStatus2& status) {
  // If the delegate is missing or its removal fails, the function returns with this level's expert
  // still in place.
  if (nQVMEL200::iDeviceExpert* delegate = requireDelegate(status)) delegate->removeChannelExpert(name, status);
  if (status.isFatal()) return;
  if (destroyChannelExpert(name)) reportFailedAppend(kLineRemoval, status);
}

void tAccessoriesDeviceExpert::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  // The unchecked cast relies on createChannelExpert being the source of the list's experts.
  // applyToNextExpert has an empty body, so this walk changes nothing.
  for (tChannelExpert* expert : channelExperts_) static_cast<tAccessoriesChannelExpert*>(expert)->applyToNextExpert(status);
}

void tAccessoriesDeviceExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // The loop does not stop at an error, but readBackFromNextExpert returns at once on a fatal
  // status, so the channels after a failed one keep the input they had.
  for (tChannelExpert* expert : channelExperts_)
    static_cast<tAccessoriesChannelExpert*>(expert)->readBackFromNextExpert(status);
}

nQVMEL200::iAttribute* tAccessoriesDeviceExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  return delegateAttribute(id, argument, status);
}

nQVMEL200::iAttribute* tAccessoriesDeviceExpert::getAttribute(u32 id, tStatus2& status) { return delegateAttribute(id, status); }
}  // namespace nQVTNX100
