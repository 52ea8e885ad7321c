#pragma once
// The library's generic status description: report items about attributes, values and numbers. Its
// member adders record their failures in the description's own status, never in a caller's: an item
// that cannot be added is left out and the error is raised anyway.
#include "framework/dbg/tStatus2Description.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
class tGenericStatusDescription : public nQVMDBG100::tStatus2Description {
 public:
  QV_CLASS(nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription)
  tGenericStatusDescription() = default;
  ~tGenericStatusDescription() override = default;

  void addDoubleItem(i32 key, f64 value);
  void addU32Item(i32 key, u32 value);
  void addU64Item(i32 key, u64 value);
  void addPropertyIDItem(i32 key, u32 attributeID);
  void addGUIDItem(i32 key, const nQVORB100::tGUID& guid);
  // 43: the attribute; 83: its value.
  void addPropertyEnumValue(u32 attributeID, const i32& value);
  void addPropertyStringValue(u32 attributeID, const nQVPAL100::tWString& value);
  void addPropertyDoubleValue(u32 attributeID, const f64& value);

  // Failures of the member adders.
  const nQVMDBG100::tStatus2& getMemberStatus() const { return status; }

 protected:
  nQVMDBG100::tStatus2 status;
};
}  // namespace nQVTNR100::nQVMORWEN_1_0
