/*
 * Expands one mapped channel into the list of device and expert class pairs that serve it when
 * accessories are attached. map appends a copy of the channel and, if its name contains "ai",
 * walks the connected accessories, keeps those on the channel's connector and adds records for
 * them through addMappedChannel. When no accessory yields a connection record, the board itself
 * may get one. The position given to addMappedChannel settles the order of the result, so it
 * matters as much as the records themselves.
 */
#include "qvtnru/accessories/tChildAccessoriesPhysicalChannelMapper.h"

#include <cstdio>
#include <string_view>

#include "framework/hwcf/accessoryConnections.h"
#include "framework/pal/memory.h"
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"
#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/boardTableLookups.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/numberText.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMHWCF100::tMappedPhysicalChannel;
using nQVMHWCF100::tMappedPhysicalChannelList;
using nQVORB100::tGUID;

constexpr const char* kSource = "source/qvmfxx/Accessories/tChildAccessoriesPhysicalChannelMapper";
constexpr i32 kLineChildCopy = 128;
constexpr i32 kLineNotOnPinTable = 185;
constexpr i32 kLineRecord = 71;
constexpr i32 kLineRecordChannels = 77;
constexpr i32 kLineRecordName = 78;
constexpr i32 kLineRecordClass = 83;
constexpr i32 kLineRecordList = 98;
constexpr i32 kLineChildArray = 0;
constexpr i32 kStatusChannelNotOnConnector = -200170;
// Both names travel as text in expertClass, so the compiler cannot catch a mismatch if one of the
// classes is renamed.
constexpr const char* kConnectionExpert = "nQVTNX100::tConnectionExpert";
constexpr const char* kAccessoriesDeviceExpert = "nQVTNX100::tAccessoriesDeviceExpert";

void raise(tStatus2& status, i32 code, i32 line) { nQVTNR100::raiseAtLine(status, code, kSource, line); }

// A failed store call: 0x80040309 is -50401, any other failure its HRESULT.
bool call(nPRD::HRESULT hr, tStatus2& status) {
  // Same translation as storeCall, but raised with this mapper's own source name.
  if (nPRD::succeeded(hr)) return true;
  raise(status, hr == nPRD::kE_NOTFOUND ? -50401 : hr, 0);
  return false;
}

// The connection's store object; -50004 without a store or when none comes back.
nPRD::IprdObjectEZPtr connectionObject(nPRD::IprdStorage* storage, const tGUID& connection, tStatus2& status) {
  nPRD::IprdObjectEZPtr object;
  if (storage && !call(storage->getObjectByGUID(connection, object.out()), status)) return object;
  if (!object) raise(status, kStatusStoreObjectMissing, 0);
  return object;
}

// The channel number of "ai<n>": the text after the first two characters, read as the number it
// starts with (blanks skipped, an optional '-').
i32 channelNumber(const nQVPAL100::tWString& name) {
  const std::u16string_view text = name.view();
  // "ai17" passes "17" on. The size test keeps substr from throwing on a name shorter than two
  // characters.
  return nQVTNR100::parseI32(text.size() > 2 ? text.substr(2) : std::u16string_view());
}

// The connector name of the child's channel from the board's pin table; "" without a board or table.
bool connectorName(const nQVTNR100::tBoardDescriptor* board, const tMappedPhysicalChannel& child,
                   nQVPAL100::tWString& name, tStatus2& status) {
  // Success with the name left empty, which isOnConnector later reads as no restriction. A pin
  // table entry without a name ends the same way.
  if (!board || !board->channels || !board->channels->pinTable) return true;
  const nQVTNR100::tBoardPinEntry* entry =
      nQVTNRLP100::findEntryByKey(*board->channels->pinTable, channelNumber(child.channels[0]));
  if (!entry) {
    nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
    // Filling the description has its own status, so a failure there cannot replace the channel
    // error raised below.
    tStatus2 filling;
    nQVTNR100::nQVMORWEN_1_0::addStringReportItem(30, child.channels[0], description, filling);
    nQVTNR100::raiseAtLine(status, kStatusChannelNotOnConnector, kSource, kLineNotOnPinTable, &description);
    return false;
  }
  if (entry->name && !name.assign(std::u16string_view(entry->name))) {
    raise(status, nQVPAL100::kStatusMemoryFull, 0);
    return false;
  }
  return true;
}

// Whether the accessory's connection asks for an accessory device expert: the first child of
// another kind decides by its flag; without one that decides, it does.
bool wantsAccessoryExpert(nPRD::IprdStorage* storage, const tGUID& connection, tStatus2& status) {
  nPRD::IprdObjectEZPtr object = connectionObject(storage, connection, status);
  if (!object) return false;
  nQVPAL100::tVector<nPRD::IprdObjectEZPtr> children;
  tChildAccessoriesPhysicalChannelMapper::getChildObjects(object.get(), children, status);
  // With children passive, other, other, the second one's flag is the answer and the third is not
  // looked at.
  for (const nPRD::IprdObjectEZPtr& c : children) {
    if (!c) {
      raise(status, kStatusStoreObjectMissing, 0);
      return false;
    }
    // Starts at 1, so a query that succeeds without writing an answer treats the child as passive
    // and moves on to the next one.
    u32 answer = 1;
    if (status.isNotFatal())
      call(c->queryKind(nPRD::kQueryIsKind, nQVMHWCF100::kKindConnectionPassiveChild, &answer), status);
    if (answer == 0 || status.isFatal())
      return nQVTNR100::getDeviceU32Property(c, nQVMHWCF100::kPropertyChildExpertFlag, status) != 0;
  }
  return status.isNotFatal();
}
}  // namespace

// Starting from an empty list, an accessory with both flags set gives the child's copy, then
// tConnectionExpert, then tAccessoriesDeviceExpert. An accessory expert added in an earlier round
// moves back when the connection record is inserted at index 1. That index counts from the start
// of out, so the record lands right behind the child's copy only if out was empty on entry.
void tChildAccessoriesPhysicalChannelMapper::map(nQVMHWCF100::tMHWConfiguration& config,
                                                 const tMappedPhysicalChannel& child, tMappedPhysicalChannelList& out,
                                                 tStatus2& status) {
  // The child's copy goes first, whatever the status holds.
  tMappedPhysicalChannel copy(child);
  // The tests run left to right, so a copy whose own allocations failed is not appended.
  if (copy.channels.failed() || copy.expertClass.failed() || !out.push_back(std::move(copy)) || out.failed())
    raise(status, nQVPAL100::kStatusMemoryFull, kLineChildCopy);
  if (status.isFatal() || child.channels.empty()) return;
  const nQVPAL100::tWString& first = child.channels[0];
  // The match ignores case, so "AI3" qualifies too. Other channels end here with just their copy.
  if (nQVTNR100::findCaseInsensitive(first.data(), first.size(), 0, u"ai", 2) < 0) return;

  nQVMHWCF100::tDeviceConfiguration* devices = config.getDeviceConfiguration(status);
  if (!devices) return;
  u32 product = 0;
  devices->getProductNumber(child.device, product, status);
  // board may stay null without an error. The connector name is then empty and the board's own
  // fallback record below is skipped.
  const nQVTNR100::tBoardDescriptor* board = status.isNotFatal() ? nQVTNR100::findBoard(product, status) : nullptr;
  nQVPAL100::tVector<tGUID> accessories;
  nQVPAL100::tVector<tGUID> connections;
  devices->getConnectedAccessoriesForDevice(child.device, accessories, connections, status);
  if (status.isFatal()) return;

  bool connectionAdded = false;
  if (!accessories.empty()) {
    nPRD::tPrdRef<nPRD::IprdStorage> storage = config.getStorage(status);
    nQVPAL100::tWString connector;
    if (!connectorName(board, child, connector, status)) return;
    // The lists are parallel: accessories[i] is attached through connections[i]. Stopping at the
    // shorter one keeps both indexes valid if their lengths differ.
    for (std::size_t i = 0; i < accessories.size() && i < connections.size() && !connectionAdded; ++i) {
      if (status.isFatal()) return;
      u32 accessoryProduct = 0;
      devices->getProductNumber(accessories[i], accessoryProduct, status);
      const tAccessoryDescriptor* row = findAccessoryDescriptor(accessoryProduct, board, status);
      // An error from the look-ups also ends in this continue, because isOnConnector returns false
      // on a fatal status. The check at the top of the next round then leaves map, or the one
      // after the loop blocks the fallback.
      if (!row || !isOnConnector(connector, connections[i], storage.get(), status)) continue;
      if (row->hasConnectionInfo == 1) {
        addMappedChannel(out, accessories[i], child, kConnectionExpert, 1, status);
        connectionAdded = true;  // the last pair examined
      }
      // Tested even when this accessory has just received a connection record, so one accessory
      // can yield both. The record carries the connection's GUID, not the accessory's, and -1 puts
      // it at the end. The table flag comes first to spare the store reads.
      if (row->hasAccessoryExpert == 1 && wantsAccessoryExpert(storage.get(), connections[i], status))
        addMappedChannel(out, connections[i], child, kAccessoriesDeviceExpert, -1, status);
    }
  }
  // Fallback for boards with accessoryByModel set: the record then names the board's device in
  // place of an accessory.
  if (status.isNotFatal() && !connectionAdded && board && board->channels && board->channels->accessoryByModel)
    addMappedChannel(out, child.device, child, kConnectionExpert, 1, status);
}

void tChildAccessoriesPhysicalChannelMapper::addMappedChannel(tMappedPhysicalChannelList& out, const tGUID& device,
                                                              const tMappedPhysicalChannel& child,
                                                              const char* expertClass, i32 position,
                                                              tStatus2& status) {
  if (status.isFatal()) return;
  tMappedPhysicalChannel record;
  record.device = device;
  // A child without a channel name produces a record with no channels, not one holding an empty
  // name.
  if (!child.channels.empty() && !child.channels[0].empty()) {
    nQVPAL100::tWString name(child.channels[0]);
    if (name.failed()) return raise(status, nQVPAL100::kStatusMemoryFull, kLineRecordName);
    if (!record.channels.push_back(std::move(name))) return raise(status, nQVPAL100::kStatusMemoryFull, kLineRecordChannels);
  }
  if (!record.expertClass.assign(std::string_view(expertClass)))
    return raise(status, nQVPAL100::kStatusMemoryFull, kLineRecordClass);
  // Positions below 1 append. Position 1 on a two-entry list inserts between the entries, while on
  // a one-entry list 1 >= 1 makes it an append, so insert is only called with an index inside the
  // list.
  const bool added = position < 1 || static_cast<std::size_t>(position) >= out.size()
                         ? out.push_back(std::move(record))
                         : out.insert(static_cast<std::size_t>(position), std::move(record));
  if (!added || out.failed()) raise(status, nQVPAL100::kStatusMemoryFull, position < 1 ? kLineRecordList : kLineRecord);
}

bool tChildAccessoriesPhysicalChannelMapper::isOnConnector(const nQVPAL100::tWString& connectorName,
                                                           const tGUID& connection, nPRD::IprdStorage* storage,
                                                           tStatus2& status) {
  if (status.isFatal()) return false;
  // Without a connector name there is nothing to compare, so the connection is accepted and the
  // store is not read.
  if (connectorName.empty()) return true;
  nPRD::IprdObjectEZPtr object = connectionObject(storage, connection, status);
  if (!object) return false;
  u32 number = 0;
  if (!call(object->getU32Property(nQVMHWCF100::kPropertyConnectorNumber, &number), status)) return false;
  char text[51];
  // The cast matches %lu, since u32 need not be unsigned long. The text must be spelled exactly
  // like the pin table's names, as the comparison below respects case.
  std::snprintf(text, sizeof text, "Connector %lu", static_cast<unsigned long>(number));
  const std::string_view expected(text);
  // Comparing lengths first keeps "Connector 1" (11 characters) from matching "Connector 10" (12)
  // and bounds the index for both strings.
  if (connectorName.size() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (connectorName[i] != static_cast<char16_t>(static_cast<unsigned char>(expected[i]))) return false;
  return true;
}

void tChildAccessoriesPhysicalChannelMapper::getChildObjects(nPRD::IprdObject* object,
                                                             nQVPAL100::tVector<nPRD::IprdObjectEZPtr>& out,
                                                             tStatus2& status) {
  if (!object) {
    if (status.isNotFatal()) raise(status, kStatusStoreObjectMissing, 0);
    return;
  }
  if (status.isFatal()) return;
  // Cleared only after the checks, so a null object or an earlier error leaves the caller's list
  // as it was, while an object without children empties it.
  out.clear();
  u32 count = 0;
  // The first call passes no array and only asks for the count that sizes the allocation.
  if (!call(object->listRelatedObjects(nQVMHWCF100::kRelationConnectionChildren, 0, nullptr, &count), status) ||
      count == 0)
    return;
  auto* array = static_cast<nPRD::IprdObject**>(nQVPAL100::memAllocate(sizeof(nPRD::IprdObject*) * count, nullptr));
  if (!array) return raise(status, nQVPAL100::kStatusMemoryFull, kLineChildArray);
  // Null slots let the release loop skip those the store did not fill.
  for (u32 i = 0; i < count; ++i) array[i] = nullptr;
  u32 returned = 0;
  // The second call fills the array. With a count of 3, a returned 5 walks 3 entries and a
  // returned 2 walks 2.
  const bool listed =
      call(object->listRelatedObjects(nQVMHWCF100::kRelationConnectionChildren, count, array, &returned), status);
  // The store answers how many there are now, which may exceed the array: walk at most the array.
  const u32 walked = listed ? (returned < count ? returned : count) : 0;
  // A failed append stops further appends but does not return, so the cleanup below still runs.
  bool appended = true;
  for (u32 i = 0; i < walked; ++i)
    if (appended && !out.push_back(nPRD::IprdObjectEZPtr(array[i]))) appended = false;
  // Covers all count slots, not just the walked ones, so references left by a call that failed
  // part way are released too.
  for (u32 i = 0; i < count; ++i)
    if (array[i]) array[i]->release();
  nQVPAL100::memFree(array);
  // Raised only after the array is released and freed. Entries appended before the failure stay in
  // out, so callers must check the status.
  if (!appended || out.failed()) raise(status, nQVPAL100::kStatusMemoryFull, 0);
}
}  // namespace nQVTNX100
