/*
 * Serves calibration requests on the device's host. attach copies the settings and makes a driver
 * proxy for the device; commit creates the manager named in the settings and attaches it to that
 * proxy; uncommit deletes it again. In between, control finds the handler for a code in a table,
 * and the handler reads the input block, calls the manager and writes the output block. Handlers
 * use manager_ without testing it, relying on control to have done so.
 */
#include "qvtnru/calibration/tRemotingCalibrationManagerSupervisor.h"

#include <cstring>

#include "qvtnru/calibration/remotingControlCodes.h"
#include "qvtnru/calibration/tParameterBlockValidateHelper.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/tRemotingCalibrationManagerSupervisor";
using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using tCheck = tParameterBlockValidateHelper;

constexpr i32 kStatusMissing = -50004;
constexpr i32 kStatusNotOffered = -50256;

// The calibration managers a peer may ask for; any other registered class stays uncreated.
constexpr const char* kOfferedManagers[] = {"nQVTNR100::tTarnSeriesCalibrationManager",
                                            "nQVTNR100::tSimulatedCalibrationManager"};

bool isOfferedManager(const nQVPAL100::tString& name) {
  for (const char* offered : kOfferedManagers)
    if (name == offered) return true;
  return false;
}

// A lifecycle step between the tracker's two notifications; the first is skipped under an error.
template <class F>
void tracked(nQVMRTB100::tSupStateTracker& tracker, u32 event, tStatus2& status, F&& work) {
  // The work is called even when this notification raises an error, and onEvent then sees the
  // status the work left.
  if (status.isNotFatal()) tracker.onBeforeEvent(event, status);
  work();
  tracker.onEvent(event, status);
}
}  // namespace

// Indexed by the code less kRemotingFirstCode, so the order of the entries is part of the
// protocol: 505 - 502 = 3 picks readTextRecord. Codes without a handler hold a notServed entry,
// which keeps the later ones in their places.
const tRemotingCalibrationManagerSupervisor::tCode tRemotingCalibrationManagerSupervisor::kCodes[] = {
    &tRemotingCalibrationManagerSupervisor::getCalibrationTime,            // 502
    &tRemotingCalibrationManagerSupervisor::getCalibrationTemperature,     // 503
    &tRemotingCalibrationManagerSupervisor::notServed,                     // 504
    &tRemotingCalibrationManagerSupervisor::readTextRecord,                // 505
    &tRemotingCalibrationManagerSupervisor::getMaximumTextLength,          // 506
    &tRemotingCalibrationManagerSupervisor::isSelfCalibrationSupported,    // 507
    &tRemotingCalibrationManagerSupervisor::selfCalibrate,                 // 508
    &tRemotingCalibrationManagerSupervisor::getCalibrationDescriptorWord,  // 509
    &tRemotingCalibrationManagerSupervisor::restoreExternalCalibration,    // 510
    &tRemotingCalibrationManagerSupervisor::notServed,                     // 511
    &tRemotingCalibrationManagerSupervisor::notServed,                     // 512
    &tRemotingCalibrationManagerSupervisor::writeTextRecord,               // 513
};

tRemotingCalibrationManagerSupervisor::~tRemotingCalibrationManagerSupervisor() {
  delete driverProxy_;
  tStatus2 discarded;
  deleteManager(discarded);
  // The context is only borrowed from the caller of attach: it is dropped here, not deleted.
  attachContext_ = nullptr;
}

// Deletion runs on a fresh status because commit calls this with an error already set. The cleared
// pointer makes a second call do nothing and makes control answer -50004.
void tRemotingCalibrationManagerSupervisor::deleteManager(tStatus2& status) {
  if (!manager_) return;
  tStatus2 local;
  deleteObjectByClass(manager_, local);
  status.merge(local);
  manager_ = nullptr;
}

void tRemotingCalibrationManagerSupervisor::attach(const nQVMRL100::iPrimitiveSettings* settings,
                                                   nQVORB100::tObject* context, tStatus2& status) {
  if (status.isFatal()) return;
  tracked(tracker_, nQVMRTB100::kEventAttach, status, [&] {
    attachContext_ = context;
    applySettings(settings, status);
  });
}

void tRemotingCalibrationManagerSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                          tStatus2& status) {
  if (status.isFatal()) return;
  const auto* given = nQVORB100::castTo<tRemotingCalibrationManagerSettings>(settings);
  // Settings of another class are refused before any member changes.
  if (!given) {
    raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
    return;
  }
  settings_.productId = given->productId;
  settings_.device = given->device;
  settings_.managerClass = given->managerClass;
  if (settings_.managerClass.failed()) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  settings_.setRuntimePrimitiveID(given->getRuntimePrimitiveID(status), status);
  // A repeated attach replaces the proxy of the earlier one.
  delete driverProxy_;
  driverProxy_ = new nQVMRL120::tDriverProxy(settings_.device, "", status);
}

// Reserving, starting, stopping and unreserving only notify the tracker; the manager lives from
// commit to uncommit.
void tRemotingCalibrationManagerSupervisor::reserve(tStatus2& status) {
  tracked(tracker_, nQVMRTB100::kEventReserve, status, [] {});
}

void tRemotingCalibrationManagerSupervisor::commit(tStatus2& status) {
  if (status.isFatal()) return;
  tracked(tracker_, nQVMRTB100::kEventCommit, status, [&] {
    const nQVPAL100::tString name = settings_.managerClass;
    // The copy of the name may itself fail to allocate, and a failed string must not be compared
    // with the offered names.
    if (name.failed()) {
      raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
      return;
    }
    // Tested before the class is looked up, so a refused name creates no object.
    if (!isOfferedManager(name)) {
      raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
      return;
    }
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(name.c_str(), code);
    // code receives the result of the lookup and, if a class was found, of the creation; either
    // failure leaves manager_ null and is reported through the status.
    manager_ = c ? newInstanceAs<nQVCAL110::iCalibrationManager>(*c, code) : nullptr;
    status.setCode(code);
    if (!manager_) return;
    if (driverProxy_)
      manager_->attach(*driverProxy_, status);
    else
      raiseAtLine(status, kStatusMissing, kSource, 0);
    // A manager that could not be attached is deleted at once, so control needs to test nothing
    // but the pointer.
    if (status.isFatal()) deleteManager(status);
  });
}

void tRemotingCalibrationManagerSupervisor::start(tStatus2& status) {
  tracked(tracker_, nQVMRTB100::kEventStart, status, [] {});
}

void tRemotingCalibrationManagerSupervisor::stop(tStatus2& status) {
  tracked(tracker_, nQVMRTB100::kEventStop, status, [] {});
}

void tRemotingCalibrationManagerSupervisor::uncommit(tStatus2& status) {
  // tracked calls the work under an error too, so the manager is deleted even when the status
  // arrives with one.
  tracked(tracker_, nQVMRTB100::kEventUncommit, status, [&] { deleteManager(status); });
}

void tRemotingCalibrationManagerSupervisor::unreserve(tStatus2& status) {
  tracked(tracker_, nQVMRTB100::kEventUnreserve, status, [] {});
}

void tRemotingCalibrationManagerSupervisor::abort(tStatus2&) {}
void tRemotingCalibrationManagerSupervisor::finish(tStatus2&) {}

void tRemotingCalibrationManagerSupervisor::control(u32 code, tBlock* input, tBlock* output, tStatus2& status) {
  // Ties the table to the range of codes: 502 to 513 needs 513 - 502 + 1 = 12 entries, and a
  // mismatch stops the build.
  static_assert(sizeof kCodes / sizeof kCodes[0] == kRemotingLastCode - kRemotingFirstCode + 1);
  if (status.isFatal()) return;
  tracked(tracker_, code, status, [&] {
    // The manager is tested before the code, so an unknown code sent before commit gives -50004,
    // not -50256.
    if (!manager_)
      raiseAtLine(status, kStatusMissing, kSource, 0);
    else if (code >= kRemotingFirstCode && code <= kRemotingLastCode)
      serve(kCodes[code - kRemotingFirstCode], input, output, status);
    else
      raiseAtLine(status, kStatusNotOffered, kSource, 0);
  });
}

void tRemotingCalibrationManagerSupervisor::serve(tCode code, tBlock* input, tBlock* output, tStatus2& status) {
  (this->*code)(input, output, status);
}

// Gives the unserved codes inside the range the same answer that control gives to codes outside
// it.
void tRemotingCalibrationManagerSupervisor::notServed(tBlock*, tBlock*, tStatus2& status) {
  raiseAtLine(status, kStatusNotOffered, kSource, 0);
}

bool tRemotingCalibrationManagerSupervisor::readExternalFlag(tBlock* input, tBlock* output, u32& external,
                                                             tStatus2& status) {
  // Both blocks are required before anything is read, so a request with no room for its answer
  // does not reach the manager.
  if (!tCheck::requireBlock(input, status) || !tCheck::requireBlock(output, status)) return false;
  tStatus2 block;
  tDelegatingControlParameterBlock reader(*input);
  external = reader.readU32(block);
  return tCheck::examine(block, status);
}

void tRemotingCalibrationManagerSupervisor::getCalibrationTime(tBlock* input, tBlock* output, tStatus2& status) {
  u32 external = 0;
  if (!readExternalFlag(input, output, external, status)) return;
  const nQVPAL100::tSSTimeAbsolute time = manager_->getCalibrationTime(external, status);
  // The writes use a fresh status, so they are judged apart from an error the manager raised; that
  // error stays in the caller's status, and the peer then ignores the block.
  tStatus2 block;
  tDelegatingControlParameterBlock writer(*output);
  // Four words of four bytes fill the 16-byte block the peer provides; a smaller block ends as
  // -50150 through examine.
  for (const u32 word : splitTime(time)) writer.writeU32(word, block);
  tCheck::examine(block, status);
}

void tRemotingCalibrationManagerSupervisor::getCalibrationTemperature(tBlock* input, tBlock* output,
                                                                      tStatus2& status) {
  u32 external = 0;
  if (!readExternalFlag(input, output, external, status)) return;
  const f64 temperature = manager_->getCalibrationTemperature(external, status);
  tStatus2 block;
  tDelegatingControlParameterBlock(*output).writeF64(temperature, block);
  tCheck::examine(block, status);
}

void tRemotingCalibrationManagerSupervisor::readTextRecord(tBlock*, tBlock* output, tStatus2& status) {
  if (!tCheck::requireBlock(output, status)) return;
  const nQVPAL100::tWString text = manager_->readTextRecord(status);
  tStatus2 block;
  // Such a size would be cut by the cast, 0x100000001 becoming 1, so it is reported as an overrun
  // without writing anything.
  if (text.size() > 0xFFFFFFFFu)
    block.setCode(nQVMRL100::kStatusBlockOverrun);
  else
    tDelegatingControlParameterBlock(*output).writeWideString(text.data(), static_cast<u32>(text.size()), block);
  tCheck::examine(block, status);
}

// Shared by the queries that answer with one U32. The call through the member pointer is still
// virtual, so it reaches the override of the manager that commit created.
void tRemotingCalibrationManagerSupervisor::answerU32(u32 (nQVCAL100::iCalibrationManager::*operation)(tStatus2&),
                                                      tBlock* output, tStatus2& status) {
  if (!tCheck::requireBlock(output, status)) return;
  const u32 answer = (manager_->*operation)(status);
  tStatus2 block;
  tDelegatingControlParameterBlock(*output).writeU32(answer, block);
  tCheck::examine(block, status);
}

void tRemotingCalibrationManagerSupervisor::getMaximumTextLength(tBlock*, tBlock* output, tStatus2& status) {
  answerU32(&nQVCAL100::iCalibrationManager::getMaximumTextLength, output, status);
}

void tRemotingCalibrationManagerSupervisor::isSelfCalibrationSupported(tBlock*, tBlock* output, tStatus2& status) {
  answerU32(&nQVCAL100::iCalibrationManager::isSelfCalibrationSupported, output, status);
}

void tRemotingCalibrationManagerSupervisor::getCalibrationDescriptorWord(tBlock*, tBlock* output,
                                                                         tStatus2& status) {
  answerU32(&nQVCAL100::iCalibrationManager::getCalibrationDescriptorWord, output, status);
}

// No block is needed, as the outcome travels in the status; the peer's manager turns -200157 into
// -200545.
void tRemotingCalibrationManagerSupervisor::selfCalibrate(tBlock*, tBlock*, tStatus2& status) {
  manager_->selfCalibrate(status);
}

// Served for code 510, although tRemotingCalibrationManager refuses this operation itself and does
// not send the code.
void tRemotingCalibrationManagerSupervisor::restoreExternalCalibration(tBlock*, tBlock*, tStatus2& status) {
  manager_->restoreExternalCalibration(status);
}

void tRemotingCalibrationManagerSupervisor::writeTextRecord(tBlock* input, tBlock*, tStatus2& status) {
  if (!tCheck::requireBlock(input, status)) return;
  nQVPAL100::tWString text;
  tStatus2 block;
  tDelegatingControlParameterBlock(*input).readWideString(text, block);
  // The whole text must have been read without error or overrun before the manager sees it, so a
  // block that is cut short leaves the stored record unchanged.
  if (!tCheck::examine(block, status)) return;
  manager_->writeTextRecord(text, status);
}
}  // namespace nQVTNR100
