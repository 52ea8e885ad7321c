/*
 * Drives the supervisors of one process through four states: not reserved, reserved, committed and
 * running. A change list adds, modifies or removes primitives; the step calls then take them up in
 * order of addition and down in reverse, and each context's state records how far its supervisor
 * got. Going up, a failure ends the pass and earlier primitives are stepped back; going down,
 * errors are merged and the pass goes on. The factory picks this runtime or a connected remote one
 * by host name.
 */
#include "framework/mrl/tRuntime.h"

#include <atomic>
#include <cstring>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/kernelRecordObservers.h"
#include "framework/mrl/runtimeStatus.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/supervisors/frameworkSupervisors.h"

namespace nQVMRL110 {
namespace {
constexpr u32 kKernelEnvironmentKind = 2;

using nQVMDBG100::tStatus2;
using nQVMRL100::deleteThroughClass;
using nQVMRL100::iPrimitiveSupervisor;

// One counter for all runtimes of the process, so two sessions on different threads draw different
// IDs until the 32 bits wrap.
std::atomic<u32> gNextPrimitiveID{1};

// Refuses null as well, which is what lets the callers dereference change.environment afterwards.
bool validEnvironment(const nQVMRL100::tEnvironmentID* e) {
  return e && (e->getEnvironment() == 1 || e->getEnvironment() == 2);
}

// One lifecycle step of a supervisor.
void stepOf(iPrimitiveSupervisor& s, u32 to, bool up, tStatus2& status) {
  // `to` is the state being entered, so its meaning depends on the direction: kStateCommitted is a
  // commit on the way up but a stop on the way down.
  if (up) {
    if (to == kStateReserved) s.reserve(status);
    if (to == kStateCommitted) s.commit(status);
    if (to == kStateRunning) s.start(status);
  } else {
    if (to == kStateCommitted) s.stop(status);
    if (to == kStateReserved) s.uncommit(status);
    if (to == kStateNotReserved) s.unreserve(status);
  }
}

// The settings as the supervisor's side receives them: written out and read back into a new
// instance of their class, as they cross to where the supervisor runs. Settings of a class the
// broker does not know are handed over as they are.
class tDelivery {
 public:
  tDelivery(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) : settings_(settings) {
    const nQVORB100::tClass* c = settings ? settings->getClass() : nullptr;
    if (!c || status.isFatal()) return;
    nQVORB100::tBufferObjectWriter writer;
    settings->writeExternal(writer, status);
    i32 code = 0;
    nQVORB100::tObject* object = status.isNotFatal() ? c->newInstance(code) : nullptr;
    status.setCode(code);
    rebuilt_ = nQVORB100::castTo<nQVMRL100::iPrimitiveSettings>(object);
    // Reached with no object, whose error came from an earlier step, or with an object that is no
    // settings class. Either way settings() is null from here on.
    if (!rebuilt_) {
      deleteThroughClass(object);
      if (object) status.setCode(nQVORB100::kStatusWrongClass);
      settings_ = nullptr;
      return;
    }
    nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
    rebuilt_->readExternal(reader, status);
    settings_ = rebuilt_;
  }
  // The rebuilt copy dies with the delivery, right after attach or applySettings returns, so a
  // supervisor must not keep the pointer it was given.
  ~tDelivery() { deleteThroughClass(rebuilt_); }
  tDelivery(const tDelivery&) = delete;
  tDelivery& operator=(const tDelivery&) = delete;
  const nQVMRL100::iPrimitiveSettings* settings() const { return settings_; }

 private:
  // The caller's settings, rebuilt_ or null; not owned through this pointer.
  const nQVMRL100::iPrimitiveSettings* settings_;
  nQVMRL100::iPrimitiveSettings* rebuilt_ = nullptr;
};

// The state below `state` on the way down.
u32 below(u32 state) {
  return state == kStateRunning ? kStateCommitted : (state == kStateCommitted ? kStateReserved : kStateNotReserved);
}
}  // namespace

tRuntime::~tRuntime() {
  tStatus2 local;
  removeAll(local);
}

tPrimitiveContext* tRuntime::find(u32 primitiveID) const {
  for (tPrimitiveContext* p : primitives_)
    if (p->getPrimitiveID() == primitiveID) return p;
  return nullptr;
}

iPrimitiveSupervisor* tRuntime::getPrimitiveSupervisor(u32 primitiveID, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tPrimitiveContext* p = find(primitiveID);
  if (!p) {
    QV_RAISE(status, nQVMRL100::kStatusPrimitiveNotFound, nQVMRL100::kRuntimeComponent, nullptr);
    return nullptr;
  }
  return p->supervisor;
}

// Changes take effect one by one. A failure ends the loop, but the changes before it stay applied.
void tRuntime::apply(const nQVMRL100::iRuntimeSpecificationChangeList& changes, tStatus2& status) {
  using eChange = nQVMRL100::iRuntimeSpecificationChangeList::eChange;
  for (u32 i = 0; i < changes.getChangeCount() && status.isNotFatal(); ++i) {
    const auto change = changes.getChange(i);
    if (change.kind == eChange::add) addPrimitive(change, status);
    if (change.kind == eChange::modify) modifyPrimitive(change, status);
    if (change.kind == eChange::remove) removePrimitive(change.primitiveID, status);
  }
}

void tRuntime::addPrimitive(const nQVMRL100::iRuntimeSpecificationChangeList::tChange& change, tStatus2& status) {
  if (find(change.primitiveID)) {
    QV_RAISE(status, nQVMRL100::kStatusPrimitiveExists, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  if (!validEnvironment(change.environment)) {
    QV_RAISE(status, nQVMRL100::kStatusBadEnvironment, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  // Room is made before anything is created, so that the push_back after a successful attach
  // cannot fail and strand an attached supervisor.
  if (!primitives_.reserve(primitives_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  // The supervisor, by class name through the broker, or one the framework holds itself.
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(change.supervisorClassName, code);
  if (!c && (c = findFrameworkSupervisor(change.supervisorClassName))) code = 0;
  nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
  iPrimitiveSupervisor* supervisor = code >= 0 ? nQVORB100::castTo<iPrimitiveSupervisor>(object) : nullptr;
  // Three cases end here: a negative code from lookup or creation, an object that is no supervisor
  // (wrong class), and no object without an error (abstract class).
  if (!supervisor) {
    deleteThroughClass(object);
    status.setCode(code < 0 ? code : (object ? nQVORB100::kStatusWrongClass : nQVORB100::kStatusAbstractClass));
    return;
  }
  auto* p = new tPrimitiveContext(*this, change.primitiveID, *change.environment);
  if (!p) {
    deleteThroughClass(object);
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  p->supervisor = supervisor;
  const tDelivery delivered(change.settings, status);
  // attach receives the context's address, so on failure the supervisor is deleted before the
  // context. finish is not called on a supervisor whose attach failed.
  supervisor->attach(delivered.settings(), p, status);
  if (status.isFatal()) {
    deleteThroughClass(object);
    delete p;
    return;
  }
  primitives_.push_back(p);  // storage reserved above
  if (change.settings && change.environment->getEnvironment() == kKernelEnvironmentKind)
    notifyKernelRecord(*change.settings);
}

void tRuntime::modifyPrimitive(const nQVMRL100::iRuntimeSpecificationChangeList::tChange& change, tStatus2& status) {
  tPrimitiveContext* p = find(change.primitiveID);
  if (!p) {
    QV_RAISE(status, nQVMRL100::kStatusPrimitiveNotFound, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  if (!validEnvironment(change.environment)) {
    QV_RAISE(status, nQVMRL100::kStatusBadEnvironment, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  // Set before applySettings, so a supervisor that looks at its context sees the new values. They
  // stay even when applySettings then fails.
  p->setEnvironment(*change.environment);
  p->changeFlag = change.flag;
  const tDelivery delivered(change.settings, status);
  p->supervisor->applySettings(delivered.settings(), status);
  if (status.isNotFatal() && change.settings && change.environment->getEnvironment() == kKernelEnvironmentKind)
    notifyKernelRecord(*change.settings);
}

// Primitives in another state are passed over without an error: with one reserved and one running,
// commit moves just the first.
void tRuntime::stepUp(u32 from, u32 to, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < primitives_.size(); ++i) {
    tPrimitiveContext& p = *primitives_[i];
    if (p.state != from) continue;
    stepOf(*p.supervisor, to, true, status);
    if (status.isNotFatal()) {
      p.state = to;
      continue;
    }
    // The failed supervisor undid its own step; what it claimed is given back. Then the others.
    if (to == kStateCommitted) p.releaseDeviceResources();
    // Starts at i - 1, because the failing primitive needs no step back. If the third of three
    // fails to commit, i is 2 and the primitives at 1 and then 0 are uncommitted.
    for (std::size_t j = i; j-- > 0;) {
      tPrimitiveContext& done = *primitives_[j];
      if (done.state != to) continue;
      // A separate status, since `status` is already fatal and has to keep the first failure.
      tStatus2 discarded;
      stepOf(*done.supervisor, from, false, discarded);
      if (to == kStateCommitted) done.releaseDeviceResources();
      done.state = from;
    }
    return;
  }
}

// The state drops even when a step reports an error, so the loop ends and no step is repeated.
// From running to not reserved this is stop, uncommit, release of the device resources, unreserve.
void tRuntime::bringDown(tPrimitiveContext& p, u32 to, tStatus2& status) {
  while (p.state > to) {
    const u32 next = below(p.state);
    tStatus2 local;
    stepOf(*p.supervisor, next, false, local);
    status.merge(local);
    if (next == kStateReserved) p.releaseDeviceResources();
    p.state = next;
  }
}

// Relies on the states being numbered in ascending order. A primitive above `from` goes all the
// way down before the next one is touched: unreserve on two running primitives stops, uncommits
// and unreserves the second, then the first.
void tRuntime::stepDown(u32 from, u32 to, tStatus2& status) {
  for (std::size_t i = primitives_.size(); i-- > 0;)
    if (primitives_[i]->state >= from) bringDown(*primitives_[i], to, status);
}

void tRuntime::reserve(tStatus2& status) { stepUp(kStateNotReserved, kStateReserved, status); }
void tRuntime::commit(tStatus2& status) { stepUp(kStateReserved, kStateCommitted, status); }
void tRuntime::start(tStatus2& status) { stepUp(kStateCommitted, kStateRunning, status); }

// Does nothing on a fatal status, as do uncommit and unreserve; removeAll is the call that steps
// down regardless.
void tRuntime::stop(tStatus2& status) {
  if (status.isNotFatal()) stepDown(kStateRunning, kStateCommitted, status);
}
void tRuntime::uncommit(tStatus2& status) {
  if (status.isNotFatal()) stepDown(kStateCommitted, kStateReserved, status);
}
void tRuntime::unreserve(tStatus2& status) {
  if (status.isNotFatal()) stepDown(kStateReserved, kStateNotReserved, status);
}

void tRuntime::control(const tPrimitiveControl& target, nQVMRL100::tFixedSizeControlParameterBlock* input,
                       nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  tPrimitiveContext* p = find(target.primitiveID);
  if (!p) {
    QV_RAISE(status, nQVMRL100::kStatusPrimitiveNotFound, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  p->supervisor->control(target.code, input, output, status);
}

// The least advanced primitive decides: one committed and one running answer committed. An empty
// runtime has a value of its own, by which the server recognises a session that holds nothing.
u32 tRuntime::getState(tStatus2& status) {
  if (status.isFatal()) return 0;
  if (primitives_.empty()) return kStateNoPrimitives;
  u32 least = kStateRunning;
  for (const tPrimitiveContext* p : primitives_)
    if (p->state < least) least = p->state;
  return least;
}

void tRuntime::synchronize(tStatus2&) {}

// Skips 0 and kNoPrimitiveID when the counter reaches them, as after a wrap. The ID is not entered
// anywhere; it counts as taken once a primitive is added with it.
u32 tRuntime::newPrimitiveID(tStatus2& status) {
  if (status.isFatal()) return nQVMRL100::kNoPrimitiveID;
  u32 id;
  do {
    id = gNextPrimitiveID.fetch_add(1);
  } while (id == nQVMRL100::kNoPrimitiveID || id == 0);
  return id;
}

bool tRuntime::isCommitted() const {
  for (const tPrimitiveContext* p : primitives_)
    if (p->state >= kStateCommitted) return true;
  return false;
}

// An ID that is not found leaves the status as it was.
void tRuntime::removePrimitive(u32 primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < primitives_.size(); ++i) {
    tPrimitiveContext* p = primitives_[i];
    if (p->getPrimitiveID() != primitiveID) continue;
    // Committed supervisors may hold on to any other of the runtime (a running acquisition to its
    // timing and transfer parts): none goes while one is committed.
    if (isCommitted()) {
      QV_RAISE(status, nQVMRL100::kStatusPrimitiveInUse, nQVMRL100::kRuntimeComponent, nullptr);
      return;
    }
    // Nothing is committed at this point, so this is one unreserve at most.
    bringDown(*p, kStateNotReserved, status);
    discard(i, status);
    return;
  }
}

// Expects a primitive that is already down. The supervisor goes before the context it was attached
// to.
void tRuntime::discard(std::size_t index, tStatus2& status) {
  tPrimitiveContext* p = primitives_[index];
  tStatus2 local;
  p->supervisor->finish(local);
  status.merge(local);
  deleteThroughClass(p->supervisor);
  primitives_.erase(index);
  delete p;
}

// Does not look at the incoming status, so a runtime is emptied even after a fatal error.
void tRuntime::removeAll(tStatus2& status) {
  // Step by step as stop, uncommit and unreserve would, so that no supervisor is finished while
  // another still runs with it.
  stepDown(kStateRunning, kStateCommitted, status);
  stepDown(kStateCommitted, kStateReserved, status);
  stepDown(kStateReserved, kStateNotReserved, status);
  while (!primitives_.empty()) discard(primitives_.size() - 1, status);
}

iRuntime* tRuntimeFactory::createRuntime(const char* hostName, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (!isLocalHostName(hostName)) {
    auto* remote = new tRemoteRuntime(hostName);
    if (!remote || remote->failed()) {
      delete remote;
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return nullptr;
    }
    remote->connect(status);
    if (status.isFatal()) {
      delete remote;
      return nullptr;
    }
    return remote;
  }
  auto* runtime = new tRuntime(hostName);
  if (!runtime || runtime->failed()) {
    delete runtime;
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return runtime;
}

// Takes the primitives down before the delete, while errors can still reach the caller. The remote
// class needs this call, as its destructor sends no request of its own. A null runtime passes
// through: both casts give null and the delete does nothing.
void tRuntimeFactory::destroyRuntime(iRuntime*& runtime, tStatus2& status) {
  tStatus2 local;
  if (auto* own = dynamic_cast<tRuntime*>(runtime)) own->removeAll(local);
  if (auto* remote = dynamic_cast<tRemoteRuntime*>(runtime)) remote->removeAll(local);
  status.merge(local);
  delete runtime;
  runtime = nullptr;
}
}  // namespace nQVMRL110
