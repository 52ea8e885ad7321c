#pragma once
// Told of the changes a running task applies to one of its channels: a new input interval, or
// new multiplexer codes after the channel moved to another physical channel. The digitizer
// implements it; the interval and terminal sub-experts call it.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "qvtnru/support/tExactValue.h"

namespace nQVTNX100 {
class iCommittedAttributeChangeHandler {
 public:
  virtual ~iCommittedAttributeChangeHandler() = default;
  virtual void rangeChanged(const nQVTVXS100::tCaseInsensitiveBasicString& channelName,
                            const nQVTNR100::tExactInterval* newInterval, nQVMDBG100::tStatus2& status) = 0;
  virtual void inputCodesChanged(const nQVTVXS100::tCaseInsensitiveBasicString& channelName, u32 positiveCode,
                                 u32 negativeCode, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNX100
