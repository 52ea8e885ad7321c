#pragma once
// Told of the changes a running task applies to one of its channels: a new input interval, or
// new multiplexer codes after the channel moved to another physical channel, and then that the
// channel holds the change, so that its input scaling follows. The digitizer implements it; the
// interval and terminal sub-experts call it.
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
  virtual void channelChanged(const nQVTVXS100::tCaseInsensitiveBasicString& channelName,
                              nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNX100
