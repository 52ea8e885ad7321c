#pragma once
// Class objects and registrations of the object broker.
#include "framework/orb/tObject.h"
#include "framework/pal/tBasicString.h"

namespace nQVORB100 {
using tCreateFunction = tObject* (*)(i32& status);
using tDestroyFunction = void (*)(tObject* object, i32& status);

constexpr i32 kStatusClassNotFound = -88301;
constexpr i32 kStatusAbstractClass = -88306;
constexpr i32 kStatusWrongClass = -89000;

class QV_FRAMEWORK_API tClass {
 public:
  virtual ~tClass() = default;
  // Registered class by full name; null and -88301 (plain store) when none is registered.
  static const tClass* forName(const char* name, i32& status);
  // Registered class by class ID; null when none.
  static const tClass* forID(const tClassID* id);
  // Registrations in order of registration.
  static u32 getRegisteredCount();
  static const tClass* getRegistered(u32 index);

  tObject* newInstance(i32& status) const { return create_ ? create_(status) : nullptr; }
  void deleteInstance(tObject* object, i32& status) const {
    if (destroy_) destroy_(object, status);
  }
  const char* getName() const { return name_.c_str(); }
  const tClassID* getClassID() const { return id_; }
  bool isAbstract() const { return abstract_; }

 protected:
  tClass(const char* name, tCreateFunction create, tDestroyFunction destroy, const tClassID* id, bool abstract);
  nQVPAL100::tString name_;
  tCreateFunction create_;
  tDestroyFunction destroy_;
  const tClassID* id_;
  bool abstract_;
};

// A class's registration: constructing it registers the class, destroying it withdraws it.
class QV_FRAMEWORK_API tClassImplementation : public tClass {
 public:
  tClassImplementation(const nQVPAL100::tString& name, tCreateFunction create, tDestroyFunction destroy,
                       const tClassID* id, bool abstract = false);
  ~tClassImplementation() override;
  tClassImplementation(const tClassImplementation&) = delete;
  tClassImplementation& operator=(const tClassImplementation&) = delete;
};

// Observer for tests and the host: called on every registration (true) and withdrawal (false).
using tRegistrationObserver = void (*)(const char* name, bool registered, void* context);
QV_FRAMEWORK_API void setRegistrationObserver(tRegistrationObserver observer, void* context);
}  // namespace nQVORB100
