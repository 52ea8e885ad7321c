/*
 * Drives one EEPROM primitive through a framework runtime and turns each EEPROM operation into a
 * numbered control request with small fixed-size blocks. The open call builds the runtime and
 * queues the primitive in a change list, start applies that list and brings the runtime to
 * committed, and stop takes it all down again. The typed reads and writes fill a block of exact
 * size and meet in one request method, which needs an open runtime. A fatal status on entry makes
 * nearly every method do nothing, so calls can be chained and checked once at the end.
 */
#include "qvtnru/device/tEEPROMRuntimeManager.h"

#include <cmath>
#include <cstring>

#include "framework/mrl/runtimeStatus.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/calibrationDate.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;

constexpr u32 kEnvironmentKernel = 2;

// A request's input block of N bytes, filled in order through `writer`.
template <u32 N>
struct tInput {
  // Declaration order matters: the block is built over the bytes and the writer over the block. N
  // has to equal the summed widths of the values written, for example 5 for a u32 followed by a
  // u8.
  u8 bytes[N] = {};
  tFixedSizeControlParameterBlock block{bytes, N};
  tDelegatingControlParameterBlock writer{block};
};
}  // namespace

// Only stores values and builds the environment; no runtime exists until open. A null host name is
// stored as an empty string, and a failed copy of the name can be reported only here in the body,
// once the member exists.
tEEPROMRuntimeManager::tEEPROMRuntimeManager(const char* hostName, const nQVORB100::tGUID& device, u32 productID,
                                             tStatus2& status)
    : productID_(productID),
      device_(device),
      hostName_(hostName ? hostName : ""),
      environment_(kEnvironmentKernel, 0, status) {
  if (hostName_.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

// Stops with a fresh status, because stop does nothing under an incoming error. The outcome is
// dropped, as a destructor has no caller to report to.
tEEPROMRuntimeManager::~tEEPROMRuntimeManager() {
  tStatus2 local;
  stop(local);
  if (changeList_) {
    tStatus2 discarded;
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, discarded);
  }
}

// On a manager that is already open this only changes the mode. Otherwise it prepares the
// primitive but sends nothing to it: the change list holds the settings until start applies them.
void tEEPROMRuntimeManager::open(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (runtime_) {
    setMode(mode, status);
    return;
  }
  runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(hostName_.c_str(), status);
  changeList_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (runtime_) primitiveID_ = runtime_->newPrimitiveID(status);
  nQVMRL100::tGeneralIdentifier identifier(device_, primitiveKindName(kKindTarnSeriesEEPROMPrimitive).c_str(), 0,
                                           status);
  // A failure up to here leaves the runtime and the change list in their members, where stop or
  // the destructor finds and releases them.
  if (status.isFatal()) return;
  settings_.setRuntimePrimitiveID(primitiveID_, status);
  settings_.identifier = identifier;
  // Copying the identifier allocates, and the copy reports failure through its own state rather
  // than the status, so it has to be asked.
  if (settings_.identifier.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  settings_.mode = static_cast<i32>(mode);
  changeList_->add(settings_, kEEPROMSupervisorClass, environment_, status);
  currentMode_ = mode;
}

void tEEPROMRuntimeManager::start(tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_ || !changeList_) {
    QVTNR_RAISE(status, kStatusEEPROMNotStarted);
    return;
  }
  // The list is cleared once applied, so that a later start applies only what was queued since,
  // such as a mode change.
  runtime_->apply(*changeList_, status);
  changeList_->clear(status);
  if (runtime_->getState(status) == nQVMRL110::kStateNotReserved) runtime_->reserve(status);
  // The state is read again after reserving, so one call can climb from not reserved through
  // reserved to committed. A runtime that is already committed skips both steps.
  if (runtime_->getState(status) == nQVMRL110::kStateReserved) {
    // The commit gets its own status so that the framework's resource-reserved code can be
    // replaced by -200324 before it is merged; the caller never sees the original code from this
    // step.
    tStatus2 commit;
    runtime_->commit(commit);
    if (commit.getCode() == nQVMRL100::kStatusResourceReserved) {
      commit.clear();
      QVTNR_RAISE(commit, kStatusReservedElsewhere);
    }
    status.merge(commit);
  }
  request(kEEPROMStart, nullptr, nullptr, status);
  started_ = 1;
}

// Takes the runtime down in the reverse of the order in which it was brought up. Calling it twice
// is harmless, as the started flag and both pointers are reset and each step is guarded by them.
void tEEPROMRuntimeManager::stop(tStatus2& status) {
  if (status.isFatal()) return;
  // Each step runs under a clean status of its own, so one failure does not make the later
  // releases return early. The results are merged into the caller's status afterwards.
  auto step = [&status](auto&& call) {
    tStatus2 local;
    call(local);
    status.merge(local);
  };
  if (started_) {
    step([&](tStatus2& s) { request(kEEPROMStop, nullptr, nullptr, s); });
    started_ = 0;
  }
  if (runtime_) {
    u32 state = 0;
    step([&](tStatus2& s) { state = runtime_->getState(s); });
    // The state is read once, before this step, so a committed runtime is first uncommitted and
    // then also unreserved by the next condition.
    if (state == nQVMRL110::kStateCommitted) step([&](tStatus2& s) { runtime_->uncommit(s); });
    if (state == nQVMRL110::kStateCommitted || state == nQVMRL110::kStateReserved ||
        state == nQVMRL110::kStateNoPrimitives)
      step([&](tStatus2& s) { runtime_->unreserve(s); });
    if (primitiveID_ != nQVMRL100::kNoPrimitiveID) step([&](tStatus2& s) { runtime_->removePrimitive(primitiveID_, s); });
    step([&](tStatus2& s) { nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, s); });
  }
  if (changeList_)
    step([&](tStatus2& s) { nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, s); });
  runtime_ = nullptr;
  changeList_ = nullptr;
}

// Changes the mode by queueing modified settings, which take effect at the next start. Changing
// the mode of a started manager leaves it stopped, so the caller must start it again before
// issuing requests; asking for the current mode leaves it running.
void tEEPROMRuntimeManager::setMode(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    open(mode, status);
    return;
  }
  if (started_) {
    if (mode == currentMode_) return;
    request(kEEPROMStop, nullptr, nullptr, status);
    started_ = 0;
  }
  if (mode == currentMode_) return;
  settings_.mode = static_cast<i32>(mode);
  currentMode_ = mode;
  if (!changeList_) {
    QVTNR_RAISE(status, kStatusEEPROMNotStarted);
    return;
  }
  // The settings still carry the primitive ID given by open, which ties this change to the
  // existing primitive instead of adding a second one.
  changeList_->modify(settings_, environment_, 0, status);
}

// The single way to the primitive: the ID and the request code together address the call. A null
// block means that the request has no data in that direction.
void tEEPROMRuntimeManager::request(u32 code, tFixedSizeControlParameterBlock* input,
                                    tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    QVTNR_RAISE(status, kStatusEEPROMNotStarted);
    return;
  }
  runtime_->control(nQVMRL110::tPrimitiveControl{primitiveID_, code}, input, output, status);
}

// Fetches a reply of the given width, at most the 8 bytes of the buffer and at least the 4 that
// are decoded. The ok flag reports the request itself, so callers can tell a failed request from a
// value of 0.
u32 tEEPROMRuntimeManager::requestValue(u32 code, tFixedSizeControlParameterBlock* input, u32 width, bool& ok,
                                        tStatus2& status) {
  u8 buffer[8] = {};
  tFixedSizeControlParameterBlock output(buffer, width);
  request(code, input, &output, status);
  ok = status.isNotFatal();
  return ok ? tDelegatingControlParameterBlock(output).readU32(status) : 0;
}

void tEEPROMRuntimeManager::writeByte(u32 address, u8 value, tStatus2& status) {
  if (status.isFatal()) return;
  tInput<5> in;
  in.writer.writeU32(address, status);
  in.writer.writeU8(value, status);
  request(kRequestWriteByte, &in.block, nullptr, status);
}

u8 tEEPROMRuntimeManager::readByte(u32 address, tStatus2& status) {
  if (status.isFatal()) return 0;
  // Unlike the write request, which sends the address as 4 bytes, this one sends 2: address
  // 0x12345 goes out as 0x2345. The reply is 4 bytes wide and its low byte is returned.
  tInput<2> in;
  in.writer.writeU16(static_cast<u16>(address), status);
  bool ok = false;
  return static_cast<u8>(requestValue(kRequestReadByte, &in.block, 4, ok, status));
}

void tEEPROMRuntimeManager::writeInfoField(u32 index, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  tInput<8> in;
  in.writer.writeU32(index, status);
  in.writer.writeU32(value, status);
  request(kRequestWriteInfoField, &in.block, nullptr, status);
}

u32 tEEPROMRuntimeManager::readIndexed(u32 code, u32 index, bool& ok, tStatus2& status) {
  tInput<4> in;
  in.writer.writeU32(index, status);
  return requestValue(code, &in.block, 4, ok, status);
}

u32 tEEPROMRuntimeManager::readInfoField(u32 index, tStatus2& status) {
  if (status.isFatal()) return 0;
  bool ok = false;
  return readIndexed(kRequestReadInfoField, index, ok, status);
}

// A stored value of 0xFFFFFFFF also comes back as -1, so failure has to be judged by the status,
// not by the result.
i32 tEEPROMRuntimeManager::readCalibrationConstant(u32 index, tStatus2& status) {
  if (status.isFatal()) return 0;
  bool ok = false;
  const u32 value = readIndexed(kRequestReadCalibrationConstant, index, ok, status);
  return ok ? static_cast<i32>(value) : -1;
}

void tEEPROMRuntimeManager::writeCalibrationConstant(u32 index, u16 value, tStatus2& status) {
  if (status.isFatal()) return;
  tInput<6> in;
  in.writer.writeU32(index, status);
  in.writer.writeU16(value, status);
  request(kRequestWriteCalibrationConstant, &in.block, nullptr, status);
}

void tEEPROMRuntimeManager::readRecord(u32 code, u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  if (status.isFatal()) return;
  // The reply goes to a local buffer first, which keeps a failed request from leaving a
  // half-written record with the caller.
  u8 buffer[kEEPROMRecordSize] = {};
  tFixedSizeControlParameterBlock output(buffer, sizeof buffer);
  request(code, nullptr, &output, status);
  if (status.isNotFatal()) std::memcpy(record, buffer, sizeof buffer);
}

void tEEPROMRuntimeManager::writeRecord(u32 code, const u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  if (status.isFatal()) return;
  tInput<kEEPROMRecordSize> in;
  in.writer.writeBytes(record, kEEPROMRecordSize, status);
  request(code, &in.block, nullptr, status);
}

void tEEPROMRuntimeManager::writePassword(const u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  writeRecord(kRequestWritePassword, record, status);
}
void tEEPROMRuntimeManager::readPassword(u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  readRecord(kRequestReadPassword, record, status);
}
void tEEPROMRuntimeManager::readAlternatePassword(u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  readRecord(kRequestReadAlternatePassword, record, status);
}
void tEEPROMRuntimeManager::writeTextRecord(const u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  writeRecord(kRequestWriteTextRecord, record, status);
}
void tEEPROMRuntimeManager::readTextRecord(u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  readRecord(kRequestReadTextRecord, record, status);
}

i64 tEEPROMRuntimeManager::readTime(u32 code, tStatus2& status) {
  if (status.isFatal()) return 0;
  u8 buffer[8] = {};
  tFixedSizeControlParameterBlock output(buffer, sizeof buffer);
  request(code, nullptr, &output, status);
  return status.isNotFatal() ? tDelegatingControlParameterBlock(output).readI64(status) : 0;
}

void tEEPROMRuntimeManager::writeTime(u32 code, i64 seconds, tStatus2& status) {
  if (status.isFatal()) return;
  tInput<8> in;
  in.writer.writeI64(seconds, status);
  request(code, &in.block, nullptr, status);
}

i64 tEEPROMRuntimeManager::readSelfCalibrationTime(tStatus2& status) {
  return readTime(kRequestReadSelfCalibrationTime, status);
}
void tEEPROMRuntimeManager::writeSelfCalibrationTime(i64 seconds, tStatus2& status) {
  writeTime(kRequestWriteSelfCalibrationTime, seconds, status);
}
i64 tEEPROMRuntimeManager::readExternalCalibrationTime(tStatus2& status) {
  return readTime(kRequestReadExternalCalibrationTime, status);
}
void tEEPROMRuntimeManager::writeExternalCalibrationTime(i64 seconds, tStatus2& status) {
  writeTime(kRequestWriteExternalCalibrationTime, seconds, status);
}

// Carries the old calibration date and temperature over into the new layout. Everything is read
// and computed before the upgrade request is sent, so an unreadable field or an unknown product
// leaves the EEPROM as it was.
void tEEPROMRuntimeManager::upgradeCalibrationFormat(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 day = readInfoField(kInfoFieldOldDay, status);
  const u32 month = readInfoField(kInfoFieldOldMonth, status);
  const u32 year = readInfoField(kInfoFieldOldYear, status);
  if (status.isFatal()) return;
  const i64 seconds = oldCalibrationSeconds(year, month, day, status);
  const u8 celsius = static_cast<u8>(readCalibrationConstant(kConstantOldTemperature, status));
  if (status.isFatal()) return;
  // The lookup's own error is discarded; the caller gets the catalogue error raised below instead.
  tStatus2 lookup;
  const tBoardDescriptor* board = findBoard(productID_, lookup);
  if (!board) {
    QVTNR_RAISE(status, kProductNotInCatalogue);
    return;
  }
  const u32 bits = board->ai->converter->adc->resolutionBits;
  // Turns degrees into the ADC code of a sensor giving 0.5 V at 0 degrees and 10 mV per degree, on
  // a 20 V span. With 25 degrees and 16 bits this is 65536 * 0.75 / 20 = 2457.6, truncated to
  // 2457.
  const f64 code = std::ldexp(1.0, static_cast<int>(bits)) * (celsius / 100.0 + 0.5) / 20.0;
  const u32 sensorCode = static_cast<u32>(std::trunc(code));
  // The upgrade comes before the two writes, and if it fails they are skipped, because each
  // returns at once under a fatal status.
  sendBareEEPROMRequest(*this, kRequestUpgradeLayout, status);
  writeExternalCalibrationTime(seconds, status);
  writeInfoField(kInfoFieldExternalTemperature, sensorCode, status);
}

// A friend of the class, so that code outside it can reach the private request method for codes
// that carry no data.
void sendBareEEPROMRequest(tEEPROMRuntimeManager& manager, u32 code, tStatus2& status) {
  manager.request(code, nullptr, nullptr, status);
}
}  // namespace nQVTNR100
