/*
 * Carries calibration requests to the device's host as control codes with parameter blocks. attach
 * must come first: it fills the runtime, the change list and the primitive ID that the later calls
 * share. remote then places one control between connect, which puts the supervisor primitive on
 * the runtime and commits it, and disconnect, which undoes both. The public operations marshal
 * their arguments, call remote and unpack the answer, or return a fixed failure value.
 */
#include "qvtnru/calibration/tRemotingCalibrationManager.h"

#include "framework/mrl/remoteProtocol.h"
#include "framework/pal/tVector.h"
#include "qvtnru/calibration/remotingControlCodes.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNR100 {
namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/tRemotingCalibrationManager";
using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;

constexpr i32 kStatusNotOffered = -50256;
constexpr i32 kStatusLocalHost = -50150;
constexpr i32 kStatusMissing = -50004;
constexpr i32 kStatusSearchUnbracketed = -200157;
constexpr i32 kStatusSelfCalibrationUnbracketed = -200545;
constexpr u32 kNoPrimitive = 0xFFFFFFFF;

// The supervisor's environment: user mode on the device's host.
nQVMRL100::tEnvironmentID userEnvironment(tStatus2& status) { return nQVMRL100::tEnvironmentID(1, 0, status); }

// A block of `size` bytes over storage of its own; -50175 for a size beyond a block's reach. The
// block travels to the device's host in one message of the remote runtime, so a size no message can
// carry (a text length the host answered, say) is refused before anything is allocated.
class tOwnedBlock {
 public:
  // On failure the block stays at null storage and size 0 while get still returns a non-null
  // pointer, so callers must go by the status.
  tOwnedBlock(u64 size, tStatus2& status) {
    if (status.isFatal()) return;
    if (size > nQVMRL110::kRemoteMessageLimit) {
      raiseAtLine(status, kStatusValueTooLarge, kSource, 0);
      return;
    }
    if (!bytes_.resize(static_cast<std::size_t>(size))) {
      raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
      return;
    }
    // The block keeps a raw pointer into bytes_, so it is made only after the resize, and bytes_
    // must not change size afterwards.
    block_ = nQVMRL100::tFixedSizeControlParameterBlock(bytes_.data(), static_cast<u32>(size));
  }
  nQVMRL100::tFixedSizeControlParameterBlock* get() { return &block_; }

 private:
  nQVPAL100::tVector<u8> bytes_;
  nQVMRL100::tFixedSizeControlParameterBlock block_{nullptr, 0};
};
}  // namespace

// The primitive leaves the runtime before its ID is given back and the runtime is destroyed. The
// change list has to outlive disconnect, which still uses it.
tRemotingCalibrationManager::~tRemotingCalibrationManager() {
  tStatus2 discarded;
  if (runtime_) {
    disconnect(discarded);
    if (primitiveId_ != kNoPrimitive) runtime_->removePrimitive(primitiveId_, discarded);
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, discarded);
  }
  nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, discarded);
}

void tRemotingCalibrationManager::attach(nQVMRL120::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  // The product ID is read before anything is stored, so a failed read leaves the object as it
  // was.
  const u32 productId = readProductID(proxy, status);
  if (status.isFatal()) return;
  productId_ = productId;
  device_ = proxy.getDeviceGUID(status);
  changeList_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  host_ = proxy.getHostName(status);
  if (host_.failed()) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  // Whatever was made so far stays in the members for the destructor to free; without a runtime,
  // connect later answers -50004.
  if (status.isFatal()) return;
  runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(host_.c_str(), status);
  // Without a runtime, primitiveId_ keeps the value of kNoPrimitive.
  if (runtime_ && status.isNotFatal()) primitiveId_ = runtime_->newPrimitiveID(status);
}

nQVORB100::tObject* tRemotingCalibrationManager::getInterface(const nQVORB100::tClassID*, tStatus2&) { return nullptr; }

void tRemotingCalibrationManager::setRemoteManagerClass(const char* className, tStatus2& status) {
  if (status.isFatal()) return;
  managerClass_ = className ? className : "";
  if (managerClass_.failed()) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
}

void tRemotingCalibrationManager::connect(tStatus2& status) {
  if (status.isFatal()) return;
  tStatusRecord record = makeStatusRecord();
  // The host is tested before the runtime, so a local host gives -50150 even when attach made no
  // runtime.
  if (isLocalMachineName(host_.c_str(), record)) {
    raiseAtLine(status, kStatusLocalHost, kSource, 0);
    return;
  }
  if (!runtime_ || !changeList_) {
    raiseAtLine(status, kStatusMissing, kSource, 0);
    return;
  }
  settings_.setRuntimePrimitiveID(primitiveId_, status);
  settings_.productId = productId_;
  settings_.device = device_;
  settings_.managerClass = managerClass_;
  if (settings_.managerClass.failed()) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
    return;
  }
  const nQVMRL100::tEnvironmentID environment = userEnvironment(status);
  changeList_->clear(status);
  // The primitive can still be on the runtime after an earlier round that did not remove it; its
  // settings are then modified in place instead of being added a second time.
  if (primitiveAdded_)
    changeList_->modify(settings_, environment, 1, status);
  else
    changeList_->add(settings_, kRemotingSupervisorClass, environment, status);
  runtime_->apply(*changeList_, status);
  if (status.isFatal()) return;
  // Set once apply has succeeded and before reserve and commit, so that a later disconnect removes
  // the primitive even if one of those two fails.
  primitiveAdded_ = 1;
  runtime_->reserve(status);
  runtime_->commit(status);
}

// Each step runs on a fresh status that is merged afterwards, so the teardown goes on after an
// error, including one the control has just left in the caller's status.
void tRemotingCalibrationManager::disconnect(tStatus2& status) {
  tStatus2 environmentStatus;
  const nQVMRL100::tEnvironmentID environment = userEnvironment(environmentStatus);
  status.merge(environmentStatus);
  if (runtime_) {
    tStatus2 stateStatus;
    const u32 state = runtime_->getState(stateStatus);
    status.merge(stateStatus);
    // The state is read once, so a committed runtime passes both tests and is uncommitted, then
    // unreserved; one that is merely reserved takes the second step alone.
    if (state == 3 || state == nQVMRL110::kStateCommitted) {
      tStatus2 local;
      runtime_->uncommit(local);
      status.merge(local);
    }
    if (state == 3 || state == nQVMRL110::kStateCommitted || state == nQVMRL110::kStateReserved ||
        state == nQVMRL110::kStateNoPrimitives) {
      tStatus2 local;
      runtime_->unreserve(local);
      status.merge(local);
    }
  }
  if (runtime_ && changeList_ && primitiveAdded_) {
    tStatus2 local;
    changeList_->clear(local);
    changeList_->remove(primitiveId_, environment, local);
    runtime_->apply(*changeList_, local);
    // A failed removal keeps the flag, which makes the next connect modify the primitive and the
    // next disconnect try the removal again.
    if (local.isNotFatal()) primitiveAdded_ = 0;
    status.merge(local);
  }
}

void tRemotingCalibrationManager::remote(u32 code, tBlock* input, tBlock* output, tStatus2& status) {
  connect(status);
  // A failed connect returns without disconnecting; what it added is dealt with by a later connect
  // and disconnect or by the destructor.
  if (status.isFatal()) return;
  runtime_->control(nQVMRL110::tPrimitiveControl{primitiveId_, code}, input, output, status);
  disconnect(status);
}

// The failure value is returned both for an error on entry, when nothing is sent, and for one from
// the exchange.
u32 tRemotingCalibrationManager::askU32(u32 code, u32 failed, tStatus2& status) {
  if (status.isFatal()) return failed;
  u8 bytes[4] = {};
  tBlock output(bytes, sizeof bytes);
  remote(code, nullptr, &output, status);
  if (status.isFatal()) return failed;
  return tDelegatingControlParameterBlock(output).readU32(status);
}

void tRemotingCalibrationManager::notOffered(tStatus2& status) {
  // An earlier error is kept rather than replaced by -50256.
  if (status.isNotFatal()) raiseAtLine(status, kStatusNotOffered, kSource, 0);
}

void tRemotingCalibrationManager::openSession(const nQVPAL100::tWString&, u32&, tStatus2& status) {
  notOffered(status);
}
void tRemotingCalibrationManager::closeSession(u32, u32&, tStatus2& status) { notOffered(status); }
void tRemotingCalibrationManager::changePassword(const nQVPAL100::tWString&, const nQVPAL100::tWString&,
                                                 tStatus2& status) {
  notOffered(status);
}
void tRemotingCalibrationManager::restoreExternalCalibration(tStatus2& status) { notOffered(status); }

nQVPAL100::tSSTimeAbsolute tRemotingCalibrationManager::getCalibrationTime(u32 external, tStatus2& status) {
  if (status.isFatal()) return {};
  // The request is one U32 and the answer four U32 words, 16 bytes, in the order in which the
  // supervisor writes them from splitTime.
  u8 in[4] = {}, out[16] = {};
  tBlock input(in, sizeof in), output(out, sizeof out);
  tDelegatingControlParameterBlock(input).writeU32(external, status);
  remote(kRemotingGetCalibrationTime, &input, &output, status);
  if (status.isFatal()) return {};
  tDelegatingControlParameterBlock reader(output);
  std::array<u32, 4> words{};
  for (u32& w : words) w = reader.readU32(status);
  return joinTime(words);
}

// Since -1.0 is also a possible temperature, callers must look at the status to recognise a
// failure.
f64 tRemotingCalibrationManager::getCalibrationTemperature(u32 external, tStatus2& status) {
  if (status.isFatal()) return -1.0;
  u8 in[4] = {}, out[8] = {};
  tBlock input(in, sizeof in), output(out, sizeof out);
  tDelegatingControlParameterBlock(input).writeU32(external, status);
  remote(kRemotingGetCalibrationTemperature, &input, &output, status);
  if (status.isFatal()) return -1.0;
  return tDelegatingControlParameterBlock(output).readF64(status);
}

// Takes two round trips, each with its own connect and disconnect: one for the maximum length,
// which sizes the block, and one for the text.
nQVPAL100::tWString tRemotingCalibrationManager::readTextRecord(tStatus2& status) {
  const u32 length = askU32(kRemotingGetMaximumTextLength, 0, status);
  if (status.isFatal()) return {};
  // A maximum of 256 characters gives 8 + 2 * 256 = 520 bytes. The sum is made in 64 bits, so a
  // huge length reaches the size check of tOwnedBlock without wrapping to a small one.
  tOwnedBlock output(8 + 2 * static_cast<u64>(length), status);
  remote(kRemotingReadTextRecord, nullptr, output.get(), status);
  nQVPAL100::tWString text;
  if (status.isNotFatal()) tDelegatingControlParameterBlock(*output.get()).readWideString(text, status);
  return status.isFatal() ? nQVPAL100::tWString() : text;
}

void tRemotingCalibrationManager::writeTextRecord(const nQVPAL100::tWString& text, tStatus2& status) {
  if (status.isFatal()) return;
  // The character count is cast to u32 below, so a longer text would go out with a wrong count.
  if (text.size() > 0xFFFFFFFFu) {
    raiseAtLine(status, kStatusValueTooLarge, kSource, 0);
    return;
  }
  // A text of 10 characters needs 4 + 2 * 10 = 24 bytes.
  tOwnedBlock input(4 + 2 * static_cast<u64>(text.size()), status);
  if (status.isNotFatal())
    tDelegatingControlParameterBlock(*input.get()).writeWideString(text.data(), static_cast<u32>(text.size()), status);
  if (status.isFatal()) return;
  remote(kRemotingWriteTextRecord, input.get(), nullptr, status);
}

u32 tRemotingCalibrationManager::getMaximumTextLength(tStatus2& status) {
  return askU32(kRemotingGetMaximumTextLength, 0xFFFFFFFF, status);
}

u32 tRemotingCalibrationManager::isSelfCalibrationSupported(tStatus2& status) {
  return askU32(kRemotingIsSelfCalibrationSupported, 0, status);
}

u32 tRemotingCalibrationManager::getCalibrationDescriptorWord(tStatus2& status) {
  return askU32(kRemotingGetCalibrationDescriptorWord, 0xFFFFFFFF, status);
}

void tRemotingCalibrationManager::selfCalibrate(tStatus2& status) {
  if (status.isFatal()) return;
  remote(kRemotingSelfCalibrate, nullptr, nullptr, status);
  // Tested after remote has also disconnected. The status is cleared first so that -200545 takes
  // the place of the error it holds.
  if (status.getCode() == kStatusSearchUnbracketed) {
    status.clear();
    raiseAtLine(status, kStatusSelfCalibrationUnbracketed, kSource, 0);
  }
}
}  // namespace nQVTNR100
