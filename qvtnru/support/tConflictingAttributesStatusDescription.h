#pragma once
// Description of attributes whose values cannot be combined: per attribute, in the order the raising
// code names them, item 43 (the attribute) and item 25 (its value). Failures of the adders go to
// the description's own status.
#include "framework/dbg/tStatus2Description.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
class tConflictingAttributesStatusDescription : public nQVMDBG100::tStatus2Description {
 public:
  QV_CLASS(nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription)
  tConflictingAttributesStatusDescription() = default;
  ~tConflictingAttributesStatusDescription() override = default;

  void addEnumAttribute(u32 attributeID, i32 value);
  void addU32Attribute(u32 attributeID, u32 value);
  void addDoubleAttribute(u32 attributeID, f64 value);
  void addU64Attribute(u32 attributeID, u64 value);
  void addStringAttribute(u32 attributeID, const nQVPAL100::tWString& value);

  const nQVMDBG100::tStatus2& getMemberStatus() const { return status; }

 protected:
  nQVMDBG100::tStatus2 status;
};
}  // namespace nQVTNR100::nQVMORWEN_1_0
