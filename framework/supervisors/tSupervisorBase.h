#pragma once
// What the framework's own supervisors share: the primitive's context kept at attach (which then
// applies the settings), lifecycle steps that do nothing unless a supervisor has work for them,
// the supervisors of the other primitives of the same runtime, the settings record taken as its
// class, the state a request needs, and the wire form of a settings record of another module, which
// a supervisor reads value by value.

#include "framework/dbg/raiseAt.h"
#include "framework/mrl/tPrimitiveContext.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/pal/tVector.h"

namespace nQVMRL110 {
inline constexpr i32 kStatusSupervisorMissing = -50004;  // no settings, no context, no such partner
inline constexpr i32 kStatusSupervisorState = -50150;    // the primitive is not in the state the request needs
inline constexpr i32 kStatusSupervisorValue = -50003;    // a value outside what the primitive takes

class QV_FRAMEWORK_API tSupervisorBase : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
              nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2&) override {}
  void commit(nQVMDBG100::tStatus2&) override {}
  void start(nQVMDBG100::tStatus2&) override {}
  void stop(nQVMDBG100::tStatus2&) override {}
  void uncommit(nQVMDBG100::tStatus2&) override {}
  void unreserve(nQVMDBG100::tStatus2&) override {}
  void abort(nQVMDBG100::tStatus2&) override {}
  void finish(nQVMDBG100::tStatus2&) override {}

  tPrimitiveContext* getContext() const { return context_; }

 protected:
  // The supervisor of primitive `id` of this runtime as T; null and -50004 when there is none or it
  // is not one.
  template <class T>
  T* partner(u32 id, nQVMDBG100::tStatus2& status,
             nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const {
    nQVORB100::tCachedCast<T> cast;
    return partner(id, cast, status, where);
  }
  // The same for a caller that keeps the cast of the last supervisor found.
  template <class T>
  T* partner(u32 id, nQVORB100::tCachedCast<T>& cast, nQVMDBG100::tStatus2& status,
             nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const {
    if (status.isFatal()) return nullptr;
    nQVMRL100::iPrimitiveSupervisor* s = context_ ? context_->getRuntime().getPrimitiveSupervisor(id, status) : nullptr;
    T* t = cast.of(s);
    if (!t && status.isNotFatal()) raise(status, kStatusSupervisorMissing, where);
    return t;
  }
  // The settings record as S; null and -89000 when it is not one, null when `status` is already fatal.
  template <class S>
  const S* settingsAs(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status,
                      nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const {
    if (status.isFatal()) return nullptr;
    const S* s = nQVORB100::castTo<const S>(settings);
    if (!s) raise(status, nQVORB100::kStatusWrongClass, where);
    return s;
  }
  // Whether the primitive is `ready` for a request: false, and -50150 when it is not; false when
  // `status` is already fatal.
  bool inState(bool ready, nQVMDBG100::tStatus2& status,
               nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const;
  // The start control: sets `running` when the primitive is `ready`, -50150 otherwise.
  void startWhen(bool ready, bool& running, nQVMDBG100::tStatus2& status,
                 nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const {
    if (inState(ready, status, where)) running = true;
  }
  // Raises `code` at the caller's file and line (the helpers above pass on their caller's).
  void raise(nQVMDBG100::tStatus2& status, i32 code,
             nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) const;
  // A record's u32 list: its count, then the values; -50003 for a count beyond the wire, -50352
  // when the list cannot grow.
  nQVPAL100::tVector<u32> readList(nQVORB100::tBufferObjectReader& r, nQVMDBG100::tStatus2& status) const;
  // The component the supervisor's errors carry.
  virtual const char* component() const = 0;

 private:
  tPrimitiveContext* context_ = nullptr;
};

// The serialised form of a settings record; -50004 when there is none.
class QV_FRAMEWORK_API tSettingsWire {
 public:
  tSettingsWire(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status);
  nQVORB100::tBufferObjectReader reader() const { return {writer_.data(), writer_.size()}; }

 private:
  nQVORB100::tBufferObjectWriter writer_;
};
}  // namespace nQVMRL110
