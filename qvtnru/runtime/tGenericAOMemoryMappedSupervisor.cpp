/*
 * Takes single-point output codes from the framework and stores them in a DAC register through a
 * writer of type W. attach keeps the stream and copies the settings, commit turns the settings'
 * device into a device number and builds the writer, and uncommit destroys it. getStream hands out
 * the supervisor itself, so writes arrive directly at write. state_ records the phase reached, but
 * only finish branches on it, so callers must keep the order of calls themselves.
 */
#include "qvtnru/runtime/tGenericAOMemoryMappedSupervisor.h"

#include "framework/mrl/tDriverBroker.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tDeviceNode.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "qvtnru/runtime/tMemMappedAddressSpace.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
constexpr u32 kNoDevice = nQVMRL120::kNoDeviceNumber;
constexpr u32 kSoftwareActions[] = {1, 2};
constexpr u32 kControlRun = 1;
constexpr u32 kControlRunAndSignalDone = 3;
constexpr u32 kControlStarted = 4;
constexpr const char* kSource = "source/qvmfxr/ao/tGenericAOMemoryMappedSupervisor";
constexpr i32 kLineNoDevice = 136;
constexpr i32 kLineNoStream = 297;
constexpr i32 kLineControlNotOffered = 312;
}  // namespace

u32 aoDACCountOfDevice(u32 deviceNumber, nQVMDBG100::tStatus2& status) {
  nQVPAL100::tDeviceNode* node = nQVTNRLP100::findDeviceNode(deviceNumber, status);
  // A failed lookup leaves its error in status, so a 0 from here means "no analog output" only
  // when status holds no error.
  if (!node) return 0;
  i32 code = 0;
  const u32 productID = node->getAttribute(nQVPAL100::tDeviceNode::kAttributeProductID, &code);
  const tBoardDescriptor* board = findBoard(productID, status);
  return board && board->ao ? board->ao->dacChannelCount : 0;
}

template <class W>
tGenericAOMemoryMappedSupervisor<W>::~tGenericAOMemoryMappedSupervisor() {
  destroyWriter();
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::destroyWriter() {
  W::destroy(writer_);
  // Cleared so that a repeated call, such as uncommit followed by the destructor, does not destroy
  // the same writer twice.
  writer_ = nullptr;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::attach(const nQVMRL100::iPrimitiveSettings* settings,
                                                 nQVORB100::tObject* stream, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  stream_ = stream;
  actionStream_ = nQVORB100::castTo<nQVMRL110::iSoftwareActionStreamWritable>(stream);
  // The cast result is kept beside the plain stream pointer because commit, uncommit and control 3
  // need the software action interface.
  if (!actionStream_) {
    status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  applySettings(settings, status);
  // Reached only with settings of the right class and a complete copy; otherwise the state stays
  // as it was.
  if (status.isNotFatal()) state_ = kAOSupervisorAttached;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                        nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const auto* record = nQVORB100::castTo<tAOMemoryMappedSettings>(settings);
  if (!record) {
    status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  // getSettings returns a reference to this very record, so a caller may pass it back; copying it
  // onto itself is skipped.
  if (record == &settings_) return;
  settings_ = *record;
  // The assignment returns no error, so a failed copy of the identifier shows only by asking it
  // afterwards.
  if (settings_.identifier.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::reserve(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  state_ = kAOSupervisorReserved;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::commit(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Read into a local first, so that a failed lookup leaves the previous deviceNumber_ in place.
  const u32 deviceNumber = readDeviceNumber(settings_.identifier.getDevice(), status);
  if (status.isFatal()) return;
  deviceNumber_ = deviceNumber;
  // The lookup can succeed and still give the "no device" number, which therefore needs its own
  // error.
  if (deviceNumber_ == kNoDevice) {
    raiseAtLine(status, nQVPAL100::kStatusDeviceNotFound, kSource, kLineNoDevice);
    return;
  }
  const u32 dacCount = aoDACCountOfDevice(deviceNumber_, status);
  // A second commit without an uncommit would otherwise lose the pointer to the earlier writer.
  destroyWriter();
  writer_ = W::create(deviceNumber_, settings_.dacNumber, dacCount, status);
  if (status.isFatal()) return;
  // Holds when value3 is 0 and value2 is not: value2 = 1 with value3 = 0 registers both actions,
  // while value3 = 1 registers none.
  if (wantsSoftwareActions()) {
    if (!actionStream_) {
      QVTNR_RAISE(status, -50004);
      return;
    }
    for (u32 action : kSoftwareActions) actionStream_->registerSoftwareAction(action, status);
  }
  if (status.isNotFatal()) state_ = kAOSupervisorCommitted;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::start(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The abort flag stays set once raised. Left over from an earlier run, it would end the next
  // multi-code write before its first store.
  if (writer_) writer_->clearAbort();
  state_ = kAOSupervisorStarted;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::stop(nQVMDBG100::tStatus2&) {
  state_ = kAOSupervisorCommitted;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::uncommit(nQVMDBG100::tStatus2& status) {
  destroyWriter();
  deviceNumber_ = kNoDevice;
  if (wantsSoftwareActions() && actionStream_) {
    for (u32 action : kSoftwareActions) {
      // Each deregistration gets a fresh status, so neither an earlier error nor a failure on
      // action 1 is passed into the call for action 2. The results are merged afterwards.
      nQVMDBG100::tStatus2 local;
      actionStream_->deregisterSoftwareAction(action, local);
      status.merge(local);
    }
  }
  state_ = kAOSupervisorReserved;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::unreserve(nQVMDBG100::tStatus2&) {
  state_ = kAOSupervisorAttached;
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                  nQVMRL100::tFixedSizeControlParameterBlock*,
                                                  nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kControlRun:
      state_ = kAOSupervisorRunning;
      return;
    case kControlRunAndSignalDone:
      // The stream is needed in every case, the action interface only when value2 asks for the
      // post. On failure the state is unchanged.
      if (!stream_ || (settings_.value2 != 0 && !actionStream_)) {
        raiseAtLine(status, -50004, kSource, kLineNoStream);
        return;
      }
      if (settings_.value2 != 0) actionStream_->postSoftwareAction(nQVMRL110::tSoftwareActionForIsDoneEvent(), status);
      state_ = kAOSupervisorRunning;
      return;
    case kControlStarted:
      state_ = kAOSupervisorStarted;
      return;
    default:
      raiseAtLine(status, nQVMRL120::kStatusControlNotOffered, kSource, kLineControlNotOffered);
  }
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::abort(nQVMDBG100::tStatus2& status) {
  // Touches only the writer's flag, not state_. The flag lasts until start clears it or commit
  // builds a new writer.
  if (writer_ && status.isNotFatal()) writer_->abort();
}

template <class W>
void tGenericAOMemoryMappedSupervisor<W>::finish(nQVMDBG100::tStatus2&) {
  // Only a running supervisor steps back: 5 becomes 4, while 3 (committed) stays 3.
  if (state_ > kAOSupervisorStarted) state_ = kAOSupervisorStarted;
}

template <class W>
nQVMSRL100::iOutputStream* tGenericAOMemoryMappedSupervisor<W>::getStream(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return this;
}

template <class W>
u32 tGenericAOMemoryMappedSupervisor<W>::write(u32 count, u32, const void* data, const void*,
                                                nQVMDBG100::tStatus2& status) {
  // The caller's untyped buffer must hold 16-bit codes, count of them.
  const i16* codes = static_cast<const i16*>(data);
  if (status.isFatal() || count == 0) return 0;
  if (!writer_ || !codes) {
    QVTNR_RAISE(status, -50004);
    return 0;
  }
  // A single code bypasses the loop and its abort checks, so it is stored even while the abort
  // flag is set.
  if (count == 1) {
    writer_->store(codes[0]);
    return 1;
  }
  return writer_->write(codes, count, status);
}

// The member bodies are visible only in this source, so each writer type in use needs an explicit
// instantiation here or its users fail to link.
template class tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>;
}  // namespace nQVTNR100
