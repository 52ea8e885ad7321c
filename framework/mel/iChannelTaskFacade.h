#pragma once
// A task's view of its channels, as the channel experts' owner.
#include "framework/mel/iChannelExpert.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iChannelTaskFacade : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iChannelTaskFacade)
  static const nQVORB100::tClass& staticGetClass();
  ~iChannelTaskFacade() override = default;

  // The first expert of the named channel's chain, through which its attributes are looked up;
  // null when the task has no such channel.
  virtual iChannelExpert* getChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                           nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
