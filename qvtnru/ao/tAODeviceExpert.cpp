/*
 * Identifies the device's board from the product ID in its storage, then builds one delegate and
 * passes the device-expert operations on to it. initialize has to run first, since it alone
 * creates the delegate. After that each operation asks forwardTo for the delegate and goes on only
 * if it gets a pointer, so the caller's status decides whether the delegate is reached at all. The
 * board descriptor found on the way is kept beside the delegate.
 */
#include "qvtnru/ao/tAODeviceExpert.h"

#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tAODeviceExpert::~tAODeviceExpert() {
  delete delegate_;
  delegate_ = nullptr;
}

void tAODeviceExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                                 tStatus2& status) {
  if (status.isFatal()) return;
  if (!storage) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return;
  }
  const u32 productID = nQVTNR100::getDeviceU32Property(storage, nQVTNR100::kPropertyProductID, status);
  boardDescriptor_ = nQVTNR100::findBoard(productID, status);
  // One check covers both the property read and the board lookup. Leaving here keeps an earlier
  // delegate alive, because it is deleted only further down.
  if (status.isFatal()) return;
  delete delegate_;
  // Cleared before the new object is requested, so a failed creation leaves null, which forwardTo
  // can report, and not a pointer to the deleted delegate.
  delegate_ = nullptr;
  tDeprecatedAODeviceExpert* delegate = nQVTNR100::newPlatformObject<tDeprecatedAODeviceExpert>(status);
  if (!delegate) return;
  // Stored before its own initialize runs, so the destructor still deletes the delegate when that
  // call fails.
  delegate_ = delegate;
  delegate_->initialize(owner, storage, status);
}

nQVMEL200::iDeviceExpert* tAODeviceExpert::forwardTo(tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  // After the raise, the return below hands back the same null pointer, so callers need to test
  // only the pointer.
  if (!delegate_) QVTNR_RAISE(status, kStatusMissingObject);
  return delegate_;
}

void tAODeviceExpert::setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->setAccessoryDeviceExpert(accessory, status);
}
void tAODeviceExpert::addObserver(nQVMEL200::iDeviceExpert* observer, tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->addObserver(observer, status);
}
nQVMEL200::iChannelExpert* tAODeviceExpert::createChannelExpert(
    const nQVTVXS100::tCaseInsensitiveBasicString& name,
    const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) {
  nQVMEL200::iDeviceExpert* d = forwardTo(status);
  return d ? d->createChannelExpert(name, configuration, status) : nullptr;
}
void tAODeviceExpert::removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->removeChannelExpert(name, status);
}
void tAODeviceExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->exportUserDesiredValues(writer, status);
}
void tAODeviceExpert::prepare(tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->prepare(status);
}
void tAODeviceExpert::notifyObservers(tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->notifyObservers(status);
}
void tAODeviceExpert::commit(tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* d = forwardTo(status)) d->commit(status);
}
nQVORB100::tObject* tAODeviceExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  nQVMEL200::iDeviceExpert* d = forwardTo(status);
  return d ? d->getInterface(c, status) : nullptr;
}
nQVMEL200::iAttribute* tAODeviceExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  nQVMEL200::iDeviceExpert* d = forwardTo(status);
  return d ? d->getAttribute(id, argument, status) : nullptr;
}
nQVMEL200::iAttribute* tAODeviceExpert::getAttribute(u32 id, tStatus2& status) {
  nQVMEL200::iDeviceExpert* d = forwardTo(status);
  return d ? d->getAttribute(id, status) : nullptr;
}
}  // namespace nQVTNX100
