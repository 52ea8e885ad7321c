/*
 * Stacks a layer on the next channel expert that holds four attributes of its own and passes other
 * plain look-ups down. configure has to run first: it sets up the chain, gives the attributes
 * their owner and lets the accessory's initializer work on them through provider_.
 * readBackFromNextExpert then caches the next expert's input and flag, and getInputExpression
 * hands out that pair. Before the read-back the pair is null and 0.
 */
#include "qvtnru/accessories/tAccessoriesChannelExpert.h"

#include "framework/mel/iAttributeOwner.h"
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"
#include "qvtnru/accessories/runChannelInitializer.h"
#include "qvtnru/experts/channelNameHelpers.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/Accessories/tAccessoriesChannelExpert";
}  // namespace

tAccessoriesChannelExpert::tAccessoriesChannelExpert() = default;
tAccessoriesChannelExpert::~tAccessoriesChannelExpert() = default;

// Goes to getOwnAttribute and not to the expert's public getAttribute, so an initializer asking
// for an ID outside the four gets null and cannot alter attributes of the next expert.
nQVMEL200::tAttributeBase* tAccessoriesChannelExpert::tOwnAttributes::getAttribute(u32 id, tStatus2& status) {
  return expert_.getOwnAttribute(id, status);
}

nQVMEL200::tAttributeBase* tAccessoriesChannelExpert::getOwnAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  switch (id) {
    case kChannelRoleID: return &channelRole_;
    case kCJCChannelID: return &cjcChannel_;
    case kSensorARIClassID: return &sensorARIClass_;
    case kSensorRoleID: return &sensorRole_;
    default: return nullptr;
  }
}

// The form with an argument skips the own attributes: even 6432 goes straight to the next expert
// here.
nQVMEL200::iAttribute* tAccessoriesChannelExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  if (status.isFatal() || !next_) return nullptr;
  return next_->getAttribute(id, argument, status);
}

nQVMEL200::iAttribute* tAccessoriesChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVMEL200::iAttribute* own = getOwnAttribute(id, status)) return own;
  return next_ ? next_->getAttribute(id, status) : nullptr;
}

void tAccessoriesChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  cjcChannel_.exportUserDesiredValue(writer, status);
  channelRole_.exportUserDesiredValue(writer, status);
  sensorARIClass_.exportUserDesiredValue(writer, status);
  sensorRole_.exportUserDesiredValue(writer, status);
  if (next_) next_->exportUserDesiredValues(writer, status);
}

nQVORB100::tObject* tAccessoriesChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (c.getClassID() == &nQVMSEL200::iInputProviderExpert::___classID) return static_cast<nQVORB100::tObject*>(this);
  return nullptr;
}

void tAccessoriesChannelExpert::configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage,
                                          nQVMEL200::iChannelExpert* next,
                                          const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                          const nQVMEL200::tPhysicalChannelConfiguration& physicalChannel,
                                          u32 accessoryProductID, nQVMEL200::tWideString cjcChannelName,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  initialize(name, owner, next, status);
  storage_ = storage;
  // Only the two text attributes are checked; the numeric ones hold a plain i32.
  cjcChannel_.checkValueStorage(status);
  sensorARIClass_.checkValueStorage(status);
  auto* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner_);
  if (status.isNotFatal()) {
    cjcChannel_.setOwner(attributeOwner);
    channelRole_.setOwner(attributeOwner);
    sensorARIClass_.setOwner(attributeOwner);
    sensorRole_.setOwner(attributeOwner);
  }
  // Only the first physical channel name is looked up. Without a name or a table entry the
  // function ends with the owners set but no initializer run, which is not an error.
  const auto& names = physicalChannel.getPhysicalChannelNameVtrRef();
  const tAccessoryChannelARIEntry* entry = names.empty()
                                               ? nullptr
                                               : findAccessoryChannelARIEntry(accessoryProductID, *names.begin(), status);
  if (status.isFatal() || !entry || !entry->channel()) return;
  // Runs before the two setValue calls, so those values are written last, over whatever the
  // initializer did to the attributes. The sensor's class name is only stored as text; its
  // initializer is not run here.
  runInitializer(entry->channelARIClass(), status);
  cjcChannel_.setValue(cjcChannelName, status);
  sensorARIClass_.setValue(nQVMEL200::tWideString(entry->sensorARIClass()), status);
}

void tAccessoriesChannelExpert::runInitializer(const char16_t* className, tStatus2& status) {
  // Deleted on a status of its own, so a failed initialize cannot keep it alive.
  status.merge(runChannelInitializer(className, provider_, kSource, status));
}

void tAccessoriesChannelExpert::readBackFromNextExpert(tStatus2& status) {
  if (status.isFatal()) return;
  nQVORB100::tObject* object =
      next_ ? next_->queryInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status) : nullptr;
  auto* provider = nQVORB100::castTo<nQVMSEL200::iInputProviderExpert>(object);
  if (!provider) {
    // Raised only while the status is not yet fatal, so an error from queryInterface keeps its own
    // code.
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
  } else {
    input_ = provider->getInputExpression(&inputFlag_, status);
  }
  // Placed after both branches, so an error from the missing provider and one from
  // getInputExpression both get the channel's name.
  addChannelNameToStatus(status);
}

nQVMSEL200::iInputExpression* tAccessoriesChannelExpert::getInputExpression(u32* flag, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // flag may be null. Both values come from the cache, so a change in the next expert shows only
  // after another readBackFromNextExpert.
  if (flag) *flag = inputFlag_;
  return input_;
}
}  // namespace nQVTNX100
