/*
 * Turns one channel's filter attributes into the two filter fields of a scan, and checks that the
 * channels of a task agree on the enable value. initialize comes first, because it stores the
 * front end and table count that the other methods consult. Without a front end the table counts
 * as empty and the agreement check passes.
 */
#include "qvtnru/ai/tAIFilterSubExpert.h"

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ai/tAIFilterSubExpert";
constexpr i32 kLineFiltersDiffer = 152;
constexpr u32 kEnableID = 6146;
constexpr u32 kFilterValueID = 6147;
}  // namespace

tAIFilterSubExpert::tAIFilterSubExpert() : enable_(kEnableID), filterValue_(kFilterValueID) {}

void tAIFilterSubExpert::initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd,
                                    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  frontEnd_ = frontEnd;
  filterCount_ = frontEnd ? frontEnd->filterCount : 0;
  map.addAttribute(enable_, status);
  map.addAttribute(filterValue_, status);
}

void tAIFilterSubExpert::getScanFields(u32* filterCode, u32* enable, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const u32 enabled = enable_.get(status);
  *enable = enabled;
  if (enabled == 0) {
    *filterCode = 0;
    return;
  }
  const f64 requested = filterValue_.get(status);
  if (filterCount_ == 0 || status.isFatal()) return;
  // The table ascends, so the first hit is the smallest value that meets the request. With 100,
  // 200 and 400, a request of 150 stops at index 1 and gives code 2; the offset of one keeps 0
  // free for a disabled filter.
  for (u32 i = 0; i < filterCount_; ++i)
    if (frontEnd_->filterValues[i] >= requested) {
      *filterCode = i + 1;
      return;
    }
}

void tAIFilterSubExpert::verifySharedFilter(u32 firstChannel, u32* anyChannelSet, u32* reference,
                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (enable_.getState() != nQVMEL200::kStateDefault) *anyChannelSet = 1;
  if (!frontEnd_ || frontEnd_->kind == 0) return;
  const u32 value = enable_.get(status);
  if (status.isFatal()) return;
  // The caller passes the first channel before the others and keeps the same reference variable
  // throughout.
  if (firstChannel) {
    *reference = value;
    return;
  }
  if (value == *reference) return;
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  nQVMDBG100::tStatus2 filling;
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, kEnableID);
  nQVTNR100::nQVMORWEN_1_0::addEnumValueItem(kEnableID, static_cast<i32>(value), description, filling);
  nQVTNR100::raiseAtLine(status, kStatusFilterSettingsDiffer, kSource, kLineFiltersDiffer, &description);
}
}  // namespace nQVTNX100
