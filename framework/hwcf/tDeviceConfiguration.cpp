/*
 * Keeps one process-wide table of devices and of the hosts that emulate them, and answers lookups
 * from it by GUID or identifier. The host's side changes the table through the static methods,
 * while the const methods read it, both under a single mutex. Questions about cabled accessories,
 * and product numbers of devices outside the table, go to the configuration store set on the
 * instance. Methods that take a status do nothing when it is already fatal, so calls can be
 * chained and checked once at the end.
 */
#include "framework/hwcf/tDeviceConfiguration.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "framework/dbg/raiseAt.h"
#include "framework/hwcf/accessoryConnections.h"
#include "framework/hwcf/tKCMConfiguration.h"
#include "framework/mel/caseFold.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/memory.h"
#include "framework/store/tPrdRef.h"

namespace nQVMHWCF100 {
namespace {
constexpr const char* kComponent = "qvmhwcf";

struct tDeviceEntry {
  nQVORB100::tGUID device;
  nQVTVXS100::tCaseInsensitiveBasicString identifier;
  nQVPAL100::tVector<tPhysicalChannel> channels;
  nQVPAL100::tString routableRegistrar;
};

struct tDeviceHost {
  nQVORB100::tGUID device;
  nQVPAL100::tString host;
};

// The mutex guards both vectors. The generation is atomic because it is also read without the
// mutex.
struct tTable {
  std::mutex lock;
  std::vector<tDeviceEntry> devices;
  std::vector<tDeviceHost> hosts;  // the devices of other hosts
  std::atomic<u64> generation{0};
};
// Built on the first call, which C++ makes thread-safe, so code that runs during static
// initialisation can already use the table.
tTable& table() {
  static tTable t;
  return t;
}

bool sameName(std::u16string_view a, std::u16string_view b) { return nQVTVXS100::compareFolded(a, b) == 0; }

// Under the table's lock.
const tDeviceEntry* findDevice(const nQVORB100::tGUID& device) {
  // The pointer leads into the vector, so it is good only while the caller holds the lock: a later
  // insertion or removal may move the entries.
  for (const tDeviceEntry& e : table().devices)
    if (e.device == device) return &e;
  return nullptr;
}
// The caller holds the table's lock. Stopping at the first match is enough, since setDeviceHost
// drops the old record before it adds one and a device therefore has at most one.
void dropHost(const nQVORB100::tGUID& device) {
  auto& hosts = table().hosts;
  for (auto it = hosts.begin(); it != hosts.end(); ++it)
    if (it->device == device) {
      hosts.erase(it);
      return;
    }
}
const tPhysicalChannel* findChannel(const tDeviceEntry& entry, const nQVPAL100::tWString& name) {
  for (const tPhysicalChannel& c : entry.channels)
    if (sameName(c.name.view(), name.view())) return &c;
  return nullptr;
}
// Counts how many of the requested types the channel has. With {3, 5} requested and a channel of
// {5, 5, 7}, found is 1: enough when matchAny is set, but not for all, as 1 is not 2. An empty
// request matches no channel under matchAny and every channel otherwise.
bool supports(const tPhysicalChannel& channel, const nQVPAL100::tVector<u32>& usageTypes, u32 matchAny) {
  u32 found = 0;
  for (u32 type : usageTypes)
    for (u32 own : channel.usageTypes)
      if (own == type) {
        // Leaving the inner loop here counts a requested type once even if the channel lists it
        // twice; otherwise the comparison with the request's size would go wrong.
        ++found;
        break;
      }
  return matchAny ? found > 0 : found == usageTypes.size();
}
// The default argument is evaluated where raise is called, so the location passed on belongs to
// the caller and not to this helper.
void raise(nQVMDBG100::tStatus2& status, i32 code,
           nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  nQVMDBG100::raiseAt(status, code, kComponent, where);
}
// False means that the memory error is already in the status, so callers just stop.
bool pushName(tNameList& list, std::u16string_view name, nQVMDBG100::tStatus2& status) {
  nQVTVXS100::tCaseInsensitiveBasicString s(name);
  if (s.failed() || !list.push_back(std::move(s))) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return false;
  }
  return true;
}
}  // namespace

// When two devices share an identifier, the one entered first wins, as addDevice checks for a
// repeated GUID but not for a repeated name. On failure the caller's GUID is left as it was.
void tDeviceConfiguration::getDeviceGuidByDeviceIdentifier(const nQVTVXS100::tCaseInsensitiveBasicString& identifier,
                                                           nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> hold(table().lock);
  for (const tDeviceEntry& e : table().devices) {
    if (e.identifier == identifier) {
      device = e.device;
      return;
    }
  }
  raise(status, kStatusNoSuchDevice);
}

namespace {
// Whatever goes wrong here, be it no store, no object or a failing property read, is reported as
// the same missing-device code. The caller's number is written only on success.
void storedProductNumber(nPRD::IprdStorage* store, const nQVORB100::tGUID& device, u32& productNumber,
                         nQVMDBG100::tStatus2& status) {
  nPRD::tPrdRef<nPRD::IprdObject> object;
  nPRD::HRESULT hr = store ? store->getObjectByGUID(device, object.out()) : nPRD::kE_NOTFOUND;
  u32 number = 0;
  // A store call may succeed yet give no object; counting that as not found keeps the next line
  // from using a null reference.
  if (nPRD::succeeded(hr) && !object) hr = nPRD::kE_NOTFOUND;
  if (nPRD::succeeded(hr)) hr = object->getU32Property(kPropertyProductNumber, &number);
  if (nPRD::failed(hr)) return raise(status, kStatusNoSuchDevice);
  productNumber = number;
}
}  // namespace

void tDeviceConfiguration::getProductNumber(const nQVORB100::tGUID& device, u32& productNumber,
                                            nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  bool inTable = false;
  {
    // The lock is held just for this test. getDeviceHost below takes the same mutex, which is not
    // recursive, so calling it inside this block would deadlock; the driver call also runs without
    // holding up other users of the table.
    std::lock_guard<std::mutex> hold(table().lock);
    inTable = findDevice(device) != nullptr;
  }
  if (!inTable) return storedProductNumber(store_, device, productNumber, status);
  // Room for the driver's whole reply, one u32. The driver fills the bytes through `out`, and the
  // reader then takes the number from that same block.
  u8 bytes[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock out(bytes, sizeof(bytes));
  const nQVPAL100::tString host = getDeviceHost(device);
  nQVMRL100::tDriverProxy proxy(device, host.c_str(), status);
  proxy.control(11, nullptr, &out, status);
  nQVMRL100::tDelegatingControlParameterBlock reader(out);
  const u32 number = reader.readU32(status);
  // The proxy's construction, the control call and the read share one status, so this single test
  // covers all three and a failure leaves the caller's number alone.
  if (status.isNotFatal()) productNumber = number;
}

void tDeviceConfiguration::expandPortPhysicalChannel(const nQVORB100::tGUID& device, const nQVPAL100::tWString& channel,
                                                     tNameList& names, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> hold(table().lock);
  const tDeviceEntry* entry = findDevice(device);
  if (!entry) return raise(status, kStatusNoSuchDevice);
  const tPhysicalChannel* c = findChannel(*entry, channel);
  // An unknown channel on a known device is no error: the list stays as it was and the status is
  // untouched. Names found are appended, so earlier contents of the list stay too.
  if (!c) return;
  if (c->lines.empty()) {
    pushName(names, c->name.view(), status);
    return;
  }
  for (const auto& line : c->lines)
    if (!pushName(names, line.view(), status)) return;
}

// The result 0 can mean an unknown channel, an unknown device or a status that was fatal on entry.
// Only the status tells them apart, since an unknown channel raises nothing.
u32 tDeviceConfiguration::getNumLinesInPort(const nQVORB100::tGUID& device, const nQVPAL100::tWString& channel,
                                            nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0;
  std::lock_guard<std::mutex> hold(table().lock);
  const tDeviceEntry* entry = findDevice(device);
  if (!entry) {
    raise(status, kStatusNoSuchDevice);
    return 0;
  }
  const tPhysicalChannel* c = findChannel(*entry, channel);
  if (!c) return 0;
  return c->lines.empty() ? 1 : static_cast<u32>(c->lines.size());
}

void tDeviceConfiguration::getDeviceIdentifier(const nQVORB100::tGUID& device, nQVPAL100::tWString& identifier,
                                               nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> hold(table().lock);
  const tDeviceEntry* entry = findDevice(device);
  if (!entry) return raise(status, kStatusNoSuchDevice);
  if (!identifier.assign(entry->identifier.view())) raise(status, nQVPAL100::kStatusMemoryFull);
}

// Appends to both lists in step, so the names added by one successful call match position for
// position. A device without a suitable channel adds nothing and raises nothing.
void tDeviceConfiguration::getFilteredDevicePhysicalChannelsFromUsageType(const nQVPAL100::tWString& identifier,
                                                                          const nQVPAL100::tVector<u32>& usageTypes,
                                                                          u32 matchAny, tNameList& fullNames,
                                                                          tNameList& names,
                                                                          nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> hold(table().lock);
  const tDeviceEntry* entry = nullptr;
  for (const tDeviceEntry& e : table().devices)
    if (e.identifier == identifier) {
      entry = &e;
      break;
    }
  if (!entry) return raise(status, kStatusNoSuchDevice);
  for (const tPhysicalChannel& c : entry->channels) {
    if (!supports(c, usageTypes, matchAny)) continue;
    // The prefix is the identifier as stored in the table, not as the caller wrote it: a device
    // entered as "Dev1" with channel "port0" gives "Dev1/port0".
    nQVPAL100::tWString full(entry->identifier.view());
    if (!full.append(u'/') || !full.append(c.name.view()) || full.failed()) return raise(status, nQVPAL100::kStatusMemoryFull);
    if (!pushName(fullNames, full.view(), status) || !pushName(names, c.name.view(), status)) return;
  }
}

// Works from the store alone and so takes no table lock. It lists all connection objects, keeps
// those whose board has the wanted GUID, and collects the accessory and connection GUIDs in pairs.
// Old contents of both lists are dropped first, even when there is no store.
void tDeviceConfiguration::getConnectedAccessoriesForDevice(const nQVORB100::tGUID& device,
                                                            nQVPAL100::tVector<nQVORB100::tGUID>& accessories,
                                                            nQVPAL100::tVector<nQVORB100::tGUID>& connections,
                                                            nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  accessories.clear();
  connections.clear();
  if (!store_) return;
  u32 count = 0;
  // With capacity 0 and no array, this call asks just for the number of objects; the second call
  // fetches them.
  nPRD::HRESULT hr = store_->listObjectsOfKind(kKindAccessoryConnection, 0, nullptr, &count);
  if (nPRD::failed(hr)) return raise(status, hr);
  if (count == 0) return;
  nQVPAL100::tVector<nPRD::IprdObject*> objects;
  // Filled with nulls so that a slot the store leaves unused is recognised and skipped below.
  if (!objects.resize(count, nullptr)) return raise(status, nQVPAL100::kStatusMemoryFull);
  u32 listed = count;
  hr = store_->listObjectsOfKind(kKindAccessoryConnection, count, objects.data(), &listed);
  // Every object the store handed out is released, whatever happens on the way.
  bool full = false;
  for (nPRD::IprdObject* connection : objects) {
    // Takes over the store's reference before any `continue`, so the object is released at the end
    // of each pass. That is why the loop runs on to the end after a failure instead of breaking
    // out.
    nPRD::tPrdRef<nPRD::IprdObject> held = nPRD::tPrdRef<nPRD::IprdObject>::adopt(connection);
    if (nPRD::failed(hr) || full || !connection) continue;
    nPRD::tPrdRef<nPRD::IprdObject> board, accessory;
    nQVORB100::tGUID boardGUID{}, accessoryGUID{}, connectionGUID{};
    // A connection with no reachable board is passed over without touching hr, so one incomplete
    // record does not fail the whole listing. A missing accessory is treated the same way below.
    if (nPRD::failed(connection->getRelatedObject(kRelationConnectedBoard, board.out())) || !board) continue;
    // A failure to read a GUID does stay in hr: the remaining passes then just release their
    // objects, and the error is raised after the loop.
    hr = board->getObjectGUID(&boardGUID);
    if (nPRD::failed(hr) || !(boardGUID == device)) continue;
    if (nPRD::failed(connection->getRelatedObject(kRelationConnectedAccessory, accessory.out())) || !accessory) continue;
    hr = accessory->getObjectGUID(&accessoryGUID);
    if (nPRD::succeeded(hr)) hr = connection->getObjectGUID(&connectionGUID);
    if (nPRD::succeeded(hr) && (!accessories.push_back(accessoryGUID) || !connections.push_back(connectionGUID)))
      full = true;
  }
  // Both lists are emptied on failure, so the caller never gets half a result or lists of unequal
  // length.
  if (full || nPRD::failed(hr)) {
    accessories.clear();
    connections.clear();
    raise(status, full ? nQVPAL100::kStatusMemoryFull : hr);
  }
}

void tDeviceConfiguration::getRoutableRegistrar(const nQVORB100::tGUID& device, nQVPAL100::tString& registrar,
                                                nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> hold(table().lock);
  const tDeviceEntry* entry = findDevice(device);
  if (!entry) return raise(status, kStatusNoSuchDevice);
  if (!registrar.assign(entry->routableRegistrar.view())) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tDeviceConfiguration::addDevice(const nQVORB100::tGUID& device, const nQVPAL100::tWString& identifier,
                                     const nQVPAL100::tVector<tPhysicalChannel>& channels,
                                     nQVMDBG100::tStatus2& status, const char* routableRegistrar) {
  if (status.isFatal()) return;
  tDeviceEntry entry{device, nQVTVXS100::tCaseInsensitiveBasicString(identifier), channels,
                     nQVPAL100::tString(routableRegistrar)};
  // These containers note a failed allocation instead of throwing, so the copy is checked at each
  // level: entry, channels, then lines. All this happens before the lock is taken, so a bad copy
  // never reaches the table.
  bool failed = entry.identifier.failed() || entry.channels.failed() || entry.channels.size() != channels.size() ||
                entry.routableRegistrar.failed();
  for (const tPhysicalChannel& c : entry.channels) {
    failed = failed || c.name.failed() || c.usageTypes.failed() || c.lines.failed();
    for (const auto& line : c.lines) failed = failed || line.failed();
  }
  if (failed) return raise(status, nQVPAL100::kStatusMemoryFull);
  std::lock_guard<std::mutex> hold(table().lock);
  try {
    // Raised under the lock and before the change: a caller who sees the new number and then takes
    // the lock finds the changed table.
    ++table().generation;
    for (tDeviceEntry& e : table().devices)
      if (e.device == device) {
        // Replacing in place keeps the device's position, and with it the search order among
        // devices.
        e = std::move(entry);
        return;
      }
    table().devices.push_back(std::move(entry));
  } catch (...) {
    raise(status, nQVPAL100::kStatusMemoryFull);
  }
}

void tDeviceConfiguration::addDevice(const nQVORB100::tGUID& device, const nQVPAL100::tWString& identifier,
                                     const nQVPAL100::tVector<tPhysicalChannelInfo>& records,
                                     nQVMDBG100::tStatus2& status, const char* routableRegistrar) {
  if (status.isFatal()) return;
  nQVPAL100::tVector<tPhysicalChannel> channels;
  // `ok` is carried through both loops, so the first failed allocation ends the conversion. The
  // device is entered only after all records are converted, through the overload above, which does
  // the locking and replacing.
  bool ok = channels.reserve(records.size());
  for (std::size_t i = 0; ok && i < records.size(); ++i) {
    const tPhysicalChannelInfo& record = records[i];
    tPhysicalChannel c;
    ok = !record.failed() && c.name.assign(record.getName().view()) && c.lines.assign(record.getExpansionList().begin(), record.getExpansionList().end());
    for (std::size_t u = 0; ok && u < record.getUsageTypes().size(); ++u)
      ok = c.usageTypes.push_back(static_cast<u32>(record.getUsageTypes()[u]));
    ok = ok && channels.push_back(std::move(c));
  }
  if (!ok) return raise(status, nQVPAL100::kStatusMemoryFull);
  addDevice(device, identifier, channels, status, routableRegistrar);
}

void tDeviceConfiguration::setDeviceHost(const nQVORB100::tGUID& device, const char* hostName,
                                         nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tDeviceHost entry{device, nQVPAL100::tString(hostName ? hostName : "")};
  if (entry.host.failed()) return raise(status, nQVPAL100::kStatusMemoryFull);
  std::lock_guard<std::mutex> hold(table().lock);
  // The old record goes first, so a null or empty name, which adds no new one, simply returns the
  // device to this host.
  dropHost(device);
  try {
    if (!entry.host.empty()) table().hosts.push_back(std::move(entry));
  } catch (...) {
    raise(status, nQVPAL100::kStatusMemoryFull);
  }
}

// Returns a copy, as the record may be erased once the lock is released. It must not be called
// with the table's lock held.
nQVPAL100::tString tDeviceConfiguration::getDeviceHost(const nQVORB100::tGUID& device) {
  std::lock_guard<std::mutex> hold(table().lock);
  for (const tDeviceHost& h : table().hosts)
    if (h.device == device) return h.host;
  return {};
}

void tDeviceConfiguration::removeDevice(const nQVORB100::tGUID& device) {
  std::lock_guard<std::mutex> hold(table().lock);
  // Done before the search, so a host set for a device that was never entered is withdrawn too.
  // The generation moves only if a device entry is really removed.
  dropHost(device);
  auto& devices = table().devices;
  for (auto it = devices.begin(); it != devices.end(); ++it)
    if (it->device == device) {
      ++table().generation;
      devices.erase(it);
      return;
    }
}

u64 tDeviceConfiguration::generation() { return table().generation.load(); }
}  // namespace nQVMHWCF100
