/*
 * Keeps the process-wide list of class registrations and answers lookups by name, by ID address or
 * by position. A tClassImplementation adds itself on construction and removes itself on
 * destruction, and each change is reported to the one observer. The list and the observer share
 * one mutex.
 */
#include "framework/orb/tClass.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace nQVORB100 {
namespace {
struct tRegistry {
  std::mutex lock;
  std::vector<const tClass*> classes;
  tRegistrationObserver observer = nullptr;
  void* context = nullptr;
};
tRegistry& registry() {
  static tRegistry* r = new tRegistry;  // never destroyed: registrations may be withdrawn at exit
  return *r;
}
}  // namespace

tClass::tClass(const char* name, tCreateFunction create, tDestroyFunction destroy, const tClassID* id, bool abstract)
    : name_(name), create_(create), destroy_(destroy), id_(id), abstract_(abstract) {}

// A status that is already negative is left as it is and no search is made. A null name counts as
// not found.
const tClass* tClass::forName(const char* name, i32& status) {
  if (status < 0) return nullptr;
  if (name) {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // The newest registration of a name wins.
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
      if ((*it)->name_ == name) return *it;
  }
  nQVPAL100::storeCode(status, kStatusClassNotFound);
  return nullptr;
}

// Compares the address of the ID, not its text; as with names, the newest match wins.
const tClass* tClass::forID(const tClassID* id) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
    if ((*it)->id_ == id) return *it;
  return nullptr;
}

u32 tClass::getRegisteredCount() {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  return static_cast<u32>(r.classes.size());
}

const tClass* tClass::getRegistered(u32 index) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  // Withdrawing a class moves later ones down, so an index holds only while the list is unchanged.
  return index < r.classes.size() ? r.classes[index] : nullptr;
}

tClassImplementation::tClassImplementation(const nQVPAL100::tString& name, tCreateFunction create,
                                           tDestroyFunction destroy, const tClassID* id, bool abstract)
    : tClass(name.c_str(), create, destroy, id, abstract) {
  // The base receives only the characters, so the failed mark of the name has to be carried over
  // separately.
  if (name.failed()) name_.setFailed();
  auto& r = registry();
  tRegistrationObserver obs;
  void* ctx;
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.classes.push_back(this);
    obs = r.observer;
    ctx = r.context;
  }
  // Called after the lock is released: the mutex is not recursive, so an observer that looked up a
  // class would otherwise deadlock.
  if (obs) obs(name_.c_str(), true, ctx);
}

tClassImplementation::~tClassImplementation() {
  auto& r = registry();
  tRegistrationObserver obs;
  void* ctx;
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.classes.erase(std::remove(r.classes.begin(), r.classes.end(), this), r.classes.end());
    obs = r.observer;
    ctx = r.context;
  }
  if (obs) obs(name_.c_str(), false, ctx);
}

void setRegistrationObserver(tRegistrationObserver observer, void* context) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.observer = observer;
  r.context = context;
}
}  // namespace nQVORB100
