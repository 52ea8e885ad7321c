/*
 * Lets derived subsystems override just the steps they need, as the default hooks leave the status
 * untouched.
 */
#pragma once
// The AI subsystem's base: its identity and no-op defaults.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/runtime/primitiveIdentity.h"

namespace nQVTNP100 {
class tBaseAISubsystem {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAISubsystem"};

  tBaseAISubsystem() = default;
  tBaseAISubsystem(const tBaseAISubsystem&) = delete;
  tBaseAISubsystem& operator=(const tBaseAISubsystem&) = delete;

  // Matches by address, so a different object with the same text yields null. A derived class with
  // its own identity must override both overloads.
  virtual void* cast(const tPrimitiveClassID* id) { return id == &kClassID ? this : nullptr; }
  virtual const void* cast(const tPrimitiveClassID* id) const { return id == &kClassID ? this : nullptr; }
  virtual ~tBaseAISubsystem() = default;
  // A subsystem counts as invalid until a derived class says otherwise.
  virtual bool isValid() const { return false; }
  virtual void commit(nQVMDBG100::tStatus2&) {}
  virtual void start(nQVMDBG100::tStatus2&) {}
  virtual void convert(nQVMDBG100::tStatus2&) {}
  virtual void passThrough(nQVMDBG100::tStatus2&) {}
  virtual void stop(nQVMDBG100::tStatus2&) {}
  virtual void uncommit(nQVMDBG100::tStatus2&) {}
};
}  // namespace nQVTNP100
