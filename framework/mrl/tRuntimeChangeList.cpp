/*
 * Collects additions, modifications and removals in call order for a runtime to apply. The three
 * public calls go through append, which clones the settings, takes the primitive ID from the clone
 * and stores one entry, or stores nothing and frees what it made. The list owns its copies until
 * clear or destruction, so a caller's settings may change or go away once the call returns.
 */
#include "framework/mrl/tRuntimeChangeList.h"

#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/runtimeStatus.h"

namespace nQVMRL100 {
namespace {
// A copy of the settings through their clone; null with the status set when there is none.
iPrimitiveSettings* copyOf(const iPrimitiveSettings& settings, nQVMDBG100::tStatus2& status) {
  // A clone that arrives together with a fatal status is deleted here, so a null result never
  // leaves an object behind.
  nQVORB100::iCloneable* clone = settings.clone(status);
  if (status.isFatal()) {
    if (clone) deleteThroughClass(clone);
    return nullptr;
  }
  iPrimitiveSettings* copy = nQVORB100::castTo<iPrimitiveSettings>(clone);
  if (!copy) {
    status.setCode(nQVORB100::kStatusWrongClass);
    if (clone) deleteThroughClass(clone);
  }
  return copy;
}
}  // namespace

tRuntimeSpecificationChangeList::~tRuntimeSpecificationChangeList() { release(); }

// Entries were built in raw memory from memAllocate, so each is destroyed by hand and returned
// with memFree; delete would not match. Settings have no owning pointer type and go first.
void tRuntimeSpecificationChangeList::release() {
  for (tEntry* e : entries_) {
    if (e->settings) deleteThroughClass(e->settings);
    e->~tEntry();
    nQVPAL100::memFree(e);
  }
  entries_.clear();
}

// With settings, the primitiveID argument is replaced by the one the settings carry; it counts
// just for a removal, which passes none.
void tRuntimeSpecificationChangeList::append(eChange kind, const iPrimitiveSettings* settings, u32 primitiveID,
                                             const char* className, const tEnvironmentID& environment, u32 flag,
                                             nQVMDBG100::tStatus2& status) {
  iPrimitiveSettings* copy = nullptr;
  if (settings) {
    copy = copyOf(*settings, status);
    if (!copy) return;
    primitiveID = copy->getRuntimePrimitiveID(status);
    if (primitiveID == kNoPrimitiveID) {
      QV_RAISE(status, kStatusPrimitiveNotFound, kRuntimeComponent, nullptr);
      deleteThroughClass(copy);
      return;
    }
  }
  void* mem = nQVPAL100::memAllocate(sizeof(tEntry), nullptr);
  tEntry* e = mem ? new (mem) tEntry{kind, primitiveID, copy, nQVPAL100::tString(className ? className : ""),
                                     environment, flag}
                  : nullptr;
  // One exit for three failures: no memory, a class name that could not be copied, or no room in
  // the list. The entry does not delete its settings itself, so the copy is freed separately.
  if (!e || e->supervisorClassName.failed() || !entries_.push_back(e)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    if (copy) deleteThroughClass(copy);
    if (e) {
      e->~tEntry();
      nQVPAL100::memFree(e);
    }
  }
}

void tRuntimeSpecificationChangeList::add(const iPrimitiveSettings& settings, const char* supervisorClassName,
                                          const tEnvironmentID& environment, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  append(eChange::add, &settings, kNoPrimitiveID, supervisorClassName, environment, 0, status);
}

void tRuntimeSpecificationChangeList::remove(u32 primitiveID, const tEnvironmentID& environment,
                                             nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  append(eChange::remove, nullptr, primitiveID, nullptr, environment, 0, status);
}

void tRuntimeSpecificationChangeList::modify(const iPrimitiveSettings& settings, const tEnvironmentID& environment,
                                             u32 flag, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  append(eChange::modify, &settings, kNoPrimitiveID, nullptr, environment, flag, status);
}

// Does nothing on a fatal status, while the destructor releases regardless.
void tRuntimeSpecificationChangeList::clear(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  release();
}

// The index must be below getChangeCount(); there is no check. The pointers in the result belong
// to the entry and end with clear or the list.
iRuntimeSpecificationChangeList::tChange tRuntimeSpecificationChangeList::getChange(u32 index) const {
  const tEntry* e = entries_[index];
  return tChange{e->kind, e->primitiveID, e->settings, e->supervisorClassName.c_str(), &e->environment, e->flag};
}

iRuntimeSpecificationChangeList* tRuntimeSpecificationChangeListFactory::createChangeList(
    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  auto* list = new tRuntimeSpecificationChangeList();
  if (!list) status.setCode(nQVPAL100::kStatusMemoryFull);
  return list;
}

void tRuntimeSpecificationChangeListFactory::destroyChangeList(iRuntimeSpecificationChangeList*& list,
                                                               nQVMDBG100::tStatus2&) {
  delete list;
  list = nullptr;
}
}  // namespace nQVMRL100
