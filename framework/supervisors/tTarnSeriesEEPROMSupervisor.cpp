/*
 * Serves the EEPROM requests of one device, each as a control code with fixed-size blocks.
 * Settings fix the access mode and the device, commit claims that device, and only then can a
 * start succeed; control() refuses requests until then. control() checks a code against the
 * request table, the block sizes and the mode, and serve() then does the reading or writing inside
 * one accessEEPROM call of the driver broker. The helpers in the unnamed namespace turn indexes
 * and records into little-endian bytes at the layout's addresses. The request observer is shared
 * by all supervisors of the process, while mode and lifecycle flags belong to each one.
 */
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"

#include <atomic>
#include <cstring>

#include "framework/mrl/tDriverBroker.h"
#include "framework/mrl/tPrimitiveContext.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/supervisors/eepromAccessModes.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

namespace nQVTNR100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nQVMRL120::iDeviceEEPROM;
using tLayout = tTarnSeriesEEPROMLayout;

constexpr const char* kComponent = "qvtnrsvu";
constexpr i32 kStatusNotOffered = -50256;
constexpr i32 kStatusOutOfRange = -50003;
constexpr i32 kStatusMissing = -50004;
constexpr i32 kStatusUnsupported = -50150;

constexpr u32 kControlStart = 1;
constexpr u32 kControlStop = 4;

enum eRequest : u32 {
  kWriteByte = 256,
  kReadByte = 257,
  kWriteInfoField = 258,
  kReadInfoField = 259,
  kReadConstant = 261,
  kWritePassword = 262,
  kReadPassword = 263,
  kReadAlternatePassword = 264,
  kWriteText = 265,
  kReadText = 266,
  kWriteConstant = 267,
  kRecordRun = 268,
  kReadSelfTime = 269,
  kWriteSelfTime = 270,
  kReadExternalTime = 271,
  kWriteExternalTime = 272,
  kLoadExternalSet = 273,
  kConvertLayout = 274,
};

// The block sizes are exact wire sizes that control() enforces before serve() reads a block, so
// serve() can take its values without checking lengths itself.
struct tRequest {
  u32 code;
  u32 inputSize;
  u32 outputSize;
  bool ordinary;  // permitted in mode 14693
};
// Sizes follow the packed values: a byte write is a u32 address and a u8 value, so 5, and a
// constant write is a u32 and a u16, so 6. A new request needs a row here and a case in serve().
// Without the row it is refused as not offered; without the case it would succeed and do nothing,
// because the switch has no default.
constexpr tRequest kRequests[] = {
    {kWriteByte, 5, 0, true},        {kReadByte, 2, 4, true},           {kWriteInfoField, 8, 0, true},
    {kReadInfoField, 4, 4, true},    {kReadConstant, 4, 4, true},       {kWritePassword, 10, 0, false},
    {kReadPassword, 0, 10, false},   {kReadAlternatePassword, 0, 10, false}, {kWriteText, 10, 0, true},
    {kReadText, 0, 10, true},        {kWriteConstant, 6, 0, true},      {kRecordRun, 0, 0, true},
    {kReadSelfTime, 0, 8, true},     {kWriteSelfTime, 8, 0, true},      {kReadExternalTime, 0, 8, true},
    {kWriteExternalTime, 8, 0, true}, {kLoadExternalSet, 0, 0, true},   {kConvertLayout, 0, 0, true},
};

const tRequest* findRequest(u32 code) {
  for (const tRequest& r : kRequests)
    if (r.code == code) return &r;
  return nullptr;
}

std::atomic<tTarnSeriesEEPROMSupervisor::tRequestObserver> gObserver{nullptr};
std::atomic<void*> gObserverContext{nullptr};

// A null block counts as 0 bytes, so a request without a block accepts either null or an empty
// one.
u32 sizeOf(const tFixedSizeControlParameterBlock* block) { return block ? block->getSize() : 0; }

// A block of exactly `size` bytes, or none when `size` is 0.
bool blockFits(const tFixedSizeControlParameterBlock* block, u32 size, tStatus2& status) {
  if (size == 0 ? sizeOf(block) == 0 : block && block->getSize() == size) return true;
  // A null block where one is needed is missing; any other mismatch is a wrong size. For a byte
  // write (5 bytes), null gives -50004 and a 4-byte block -50003. A non-empty block where none is
  // expected also gives -50003.
  QV_RAISE(status, block || size == 0 ? kStatusOutOfRange : kStatusMissing, kComponent, nullptr);
  return false;
}

void raiseOutOfRange(tStatus2& status) { QV_RAISE(status, kStatusOutOfRange, kComponent, nullptr); }

// The width must not exceed 8, the size of the buffer. Bytes 0B 00 00 00 read with width 4 give
// 11. A failed read returns 0, so a caller for whom 0 is meaningful has to look at the status.
u64 getLE(iDeviceEEPROM& e, u32 address, u32 width, tStatus2& status) {
  u8 bytes[8] = {};
  e.read(address, bytes, width, status);
  u64 value = 0;
  for (u32 i = 0; i < width; ++i) value |= static_cast<u64>(bytes[i]) << (8 * i);
  return status.isFatal() ? 0 : value;
}

// Keeps the low `width` bytes of the value, lowest first: 0x1234 with width 2 is stored as 34 12.
// The width must not exceed 8.
void putLE(iDeviceEEPROM& e, u32 address, u64 value, u32 width, tStatus2& status) {
  u8 bytes[8];
  for (u32 i = 0; i < width; ++i) bytes[i] = static_cast<u8>(value >> (8 * i));
  e.write(address, bytes, width, status);
}

// The protected range is half open: 0x41F and 0x440 are reachable, 0x420 to 0x43F are not. The
// test covers one address, which is enough because byte requests move a single byte.
bool byteReachable(u32 address) {
  return address < tLayout::kSize && !(address >= tLayout::kProtectedBegin && address < tLayout::kProtectedEnd);
}

// A failed read gives level 0, which looks like the old layout. loadExternalSet() then returns at
// once, while convertLayout() goes on and relies on its own status check before writing.
u32 layoutLevel(iDeviceEEPROM& e, tStatus2& status) {
  return static_cast<u32>(getLE(e, tLayout::infoField(tLayout::kFieldLayoutLevel), 4, status));
}

// 273: the external-calibration set becomes the working set and the marker bytes are cleared, in
// one write of the range from the markers to the end of the working set.
void loadExternalSet(iDeviceEEPROM& e, tStatus2& status) {
  if (layoutLevel(e, status) < tLayout::kNewLayoutLevel) return;
  constexpr u32 kBegin = tLayout::kMarkerLow;
  constexpr u32 kEnd = tLayout::kExternalConstantBase;
  constexpr u32 kSetSize = 2 * tLayout::kConstantCount;
  // The span runs from 370 up to 0x380 (896), 526 bytes. The working set starts at offset 768 -
  // 370 = 398 and its 128 bytes end exactly at 526.
  u8 span[kEnd - kBegin];
  // The whole range is read first because it also holds the free bytes after the markers and the
  // information fields, which must go back unchanged. The external set is then laid over the
  // working set's part, so this order matters.
  e.read(kBegin, span, sizeof span, status);
  e.read(tLayout::kExternalConstantBase, span + (tLayout::kWorkingConstantBase - kBegin), kSetSize, status);
  span[tLayout::kMarkerLow - kBegin] = 0;
  span[tLayout::kMarkerHigh - kBegin] = 0;
  // Nothing is written unless both reads succeeded; otherwise stale or unset bytes would replace
  // the information fields and the constants.
  if (status.isNotFatal()) e.write(kBegin, span, sizeof span, status);
}

// 274: the old layout's one set of constants becomes the external-calibration set as well.
void convertLayout(iDeviceEEPROM& e, tStatus2& status) {
  if (layoutLevel(e, status) >= tLayout::kNewLayoutLevel) return;
  u8 set[2 * tLayout::kConstantCount];
  e.read(tLayout::kWorkingConstantBase, set, sizeof set, status);
  // The copy is written only after a good read of the level and the set. The working set itself is
  // left as it is.
  if (status.isNotFatal()) e.write(tLayout::kExternalConstantBase, set, sizeof set, status);
}

void recordRun(iDeviceEEPROM& e, tStatus2& status) {
  const u32 address = tLayout::infoField(tLayout::kFieldRunCount);
  const u32 runs = static_cast<u32>(getLE(e, address, 4, status));
  // The count stays at its maximum instead of wrapping to 0. The status check matters because a
  // failed read yields 0 and would otherwise restart the count at 1.
  if (status.isNotFatal() && runs != 0xFFFFFFFF) putLE(e, address, runs + 1, 4, status);
}

void readRecord(iDeviceEEPROM& e, u32 address, tFixedSizeControlParameterBlock& out, tStatus2& status) {
  u8 record[tLayout::kRecordSize];
  e.read(address, record, sizeof record, status);
  tDelegatingControlParameterBlock(out).writeBytes(record, sizeof record, status);
}

// The record is taken from the block in full before the device is touched, so a failed block read
// leaves the stored record as it was.
void writeRecord(iDeviceEEPROM& e, u32 address, tFixedSizeControlParameterBlock& in, tStatus2& status) {
  u8 record[tLayout::kRecordSize];
  tDelegatingControlParameterBlock(in).readBytes(record, sizeof record, status);
  if (status.isNotFatal()) e.write(address, record, sizeof record, status);
}
}  // namespace

void tTarnSeriesEEPROMSupervisor::setRequestObserver(tRequestObserver observer, void* context) {
  // The context is stored before the observer, and control() loads them in the opposite order, so
  // a control that sees a first observer also finds its context.
  gObserverContext.store(context);
  gObserver.store(observer);
}

void tTarnSeriesEEPROMSupervisor::readSettings(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  if (!settings) {
    QV_RAISE(status, kStatusMissing, kComponent, nullptr);
    return;
  }
  // The settings are read through their serialised form, so their concrete class need not be known
  // here. The reads must keep the wire order: mode first, then identifier.
  nQVORB100::tBufferObjectWriter writer;
  settings->writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  const i32 mode = reader.readI32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(reader, status);
  if (status.isFatal()) return;
  if (mode != kModeOrdinary && mode != kModeExternal) {
    QV_RAISE(status, kStatusUnsupported, kComponent, nullptr);
    return;
  }
  // Members change only after the record was read and the mode accepted, so a refused record
  // leaves the earlier mode and device in force.
  mode_ = mode;
  identifier_ = identifier;
  // The identifier's copy reports its failure through failed(), which is turned into the
  // memory-full status here.
  if (identifier_.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tTarnSeriesEEPROMSupervisor::attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
                                         tStatus2& status) {
  if (status.isFatal()) return;
  // An object of another class casts to null and is answered like a missing context.
  context_ = nQVORB100::castTo<nQVMRL110::tPrimitiveContext>(context);
  if (!context_) {
    QV_RAISE(status, kStatusMissing, kComponent, nullptr);
    return;
  }
  readSettings(settings, status);
}

void tTarnSeriesEEPROMSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
  readSettings(settings, status);
}

void tTarnSeriesEEPROMSupervisor::reserve(tStatus2& status) {
  // The device must have an EEPROM to reserve.
  nQVMRL120::tDriverBroker::accessEEPROM(identifier_.getDevice(), [](iDeviceEEPROM&, tStatus2&) {}, status);
}

void tTarnSeriesEEPROMSupervisor::commit(tStatus2& status) {
  if (status.isFatal()) return;
  context_->claimDeviceResource(identifier_, status);
  // The flag follows the claim: if another runtime holds the device, the primitive stays
  // uncommitted and cannot be started.
  committed_ = status.isNotFatal();
}

// Goes through control() so that a start by lifecycle call meets the same commit check as control
// code 1, and the observer sees it too.
void tTarnSeriesEEPROMSupervisor::start(tStatus2& status) { control(kControlStart, nullptr, nullptr, status); }
// Acts directly, without control(), so it takes effect even when the status is already fatal; the
// observer is not told.
void tTarnSeriesEEPROMSupervisor::stop(tStatus2&) { setStarted(false); }

void tTarnSeriesEEPROMSupervisor::uncommit(tStatus2&) {
  setStarted(false);
  committed_ = false;
}

void tTarnSeriesEEPROMSupervisor::unreserve(tStatus2&) {}

// A supervisor destroyed while started is still noted as stopped, since the note is made under its
// own address.
tTarnSeriesEEPROMSupervisor::~tTarnSeriesEEPROMSupervisor() { setStarted(false); }

void tTarnSeriesEEPROMSupervisor::setStarted(bool started) {
  started_ = started;
  noteEEPROMAccess(this, identifier_.getDevice(), mode_, started);
}
void tTarnSeriesEEPROMSupervisor::abort(tStatus2&) {}
void tTarnSeriesEEPROMSupervisor::finish(tStatus2&) {}

void tTarnSeriesEEPROMSupervisor::control(u32 action, tFixedSizeControlParameterBlock* input,
                                          tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  // Called before any check below, so the observer also sees requests that are then refused, but
  // not calls that arrive with a fatal status.
  if (tRequestObserver observer = gObserver.load())
    observer(identifier_.getDevice(), action, sizeOf(input), sizeOf(output), gObserverContext.load());
  if (action == kControlStart || action == kControlStop) {
    if (!blockFits(input, 0, status) || !blockFits(output, 0, status)) return;
    if (action == kControlStop) {
      setStarted(false);
    } else if (!committed_) {
      QV_RAISE(status, kStatusNotStarted, kComponent, nullptr);
    } else {
      setStarted(true);
    }
    return;
  }
  // The order of the checks decides the answer. In ordinary mode, code 263 gives -223748 while
  // stopped, -50003 with an output block of the wrong size, and -50256 only once started with the
  // right blocks.
  const tRequest* request = findRequest(action);
  if (!request) {
    QV_RAISE(status, kStatusNotOffered, kComponent, nullptr);
    return;
  }
  if (!started_) {
    QV_RAISE(status, kStatusNotStarted, kComponent, nullptr);
    return;
  }
  if (!blockFits(input, request->inputSize, status) || !blockFits(output, request->outputSize, status)) return;
  if (mode_ == kModeOrdinary && !request->ordinary) {
    QV_RAISE(status, kStatusNotOffered, kComponent, nullptr);
    return;
  }
  serve(action, input, output, status);
}

void tTarnSeriesEEPROMSupervisor::serve(u32 code, tFixedSizeControlParameterBlock* input,
                                        tFixedSizeControlParameterBlock* output, tStatus2& status) {
  const bool external = mode_ == kModeExternal;
  auto io = [&](iDeviceEEPROM& e, tStatus2& s) {
    switch (code) {
      case kWriteByte: {
        tDelegatingControlParameterBlock in(*input);
        const u32 address = in.readU32(s);
        const u8 value = in.readU8(s);
        if (s.isFatal()) return;
        if (!byteReachable(address)) return raiseOutOfRange(s);
        return e.write(address, &value, 1, s);
      }
      case kReadByte: {
        // The address is a u16 here but a u32 in the write request, and the byte read is widened
        // to a u32 for the output block.
        const u32 address = tDelegatingControlParameterBlock(*input).readU16(s);
        if (s.isFatal()) return;
        if (!byteReachable(address)) return raiseOutOfRange(s);
        const u32 value = static_cast<u32>(getLE(e, address, 1, s));
        return tDelegatingControlParameterBlock(*output).writeU32(value, s);
      }
      case kWriteInfoField:
      case kReadInfoField: {
        tDelegatingControlParameterBlock in(*input);
        const u32 index = in.readU32(s);
        if (s.isFatal()) return;
        if (index >= tLayout::kInfoFieldCount) return raiseOutOfRange(s);
        if (code == kWriteInfoField) return putLE(e, tLayout::infoField(index), in.readU32(s), 4, s);
        const u32 value = static_cast<u32>(getLE(e, tLayout::infoField(index), 4, s));
        return tDelegatingControlParameterBlock(*output).writeU32(value, s);
      }
      case kReadConstant:
      case kWriteConstant: {
        tDelegatingControlParameterBlock in(*input);
        const u32 index = in.readU32(s);
        if (s.isFatal()) return;
        if (index >= tLayout::kConstantCount) return raiseOutOfRange(s);
        // The mode picks the set: index 9 is address 0x312 in the working set and 0x392 in the
        // external one.
        const u32 address = external ? tLayout::externalConstant(index) : tLayout::workingConstant(index);
        if (code == kReadConstant) {
          const u32 value = static_cast<u32>(getLE(e, address, 2, s));
          return tDelegatingControlParameterBlock(*output).writeU32(value, s);
        }
        // This refusal depends on the index, which the request table cannot express, so it is made
        // here; reading constant 9 stays permitted.
        if (!external && index == tLayout::kConstantReference) {
          QV_RAISE(s, kStatusNotOffered, kComponent, nullptr);
          return;
        }
        return putLE(e, address, in.readU16(s), 2, s);
      }
      case kWritePassword:
        return writeRecord(e, tLayout::kPasswordRecord, *input, s);
      case kReadPassword:
        return readRecord(e, tLayout::kPasswordRecord, *output, s);
      case kReadAlternatePassword:
        return readRecord(e, tLayout::kAlternatePasswordRecord, *output, s);
      case kWriteText:
        return writeRecord(e, tLayout::kTextRecord, *input, s);
      case kReadText:
        return readRecord(e, tLayout::kTextRecord, *output, s);
      case kReadSelfTime:
      case kReadExternalTime: {
        const u32 address = code == kReadSelfTime ? tLayout::kSelfCalibrationTime : tLayout::kExternalCalibrationTime;
        const u64 seconds = getLE(e, address, 8, s);
        return tDelegatingControlParameterBlock(*output).writeU64(seconds, s);
      }
      case kWriteSelfTime:
      case kWriteExternalTime: {
        const u32 address = code == kWriteSelfTime ? tLayout::kSelfCalibrationTime : tLayout::kExternalCalibrationTime;
        const u64 seconds = tDelegatingControlParameterBlock(*input).readU64(s);
        // Without this check a failed block read could overwrite the stored time.
        if (s.isNotFatal()) putLE(e, address, seconds, 8, s);
        return;
      }
      case kRecordRun:
        return recordRun(e, s);
      case kLoadExternalSet:
        return loadExternalSet(e, s);
      case kConvertLayout:
        return convertLayout(e, s);
    }
  };
  nQVMRL120::tDriverBroker::accessEEPROM(identifier_.getDevice(), io, status);
}
}  // namespace nQVTNR100
