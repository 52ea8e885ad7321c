/*
 * An ordered list of runtime changes that owns a copy of everything it is given and lends it out
 * again through getChange.
 */
#pragma once
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/pal/tVector.h"

namespace nQVMRL100 {
class tRuntimeSpecificationChangeList final : public iRuntimeSpecificationChangeList {
 public:
  QV_INTERFACE(nQVMRL100::tRuntimeSpecificationChangeList)
  ~tRuntimeSpecificationChangeList() override;

  void add(const iPrimitiveSettings& settings, const char* supervisorClassName, const tEnvironmentID& environment,
           nQVMDBG100::tStatus2& status) override;
  void remove(u32 primitiveID, const tEnvironmentID& environment, nQVMDBG100::tStatus2& status) override;
  void modify(const iPrimitiveSettings& settings, const tEnvironmentID& environment, u32 flag,
              nQVMDBG100::tStatus2& status) override;
  void clear(nQVMDBG100::tStatus2& status) override;
  // The bound for getChange, whose index is not checked.
  u32 getChangeCount() const override { return static_cast<u32>(entries_.size()); }
  tChange getChange(u32 index) const override;

 private:
  // Held by pointer in entries_, so an entry's address, and what getChange lends from it, survives
  // growth of the vector.
  struct tEntry {
    eChange kind;
    u32 primitiveID;
    iPrimitiveSettings* settings;  // owned copy
    nQVPAL100::tString supervisorClassName;
    tEnvironmentID environment;
    u32 flag;
  };
  void append(eChange kind, const iPrimitiveSettings* settings, u32 primitiveID, const char* className,
              const tEnvironmentID& environment, u32 flag, nQVMDBG100::tStatus2& status);
  // Shared by clear and the destructor; leaves the list empty and ready for reuse.
  void release();
  nQVPAL100::tVector<tEntry*> entries_;
};
}  // namespace nQVMRL100
