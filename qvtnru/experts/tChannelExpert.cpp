/*
 * Keeps a channel expert's name and chain links, passes interface queries along the chain, and
 * puts the channel's name on errors. A query tries the expert's own getInterface first and then
 * moves on through next_ or parent_, so the nearest expert that offers the class answers.
 */
#include "qvtnru/experts/tChannelExpert.h"

#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;

constexpr const char* kSource = "tChannelExpert";
// One number per caller of storeName, so a reported failure tells the constructor from initialize.
constexpr i32 kLineConstructorName = 43;
constexpr i32 kLineInitializeName = 64;

void storeName(nQVTVXS100::tCaseInsensitiveBasicString& target, const nQVTVXS100::tCaseInsensitiveBasicString& name,
               i32 line, tStatus2& status) {
  // A source string that has already failed counts as a failure too, even when copying what it
  // holds succeeds.
  if (!target.assign(name.view()) || name.failed())
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, line);
}

void addNameItem(nQVMDBG100::tStatus2Description& description, const nQVPAL100::tWString& name, tStatus2& status) {
  // Filed under the usage that tagWithChannelName searches for, which is how a later call
  // recognises an error that already has a name.
  const nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString> value(name, status);
  description.addReportItem(kReportUsageChannelName, value, status);
}
}  // namespace

tChannelExpert::tChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                               nQVMEL200::iChannelExpert* next, tStatus2& status)
    : owner_(owner), next_(next) {
  storeName(name_, name, kLineConstructorName, status);
}

tChannelExpert::~tChannelExpert() {
  owner_ = nullptr;
  parent_ = nullptr;
  next_ = nullptr;
}

void tChannelExpert::initialize(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                                nQVMEL200::iChannelExpert* next, tStatus2& status) {
  // A failed name does not stop the links from being replaced. The parent link is left alone,
  // since only setParentExpert sets it.
  storeName(name_, name, kLineInitializeName, status);
  owner_ = owner;
  next_ = next;
}

nQVORB100::tObject* tChannelExpert::queryInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::tObject* own = getInterface(c, status)) return own;
  // The walk ends at the expert without a next one; finding nothing gives null and raises no error
  // here.
  return next_ ? next_->queryInterface(c, status) : nullptr;
}

nQVORB100::tObject* tChannelExpert::queryParentInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::tObject* own = getInterface(c, status)) return own;
  return parent_ ? parent_->queryParentInterface(c, status) : nullptr;
}

void tChannelExpert::tagWithChannelName(tStatus2& status) const {
  // Trouble while building the text lands in this local status and is dropped, so the error being
  // tagged keeps its own code.
  tStatus2 local;
  if (nQVMDBG100::iStatus2Description* attached = status.getDescription()) {
    auto* description = nQVORB100::castTo<nQVMDBG100::tStatus2Description>(attached);
    if (!description || description->findMatchingUsageType(kReportUsageChannelName) >= 0 ||
        description->findMatchingUsageType(kReportUsageDevice) >= 0)
      return;
    description->addNewline(local);
    addNameItem(*description, name_, local);
    return;
  }
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  addNameItem(description, name_, local);
  status.setDescription(description);
}

nQVMEL200::iAttributeRangeInitializer* createAttributeRangeInitializer(const nQVORB100::tClass& c, i32& status) {
  return nQVTNR100::newInstanceAs<nQVMEL200::iAttributeRangeInitializer>(c, status);
}
}  // namespace nQVTNX100
