/*
 * Runs the lifecycle of an on-demand read tap and turns its reads into time-stamped scans. Nearly
 * all lifecycle calls go through notified, which tells the tracker of the event before and after
 * the work. Attach must come first, because it links the shim to its owner and fills the reserver
 * list that commit and uncommit use. A read bypasses the tracker, goes straight to the tap and
 * carries the start time forward in nextStart_. The overloads at the top hide the differences
 * between the two tap kinds, so the template body is the same for both.
 */
#include "qvtnru/runtime/tBaseAIImmediateTapSupervisor.h"

#include "framework/pal/tPALSysInfo.h"
#include "qvtnru/runtime/tBaseAIImmediateDMATap.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/timeArithmetic.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;
using nQVPAL100::tSSTimeAbsolute;
using nQVTNP100::tBaseAIImmediateDMATap;
using nQVTNP100::tBaseAIImmediateTap;

namespace {
constexpr const char* kSource = "source/qvmfxr/ai/tBaseAIImmediateTapSupervisor";
constexpr i32 kLineNoTap = 219;
constexpr i32 kLineActionNotOffered = 242;
constexpr i32 kLineReadNotOffered = 318;

// What differs between the two tap kinds.
u32 readTap(tBaseAIImmediateTap* tap, void* buffer, u32 bufferSize, u32 scans, u32 timeout, tStatus2& status) {
  // The tap's signature demands this byte count, but it is dropped here because the supervisor
  // counts in scans.
  u32 lastBytes = 0;
  return tap->read(buffer, bufferSize, scans, status, &lastBytes, timeout);
}
u32 readTap(tBaseAIImmediateDMATap* tap, void* buffer, u32 bufferSize, u32 scans, u32 timeout, tStatus2& status) {
  u32 bytes = 0;
  return tap->readScans(buffer, bufferSize, scans, status, &bytes, timeout);
}
void clearOrigin(tBaseAIImmediateTap* tap) { tap->clearTimestampOriginPending(); }
void clearOrigin(tBaseAIImmediateDMATap* tap) { tap->setTimestampOriginPending(false); }
void cancelRead(tBaseAIImmediateTap* tap) { tap->cancel(); }
void cancelRead(tBaseAIImmediateDMATap*) {}
void reserveTap(tBaseAIImmediateTap* tap, tStatus2& status) { tap->reserve(status); }
void unreserveTap(tBaseAIImmediateTap* tap, tStatus2& status) { tap->unreserve(status); }
void reserveTap(tBaseAIImmediateDMATap* tap, tStatus2& status) {
  // The ring tap is merely given a state number, 2 here and 1 on the way back, and a fatal status
  // leaves that number as it was.
  if (status.isNotFatal()) tap->setState(2);
}
void unreserveTap(tBaseAIImmediateDMATap* tap, tStatus2& status) {
  if (status.isNotFatal()) tap->setState(1);
}
}  // namespace

template <class T>
void tBaseAIImmediateTapSupervisor<T>::tPrimitiveReserver::reserve(tStatus2& status) {
  // tap_ is the address of the supervisor's own pointer, read at call time, so a tap put in place
  // after construction is still found. A null tap is skipped without an error.
  if (*tap_) reserveTap(*tap_, status);
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::tPrimitiveReserver::unreserve(tStatus2& status) {
  if (*tap_) unreserveTap(*tap_, status);
}

template <class T>
tBaseAIImmediateTapSupervisor<T>::tBaseAIImmediateTapSupervisor() = default;

template <class T>
tBaseAIImmediateTapSupervisor<T>::~tBaseAIImmediateTapSupervisor() = default;

// The work runs even when the status is already fatal, so each callable has to check it or hand it
// on to something that does. The closing onEvent receives the status as the work left it, which
// lets the tracker see a failure.
template <class T>
template <class F>
void tBaseAIImmediateTapSupervisor<T>::notified(u32 event, tStatus2& status, F work) {
  tracker_.onBeforeEvent(event, status);
  work();
  tracker_.onEvent(event, status);
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::attach(const nQVMRL100::iPrimitiveSettings* settings,
                                              nQVORB100::tObject* context, tStatus2& status) {
  notified(nQVMRTB100::kEventAttach, status, [&] {
    if (status.isFatal()) return;
    tracker_.setFlag0(true, status);
    tracker_.setFlag1(false, status);
    tracker_.setFlag2(false, status);
    tracker_.setFlag3(false, status);
    tracker_.setFlag4(false, status);
    tracker_.setFlag5(true, status);
    context_ = context;
    shim_.owner = this;
    reservers_.verifyStorage(status);
    // Attached again (after a failed attach), the supervisor keeps its one pair of reservers.
    if (reservers_.getChildCount() == 0) {
      // The shim goes in ahead of the tap's reserver, since the acquire hook has to run before the
      // tap can be reserved. Its owner was set above because the shim calls through that pointer
      // unchecked.
      reservers_.add(&shim_, status);
      reservers_.add(&primitiveReserver_, status);
    }
    applySettings(settings, status);
  });
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::applySettings(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tAIImmediateTapSettings* record = nQVORB100::castTo<tAIImmediateTapSettings>(settings);
  if (!record) {
    status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  // The record is copied only after the class check, so settings of the wrong class leave the
  // previous ones in force.
  settings_ = *record;
  identifier_ = record->identifier;
  interval_ = {record->sampleInterval.low, record->sampleInterval.high};
  // Kept apart because read can zero interval_, while this copy still holds the value from the
  // settings.
  configuredInterval_ = interval_;
}

// Only the tracker is told here; the hardware and the tap are not taken until commit.
template <class T>
void tBaseAIImmediateTapSupervisor<T>::reserve(tStatus2& status) {
  notified(nQVMRTB100::kEventReserve, status, [] {});
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::commit(tStatus2& status) {
  notified(nQVMRTB100::kEventCommit, status, [&] { reservers_.reserve(status); });
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::start(tStatus2& status) {
  notified(nQVMRTB100::kEventStart, status, [] {});
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::stop(tStatus2& status) {
  notified(nQVMRTB100::kEventStop, status, [] {});
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::uncommit(tStatus2& status) {
  notified(nQVMRTB100::kEventUncommit, status, [&] {
    // A fresh status lets the release go ahead when the caller arrives with a fatal one;
    // unreserveTap for the ring tap, for instance, does nothing on a fatal status.
    tStatus2 own;
    reservers_.unreserve(own);
    status.merge(own);
  });
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::unreserve(tStatus2& status) {
  notified(nQVMRTB100::kEventUnreserve, status, [] {});
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                               nQVMRL100::tFixedSizeControlParameterBlock*, tStatus2& status) {
  notified(action, status, [&] {
    if (!tap_) {
      raiseAtLine(status, kStatusNoTap, kSource, kLineNoTap);
    } else if (action == kActionStartHardware) {
      startHardware(status);
    } else if (action == kActionStopHardware) {
      stopHardware(status);
    } else {
      raiseAtLine(status, kStatusActionNotOffered, kSource, kLineActionNotOffered);
    }
  });
}

// Goes around notified, so no event is recorded while another thread may be inside read. Below the
// running state there is no read to end and the call does nothing.
template <class T>
void tBaseAIImmediateTapSupervisor<T>::abort(tStatus2&) {
  if (tracker_.getState() >= nQVMRTB100::kStateRunning && tap_) cancelRead(tap_);
}

template <class T>
void tBaseAIImmediateTapSupervisor<T>::finish(tStatus2& status) {
  notified(nQVMRTB100::kEventFinish, status, [&] {
    // State and flags are sampled once, so the steps below are chosen from where finish began,
    // even if a step moves the tracker. From level 70 up to three steps run in descending order,
    // from level 60 up to two.
    const u32 state = tracker_.getState();
    const u32 flags = tracker_.getFlags();
    auto walkDown = [&](u32 action) {
      // Each step has its own status, so a failed one does not keep the next from being tried.
      tStatus2 own;
      control(action, nullptr, nullptr, own);
      status.merge(own);
    };
    if (state == nQVMRTB100::kStateLevel70 && (flags & 8u)) walkDown(nQVMRTB100::kActionLeaveLevel70);
    if ((state == nQVMRTB100::kStateLevel70 || state == nQVMRTB100::kStateLevel60) && (flags & 16u))
      walkDown(nQVMRTB100::kEventLeaveLevel60);
    if (state >= nQVMRTB100::kStateLevel50 && state <= nQVMRTB100::kStateLevel70 && (flags & 32u))
      walkDown(nQVMRTB100::kActionLeaveLevel50);
  });
}

// The supervisor is its own stream, so the pointer is good only as long as the supervisor lives.
template <class T>
nQVMSRL100::iInputStream* tBaseAIImmediateTapSupervisor<T>::getStream(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return this;
}

template <class T>
u32 tBaseAIImmediateTapSupervisor<T>::read(u32 scanCount, u32 timeout, void* buffer, u32 bufferSize,
                                           nQVMSRL100::iTimestampSink* sink, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!tap_) {
    QVTNR_RAISE(status, kStatusNoTap);
    return 0;
  }
  if (!sink) {
    const u32 delivered = readTap(tap_, buffer, bufferSize, scanCount, timeout, status);
    if (tap_->isTimestampOriginPending() && delivered && status.isNotFatal()) clearOrigin(tap_);
    return delivered;
  }
  // Sampled before the read because it decides both whether the clock is taken now and whether the
  // mark is cleared afterwards. If nothing is delivered the mark stays, and the next read takes a
  // new origin.
  const bool pending = tap_->isTimestampOriginPending();
  if (pending || settings_.convertBeforeRead) {
    i32 code = 0;
    // Taken before the tap is read, so time spent waiting for data does not shift the start. A
    // fatal clock error skips the tap read below.
    nextStart_ = nQVPAL100::tPALSysInfo::getTime(&code);
    status.setCode(code);
  }
  u32 delivered = 0;
  if (status.isNotFatal()) delivered = readTap(tap_, buffer, bufferSize, scanCount, timeout, status);
  if (pending && delivered && status.isNotFatal()) clearOrigin(tap_);
  // With a convert before each read the scans have no fixed spacing, so the sink gets a zero
  // interval.
  if (settings_.convertBeforeRead) interval_ = tSSTimeAbsolute{};
  if (delivered) {
    // Scans delivered before a failure are still stamped, as the sink is called on fresh statuses
    // rather than the read's.
    tStatus2 own;
    sink->setStartTime(nextStart_, own);
    status.merge(own);
    tStatus2 own2;
    sink->setSampleInterval(interval_, own2);
    status.merge(own2);
  }
  // Moves the start past the scans just delivered: 5 scans at 1 ms put the next read's start 5 ms
  // later. A zero interval or no scans leaves it unchanged.
  tInt128 advance{0, delivered};
  multiplyFixed64x64(advance, interval_);
  nextStart_ = nextStart_ + advance;
  return delivered;
}

template <class T>
u32 tBaseAIImmediateTapSupervisor<T>::readScaled(u32, u32, f64*, u32, nQVMSRL100::iTimestampSink*, tStatus2& status) {
  raiseAtLine(status, kStatusReadNotOffered, kSource, kLineReadNotOffered);
  return 0;
}

// The bodies live in this file and the header declares these instantiations extern. Another tap
// kind needs its own line here, a registered name and its own set of the overloads above.
template class tBaseAIImmediateTapSupervisor<tBaseAIImmediateTap>;
template class tBaseAIImmediateTapSupervisor<tBaseAIImmediateDMATap>;
}  // namespace nQVTNR100
