#pragma once
// The input filter of one AI channel: its enable value (attribute 6146) and requested filter value
// (6147) against the board's ascending filter table. Embedded in the AI channel expert.
#include "framework/mel/tAttribute.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAIFilterSubExpert {
 public:
  tAIFilterSubExpert();
  virtual ~tAIFilterSubExpert() = default;
  tAIFilterSubExpert(const tAIFilterSubExpert&) = delete;
  tAIFilterSubExpert& operator=(const tAIFilterSubExpert&) = delete;

  // Keeps the front end and its filter-table count; registers 6146 and 6147.
  void initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd,
                  nQVMDBG100::tStatus2& status);
  // *enable := the current 6146; *filterCode := 0 when it is 0, else 1 + the position of the first
  // table value at least the current 6147 (untouched when the table has none).
  void getScanFields(u32* filterCode, u32* enable, nQVMDBG100::tStatus2& status);
  // The task's channels agree on 6146 where the front end requires it: the first channel sets
  // *reference, a later one with another value is -200106. *anyChannelSet := 1 once a channel's
  // 6146 is set.
  void verifySharedFilter(u32 firstChannel, u32* anyChannelSet, u32* reference, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttribute<u32>& enableAttribute() { return enable_; }
  nQVMEL200::tAttribute<f64>& filterValueAttribute() { return filterValue_; }
  u32 getFilterCount() const { return filterCount_; }

 private:
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd_ = nullptr;
  nQVMEL200::tAttribute<u32> enable_;
  nQVMEL200::tAttribute<f64> filterValue_;
  u32 filterCount_ = 0;
};
}  // namespace nQVTNX100
