/*
 * Reads objects, kinds and properties from the configuration store and turns failed store calls
 * into raised status codes. Each reader returns an empty object, false or 0 once the status is
 * fatal, so a caller can chain several reads and test the status once at the end.
 */
#include "qvtnru/accessories/kcmStore.h"

#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
bool storeCall(nPRD::HRESULT hr, nQVMDBG100::tStatus2& status) {
  if (nPRD::succeeded(hr)) return true;
  QVTNR_RAISE(status, hr == nPRD::kE_NOTFOUND ? -50401 : hr);
  return false;
}

nPRD::IprdObjectEZPtr storeObject(nPRD::IprdStorage* store, const nQVORB100::tGUID& guid,
                                  nQVMDBG100::tStatus2& status) {
  nPRD::IprdObjectEZPtr object;
  if (status.isFatal()) return object;
  if (store && !storeCall(store->getObjectByGUID(guid, object.out()), status)) return object;
  if (!object) QVTNR_RAISE(status, kStatusStoreObjectMissing);
  return object;
}

bool isOfKind(const nPRD::IprdObjectEZPtr& object, const nQVORB100::tGUID& kind, u32 notOfKind,
              nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !object) return false;
  // Preset to the negative answer, so a query that succeeds without writing one counts as not of
  // the kind. With isModule's notOfKind of 0, an answer of 1 gives true.
  u32 answer = notOfKind;
  return storeCall(object->queryKind(nPRD::kQueryIsKind, kind, &answer), status) && answer != notOfKind;
}

u32 moduleCapabilities(nQVMHWCF100::tKCMConfiguration& kcm, const nPRD::IprdObjectEZPtr& module,
                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !module) return 0;
  nPRD::IprdObjectEZPtr device;
  if (!storeCall(module->getAssociatedObject(device.out()), status)) return 0;
  if (!device) {
    QVTNR_RAISE(status, kStatusStoreObjectMissing);
    return 0;
  }
  nQVORB100::tGUID guid;
  if (!storeCall(device->getObjectGUID(&guid), status)) return 0;
  return kcm.getKCMModuleAISupportCapabilities(guid, status);
}

u32 storeU32(const nPRD::IprdObjectEZPtr& object, u32 id, nQVMDBG100::tStatus2& status) {
  u32 value = 0;
  if (status.isFatal() || !object) return 0;
  return storeCall(object->getU32Property(id, &value), status) ? value : 0;
}

u32 carrierProductNumber(nQVMHWCF100::tMHWConfiguration& configuration, const nQVORB100::tGUID& carrier,
                         nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  nPRD::tPrdRef<nPRD::IprdStorage> store = configuration.getStorage(status);
  if (!store) {
    QVTNR_RAISE(status, kStatusStoreObjectMissing);
    return 0;
  }
  nPRD::IprdObjectEZPtr object = storeObject(store.get(), carrier, status);
  nPRD::IprdObjectEZPtr product;
  // The status test has to come first: storeObject returns an empty pointer only with an error
  // raised, so a non-fatal status is what makes dereferencing object valid. After a failure
  // product is empty, and storeU32 turns that into 0.
  if (status.isNotFatal() && storeCall(object->getRelatedObject(nQVMHWCF100::kRelationProduct, product.out()), status) &&
      !product)
    QVTNR_RAISE(status, kStatusStoreObjectMissing);
  return storeU32(product, nQVMHWCF100::kPropertyProductNumber, status);
}
}  // namespace nQVTNX100
