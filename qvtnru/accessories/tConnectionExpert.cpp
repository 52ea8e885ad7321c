/*
 * Stacks a connection channel expert on each channel expert that the delegate creates, and takes
 * the pair down together. Creation gets the board record from the delegate, then the delegate's
 * channel expert, then the own one, which adopt links and records. The delegate must therefore be
 * set before the first channel is created.
 */
#include "qvtnru/accessories/tConnectionExpert.h"

#include "qvtnru/accessories/tConnectionChannelExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/Accessories/tConnectionExpert";
constexpr i32 kLineRemoval = 189;

// The board record the delegate's caps provider gives; -89000 when it offers none.
const nQVTNR100::tBoardDescriptor* boardOf(nQVMEL200::iDeviceExpert& delegate, tStatus2& status) {
  const nQVORB100::tClass* caps = nQVORB100::tClass::forID(&iCapsProvider::___classID);
  nQVORB100::tObject* object = caps ? delegate.getInterface(*caps, status) : nullptr;
  auto* provider = nQVORB100::castTo<iCapsProvider>(object);
  // An error from the interface lookup returns here, so the wrong-class error below cannot cover
  // it.
  if (status.isFatal()) return nullptr;
  if (!provider) {
    nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
    return nullptr;
  }
  return provider->getBoardDescriptor();
}
}  // namespace

tConnectionExpert::tConnectionExpert() : tDelegatingDeviceExpert(kSource) {}

void tConnectionExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage, tStatus2&) {
  owner_ = owner;
  keepStorage(storage);
}

nQVMEL200::iChannelExpert* tConnectionExpert::createChannelExpert(
    const tWideString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iDeviceExpert* delegate = requireDelegate(status);
  if (!delegate) return nullptr;
  // The board record is fetched before the delegate creates anything, so a failure here leaves
  // nothing to undo.
  const nQVTNR100::tBoardDescriptor* board = boardOf(*delegate, status);
  if (status.isFatal()) return nullptr;
  nQVMEL200::iChannelExpert* next = createDelegateChannelExpert(name, configuration, status);
  if (status.isFatal()) return nullptr;
  const u32 productID = nQVTNR100::getDeviceU32Property(storage_, nQVTNR100::kPropertyProductID, status);
  auto* expert = new tConnectionChannelExpert(owner_, next, name, productID, board, status);
  if (!expert) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  // This catches a failed property read as well as a failed construction. The own expert goes
  // first because it was built on the delegate's one, which is removed after it.
  if (status.isFatal()) {
    if (expert) destroy(expert);
    undoDelegateChannelExpert(name, status);
    return nullptr;
  }
  return adopt(expert, next, name, status);
}

void tConnectionExpert::removeChannelExpert(const tWideString& name, tStatus2& status) {
  if (status.isFatal()) return;
  if (nQVMEL200::iDeviceExpert* delegate = requireDelegate(status)) delegate->removeChannelExpert(name, status);
  // The own expert is destroyed even if the delegate is missing or its removal failed.
  destroyChannelExpert(name);
  // An append that failed during an earlier creation is reported here too.
  reportFailedAppend(kLineRemoval, status);
}

nQVMEL200::iAttribute* tConnectionExpert::getAttribute(u32 id, u32, tStatus2& status) {
  return getAttribute(id, status);
}

nQVMEL200::iAttribute* tConnectionExpert::getAttribute(u32 id, tStatus2& status) {
  // A missing delegate gives null without an error here, unlike in createChannelExpert.
  if (status.isFatal() || !delegate_) return nullptr;
  return delegate_->getAttribute(id, status);
}
}  // namespace nQVTNX100
