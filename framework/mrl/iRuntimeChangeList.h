#pragma once
// A list of changes to a runtime's primitives, applied by the runtime in the order they were made.
// The list keeps copies of the settings it is given.
#include "framework/mrl/tEnvironmentID.h"
#include "framework/mrl/tPrimitiveSettings.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API iRuntimeSpecificationChangeList : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL100::iRuntimeSpecificationChangeList)
  ~iRuntimeSpecificationChangeList() override = default;

  // A new primitive under the runtime primitive ID the settings carry, served by an instance of
  // `supervisorClassName` in `environment`. -88701 when the settings carry no ID.
  virtual void add(const iPrimitiveSettings& settings, const char* supervisorClassName,
                   const tEnvironmentID& environment, nQVMDBG100::tStatus2& status) = 0;
  // Takes the primitive out of the runtime.
  virtual void remove(u32 primitiveID, const tEnvironmentID& environment, nQVMDBG100::tStatus2& status) = 0;
  // New settings for a primitive already added; `flag` is passed on with them.
  virtual void modify(const iPrimitiveSettings& settings, const tEnvironmentID& environment, u32 flag,
                      nQVMDBG100::tStatus2& status) = 0;
  virtual void clear(nQVMDBG100::tStatus2& status) = 0;

  // What a runtime reads when it applies the list.
  enum class eChange : u32 { add, remove, modify };
  struct tChange {
    eChange kind;
    u32 primitiveID;
    const iPrimitiveSettings* settings;  // null for remove
    const char* supervisorClassName;     // add only
    const tEnvironmentID* environment;
    u32 flag;
  };
  virtual u32 getChangeCount() const = 0;
  virtual tChange getChange(u32 index) const = 0;
};

class QV_FRAMEWORK_API tRuntimeSpecificationChangeListFactory {
 public:
  static iRuntimeSpecificationChangeList* createChangeList(nQVMDBG100::tStatus2& status);
  // Destroys the list and sets the pointer to null.
  static void destroyChangeList(iRuntimeSpecificationChangeList*& list, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRL100
