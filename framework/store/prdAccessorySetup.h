#pragma once
// Entering accessories and their connections to a board into the configuration store, as the
// framework's configuration tools do.
#include <vector>

#include "framework/hwcf/accessoryConnections.h"
#include "framework/hwcf/tKCMConfiguration.h"
#include "framework/store/prdExports.h"
#include "framework/store/prdTransaction.h"
#include "framework/store/tPrdRef.h"

namespace nPRD {
// An accessory object with its product ID.
inline HRESULT addAccessory(IprdStorage& store, const nQVORB100::tGUID& accessory, u32 productID) {
  return inTransaction(store, [&] {
    tPrdRef<IprdObject> object;
    HRESULT hr = store.createObject(accessory, nQVMHWCF100::kKindAccessory, object.out());
    if (succeeded(hr)) hr = object->setU32Property(nQVMHWCF100::kPropertyProductNumber, productID);
    return hr;
  });
}

// A child object of a connection: its kind and its expert flag.
struct tConnectionChildSetup {
  nQVORB100::tGUID kind;
  u32 expertFlag;
};

// The connection between `board` and `accessory` on connector `connector`, with its children.
inline HRESULT addAccessoryConnection(IprdStorage& store, const nQVORB100::tGUID& connection,
                                      const nQVORB100::tGUID& accessory, const nQVORB100::tGUID& board, u32 connector,
                                      const std::vector<tConnectionChildSetup>& children = {}) {
  return inTransaction(store, [&] {
    using namespace nQVMHWCF100;
    tPrdRef<IprdObject> object, accessoryObject, boardObject;
    HRESULT hr = store.createObject(connection, kKindAccessoryConnection, object.out());
    if (succeeded(hr)) hr = object->setU32Property(kPropertyConnectorNumber, connector);
    if (succeeded(hr)) hr = store.getObjectByGUID(accessory, accessoryObject.out());
    if (succeeded(hr)) hr = object->setRelatedObject(kRelationConnectedAccessory, accessoryObject.get());
    if (succeeded(hr)) hr = store.getObjectByGUID(board, boardObject.out());
    if (succeeded(hr)) hr = object->setRelatedObject(kRelationConnectedBoard, boardObject.get());
    for (const tConnectionChildSetup& c : children) {
      tPrdRef<IprdObject> child;
      if (succeeded(hr)) hr = store.createObject(nQVORB100::tGUID{}, c.kind, child.out());
      if (succeeded(hr)) hr = child->setU32Property(kPropertyChildExpertFlag, c.expertFlag);
      if (succeeded(hr)) hr = object->addRelatedObject(kRelationConnectionChildren, child.get());
    }
    return hr;
  });
}
}  // namespace nPRD
