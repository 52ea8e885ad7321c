/*
 * Finds a device's topography by translating its routable registrar's name into a bus kind and
 * creating that kind's class by name on first use. The acquired instance stays in held_, so later
 * requests for the same kind, even from another device, return its information without creating it
 * again. lock_ guards the slots both while they are filled and while releaseAll empties them.
 */
#include "framework/routing/tDeviceTopographies.h"

#include "framework/dbg/raiseAt.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/routing/routingStatus.h"

namespace nQVMRU220 {
namespace {
constexpr const char* kComponent = "qvmru";

// The topography classes, one per bus kind; `held_` keeps one instance of each.
constexpr const char* kTopographies[tDeviceTopographies::kKindCount] = {
    "nNoSYNKTarnSeries::tTopography",
    "nNoSYNKWithOBRTarnSeries::tTopography",
    "nPCITarnSeries::tTopography",
    "nPXITarnSeries::tTopography",
};
constexpr u32 kPXI = 3;

// Each routable registrar with the bus kind of its topography. The 38xx module's registrar serves
// PXI boards of the family, whose bus lines are the PXI trigger and star lines.
struct tRegistrar {
  const char* name;
  u32 kind;
};
constexpr tRegistrar kRegistrars[] = {
    {"nQVTNR100::tNoSYNKRoutableRegistrar", 0},
    {"nQVTNR100::tNoSYNKWithOBRRoutableRegistrar", 1},
    {"nQVTNR100::tPCIRoutableRegistrar", 2},
    {"nQVTNR100::tPXIRoutableRegistrar", kPXI},
    {"nQVKSD100::n38xx::tPXIRoutableRegistrar", kPXI},
};

u32 kindOf(std::string_view registrar) {
  for (const tRegistrar& r : kRegistrars)
    if (registrar == r.name) return r.kind;
  // An unknown registrar gives kKindCount, one past the last slot, so callers must test for it
  // before indexing.
  return tDeviceTopographies::kKindCount;
}

void raiseCode(nQVMDBG100::tStatus2& status, i32 code,
               nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  // Zero leaves the status untouched, and a positive code is set without being raised as an error.
  if (code < 0)
    nQVMDBG100::raiseAt(status, code, kComponent, where);
  else if (code > 0)
    status.setCode(code);
}

// Released on a status of its own, then destroyed through its class.
void letGo(nQVMRU230::iReferenceCountingTopography* topography) {
  // A separate status keeps an error here from replacing the one the caller is about to report.
  i32 ignored = 0;
  topography->release(ignored);
  nQVMRL100::deleteThroughClass(topography);
}
}  // namespace

const char* topographyClassForRegistrar(std::string_view registrar) {
  const u32 k = kindOf(registrar);
  return k < tDeviceTopographies::kKindCount ? kTopographies[k] : nullptr;
}

const nQVMRU210::tTopographyInformation* tDeviceTopographies::forDevice(const nQVORB100::tGUID& device,
                                                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVPAL100::tString registrar;
  nQVMHWCF100::tDeviceConfiguration().getRoutableRegistrar(device, registrar, status);
  if (status.isFatal()) return nullptr;
  const u32 k = kindOf(registrar.view());
  if (k == kKindCount) {
    QV_RAISE(status, kStatusNoTopography, kComponent, nullptr);
    return nullptr;
  }
  // Taken after the configuration lookup, which needs no slot. It covers both the test and the
  // fill, so two threads cannot create the same kind twice.
  std::lock_guard<std::mutex> hold(lock_);
  if (!held_[k]) {
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(kTopographies[k], code);
    nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
    auto* topography = nQVORB100::castTo<nQVMRU230::iReferenceCountingTopography>(object);
    if (!topography) {
      // The cast gave nothing, so the object is destroyed through the pointer it was created with.
      nQVMRL100::deleteThroughClass(object);
      raiseCode(status, code < 0 ? code : nQVORB100::kStatusWrongClass);
      return nullptr;
    }
    topography->acquire(code);
    // An acquire without an error code can still yield no information. The slot stays empty on
    // both failures, so the next request tries again.
    if (code < 0 || !topography->getTopographyInformation()) {
      letGo(topography);
      raiseCode(status, code < 0 ? code : kStatusCorruptTopography);
      return nullptr;
    }
    // Only zero or a positive code gets here.
    raiseCode(status, code);
    held_[k] = topography;
  }
  return held_[k]->getTopographyInformation();
}

void tDeviceTopographies::releaseAll() {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto*& topography : held_) {
    if (topography) letGo(topography);
    // Clearing the slot makes a second releaseAll harmless and lets forDevice create the
    // topography anew.
    topography = nullptr;
  }
}
}  // namespace nQVMRU220
