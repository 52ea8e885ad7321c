#pragma once
// One expert of a virtual channel's chain: the board's channel expert first, accessory experts
// behind it. Lookups go along the chain, interface queries in either direction.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttribute.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iChannelExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iChannelExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iChannelExpert() override = default;

  // The expert in front of this one.
  virtual void setParentExpert(iChannelExpert* parent) = 0;
  virtual iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) = 0;
  virtual iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) = 0;
  // The first sub-object implementing `c` from this expert toward the back (queryInterface) or
  // the front (queryParentInterface) of the chain; null when none does.
  virtual nQVORB100::tObject* queryInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) = 0;
  virtual nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) = 0;
  virtual void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) = 0;
  virtual void initialize(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                          iChannelExpert* next, nQVMDBG100::tStatus2& status) = 0;
  // This expert's own sub-object implementing `c`, or null.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
