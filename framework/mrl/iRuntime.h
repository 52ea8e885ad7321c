#pragma once
// A runtime of one host: the primitives added to it by change lists, each served by a supervisor,
// and their common lifecycle. Reserve, commit and start act on the primitives not yet at that step,
// in the order they were added; a step that fails undoes itself for the primitives it reached.
// Uncommit, unreserve and stop act in reverse order and go on past failures, the first error kept.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/mrl/runtimeStatus.h"

namespace nQVMRL110 {
// The states of the runtime's least advanced primitive, or none.
constexpr u32 kStateNotReserved = 1;
constexpr u32 kStateReserved = 2;
constexpr u32 kStateCommitted = 4;
constexpr u32 kStateRunning = 5;
constexpr u32 kStateNoPrimitives = 0xFFFFFFFF;

class QV_FRAMEWORK_API iRuntime : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL110::iRuntime)
  ~iRuntime() override = default;

  // The primitive's supervisor, which callers cast to the stream supervisor they need; null and
  // -88701 when the runtime has no such primitive.
  virtual nQVMRL100::iPrimitiveSupervisor* getPrimitiveSupervisor(u32 primitiveID, nQVMDBG100::tStatus2& status) = 0;
  // Adds, modifies and removes primitives as the list says, stopping at the first failure. A
  // supervisor receives settings of a registered class as they cross to it: written with
  // writeExternal and rebuilt with readExternal in a new instance of their class.
  virtual void apply(const nQVMRL100::iRuntimeSpecificationChangeList& changes, nQVMDBG100::tStatus2& status) = 0;
  virtual void reserve(nQVMDBG100::tStatus2& status) = 0;
  // A supervisor whose device resource another runtime holds makes it answer -88708.
  virtual void commit(nQVMDBG100::tStatus2& status) = 0;
  virtual void uncommit(nQVMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void start(nQVMDBG100::tStatus2& status) = 0;
  virtual void stop(nQVMDBG100::tStatus2& status) = 0;
  virtual void control(const tPrimitiveControl& target, nQVMRL100::tFixedSizeControlParameterBlock* input,
                       nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) = 0;
  // One of the states above; 0 under an incoming error.
  virtual u32 getState(nQVMDBG100::tStatus2& status) = 0;
  // Returns once every control sent so far has completed (controls complete as they are sent here).
  virtual void synchronize(nQVMDBG100::tStatus2& status) = 0;
  // A primitive ID never handed out before in the process (never 0xFFFFFFFF).
  virtual u32 newPrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  // Takes the primitive down from its state, finishes and deletes its supervisor; an ID the
  // runtime does not hold is ignored. While any primitive of the runtime is committed or running,
  // its supervisors may be using one another: the removal is refused with -88704 and nothing
  // changes (uncommit first).
  virtual void removePrimitive(u32 primitiveID, nQVMDBG100::tStatus2& status) = 0;
  virtual const char* getHostName() const = 0;
};

class QV_FRAMEWORK_API tRuntimeFactory {
 public:
  // A runtime for the host: null, empty, "localhost" and "127.0.0.1" are this machine; any other
  // host is reached through its runtime server (tRemoteRuntime, tRuntimeServer): -50256 when no
  // socket directory is configured for it, -88705 when no server answers there.
  static iRuntime* createRuntime(const char* hostName, nQVMDBG100::tStatus2& status);
  // Takes every primitive down, then finishes them, destroys the runtime and sets the pointer to
  // null.
  static void destroyRuntime(iRuntime*& runtime, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRL110
