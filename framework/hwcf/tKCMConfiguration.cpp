/*
 * Answers questions about carriers, the modules in their slots and the digitizer they connect to,
 * reading the configuration store afresh on each call. Public methods fetch an object by GUID,
 * follow a relation from it, and turn the listed objects into plain GUIDs, so no store reference
 * leaves this code. Errors travel in the status: the helpers stop once it is fatal, and the
 * methods add their own missing-object error only if none is there yet.
 */
#include "framework/hwcf/tKCMConfiguration.h"

#include <string>
#include <vector>

#include "framework/store/tPrdRef.h"

namespace nQVMHWCF100 {
namespace {
constexpr const char* kComponent = "qvmhwcf";
constexpr i32 kStatusMissing = -50004;
constexpr i32 kStatusNotFound = -50401;

using tRef = nPRD::tPrdRef<nPRD::IprdObject>;

// Turns a store result into a status: not found becomes -50401, while other failures keep the
// store's code. A successful call that gives no object is a separate case, which present reports
// as -50004.
bool check(nPRD::HRESULT hr, nQVMDBG100::tStatus2& status) {
  if (nPRD::succeeded(hr)) return true;
  QV_RAISE(status, hr == nPRD::kE_NOTFOUND ? kStatusNotFound : hr, kComponent, nullptr);
  return false;
}
bool present(const tRef& object, nQVMDBG100::tStatus2& status) {
  if (object) return true;
  if (status.isNotFatal()) QV_RAISE(status, kStatusMissing, kComponent, nullptr);
  return false;
}

// An empty reference comes back only with a status that was fatal already or has just been given
// an error, so callers test the status before they use the object.
tRef objectOf(nPRD::IprdStorage* store, const nQVORB100::tGUID& guid, nQVMDBG100::tStatus2& status) {
  tRef object;
  if (status.isFatal()) return object;
  if (!store) {
    QV_RAISE(status, kStatusMissing, kComponent, nullptr);
    return object;
  }
  if (check(store->getObjectByGUID(guid, object.out()), status)) present(object, status);
  return object;
}

// The GUIDs of the objects a listing call gives, in order: `list(capacity, array, count)`.
template <class F>
std::vector<nQVORB100::tGUID> listed(F list, nQVMDBG100::tStatus2& status) {
  std::vector<nQVORB100::tGUID> guids;
  u32 count = 0;
  // The first call asks for the count alone; an empty listing ends here without an error.
  if (!check(list(0, nullptr, &count), status) || count == 0) return guids;
  std::vector<nPRD::IprdObject*> array(count, nullptr);
  u32 returned = 0;
  const nPRD::HRESULT hr = list(count, array.data(), &returned);
  // Bounded by both numbers, because the second call may report more or fewer objects than the
  // array was sized for.
  for (u32 i = 0; i < count && i < returned; ++i) {
    // Adopted before hr is looked at, so references handed out by a failing call are released as
    // well.
    tRef item = tRef::adopt(array[i]);
    nQVORB100::tGUID guid;
    if (nPRD::succeeded(hr) && item && check(item->getObjectGUID(&guid), status)) guids.push_back(guid);
  }
  check(hr, status);
  return guids;
}

// The GUIDs of the objects related under `id`, in order.
std::vector<nQVORB100::tGUID> related(const tRef& object, u32 id, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !present(object, status)) return {};
  return listed([&](u32 n, nPRD::IprdObject** array, u32* count) { return object->listRelatedObjects(id, n, array, count); },
                status);
}

std::vector<nQVORB100::tGUID> carriersOf(nPRD::IprdStorage* store, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return {};
  if (!store) {
    QV_RAISE(status, kStatusMissing, kComponent, nullptr);
    return {};
  }
  return listed([&](u32 n, nPRD::IprdObject** array, u32* count) {
    return store->listObjectsOfKind(kKindKCMCarrier, n, array, count);
  }, status);
}

std::vector<nQVORB100::tGUID> slotsOf(nPRD::IprdStorage* store, const nQVORB100::tGUID& carrier,
                                      nQVMDBG100::tStatus2& status) {
  return related(objectOf(store, carrier, status), kRelationSlots, status);
}
}  // namespace

// A text property; an absent one reads as empty.
nPRD::HRESULT readTextProperty(nPRD::IprdObject& object, u32 id, std::u16string& text) {
  // The first call only measures. Success and "buffer too small" both leave the length, so neither
  // ends the read. A name of 4 characters gets a buffer of 5, for the terminator, and is cut back
  // to 4 afterwards.
  u32 length = 0;
  nPRD::HRESULT hr = object.getTextProperty(id, 0, nullptr, &length);
  if (hr == nPRD::kE_NOTFOUND) return nPRD::kS_OK;
  if (nPRD::failed(hr) && hr != nPRD::kE_BUFFERTOOSMALL) return hr;
  text.assign(length + 1, u'\0');
  hr = object.getTextProperty(id, length + 1, text.data(), &length);
  text.resize(length);
  return hr;
}

nQVORB100::tGUID tKCMConfiguration::getConnectorBlockConfigGUIDFromKCMModule(const nQVORB100::tGUID& module,
                                                                             nQVMDBG100::tStatus2& status) const {
  // Searches the slots of one carrier after another and returns the first carrier that lists the
  // module. If reading a carrier fails fatally, later lookups give nothing and that first error is
  // kept.
  for (const nQVORB100::tGUID& carrier : carriersOf(store_, status))
    for (const nQVORB100::tGUID& slot : slotsOf(store_, carrier, status))
      if (slot == module) return carrier;
  if (status.isNotFatal()) QV_RAISE(status, kStatusMissing, kComponent, nullptr);
  return {};
}

// The slot is the module's position in the carrier's list, from 0: in {A, B, C}, B is slot 1, and
// getKCMModuleGUID(carrier, 1) gives B back. As 0 is also returned on failure, the status must be
// checked.
u32 tKCMConfiguration::getKCMModuleSlot(const nQVORB100::tGUID& carrier, const nQVORB100::tGUID& module,
                                        nQVMDBG100::tStatus2& status) const {
  const std::vector<nQVORB100::tGUID> slots = slotsOf(store_, carrier, status);
  for (u32 i = 0; i < slots.size(); ++i)
    if (slots[i] == module) return i;
  if (status.isNotFatal()) QV_RAISE(status, kStatusMissing, kComponent, nullptr);
  return 0;
}

nQVORB100::tGUID tKCMConfiguration::getKCMConnectorBlockDigitizer(const nQVORB100::tGUID& carrier,
                                                                  nQVMDBG100::tStatus2& status) const {
  const std::vector<nQVORB100::tGUID> board = related(objectOf(store_, carrier, status), kRelationDigitizer, status);
  // If several boards are related to the carrier, the first one listed is taken.
  if (!board.empty()) return board.front();
  if (status.isNotFatal()) QV_RAISE(status, kStatusMissing, kComponent, nullptr);
  return {};
}

nQVORB100::tGUID tKCMConfiguration::getKCMModuleGUID(const nQVORB100::tGUID& carrier, u32 slot,
                                                     nQVMDBG100::tStatus2& status) const {
  const std::vector<nQVORB100::tGUID> slots = slotsOf(store_, carrier, status);
  // A slot at or past the end of the list is reported as missing, not read.
  if (slot < slots.size()) return slots[slot];
  if (status.isNotFatal()) QV_RAISE(status, kStatusMissing, kComponent, nullptr);
  return {};
}

u32 tKCMConfiguration::getKCMModuleAISupportCapabilities(const nQVORB100::tGUID& device,
                                                         nQVMDBG100::tStatus2& status) const {
  tRef object = objectOf(store_, device, status);
  if (status.isFatal()) return 0;
  u32 mask = 0;
  const nPRD::HRESULT hr = object->getU32Property(kPropertyAISupport, &mask);
  // A device without this property supports nothing, which is an answer and not an error; other
  // store failures are raised and also give 0.
  if (hr == nPRD::kE_NOTFOUND) return 0;
  return check(hr, status) ? mask : 0;
}

void tKCMConfiguration::getKCMConnectorBlockID(const nQVORB100::tGUID& carrier, nQVPAL100::tWString& identifier,
                                               nQVMDBG100::tStatus2& status) const {
  tRef object = objectOf(store_, carrier, status);
  // Guards the dereference below, since the reference may be empty when the status is fatal.
  if (status.isFatal()) return;
  std::u16string text;
  if (!check(readTextProperty(*object.get(), nPRD::kTextName, text), status)) return;
  if (!identifier.assign(std::u16string_view(text)))
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}

void tKCMConfiguration::getSavedKCMConnectorBlocks(nQVPAL100::tVector<nQVORB100::tGUID>& carriers,
                                                   nQVMDBG100::tStatus2& status) const {
  // Appends to what the caller's list already holds. The results of push_back are not tested one
  // by one; the list's own failure flag is checked once after the loop.
  for (const nQVORB100::tGUID& carrier : carriersOf(store_, status)) carriers.push_back(carrier);
  if (carriers.failed() && status.isNotFatal()) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}
}  // namespace nQVMHWCF100
