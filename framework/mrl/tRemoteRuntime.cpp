/*
 * Stands in for a runtime that lives on another host: operations are encoded as requests, sent
 * through tRemoteConnection and answered from the reply. A request starts with its operation code
 * and is built under a local status, so one that could not be encoded is never sent. Lambdas
 * passed to call decode the reply in the order the server wrote it. The runtime's methods share
 * one connection, which connect must have opened first, while the free functions at the end open
 * one of their own for a single request.
 */
#include "framework/mrl/tRemoteRuntime.h"

#include <cstring>

#include "framework/orb/streamValues.h"
#include "framework/pal/clock.h"
#include "framework/orb/tClass.h"
#include "framework/supervisors/frameworkSupervisors.h"

namespace nQVMRL110 {
namespace {
using nQVMDBG100::tStatus2;
using nQVORB100::iObjectReader;
using nQVORB100::tBufferObjectWriter;

tBufferObjectWriter requestOf(eRemoteOp op, tStatus2& status) {
  tBufferObjectWriter w;
  w.writeU32(static_cast<u32>(op), status);
  return w;
}

// The output block's bytes from the reply, copied back whole into the caller's block.
void readOutput(iObjectReader& reader, nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  tBytes bytes;
  // The block is read before the checks, so its bytes are consumed even when the caller wants no
  // output.
  const bool present = readBlock(reader, bytes, status);
  if (!output || !present || status.isFatal()) return;
  // Sizes must match exactly: 8 bytes for a 12-byte block copy nothing, and the error makes call
  // give up the connection.
  if (bytes.size() != output->getSize()) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return;
  }
  if (!bytes.empty()) std::memcpy(output->getData(), bytes.data(), bytes.size());
}

// Writes a presence flag (1 or 0), then for present settings the class name, the byte count and
// the bytes. The name tells the receiver which class the bytes belong to, so settings whose class
// cannot be found are an error.
void writeSettings(tBufferObjectWriter& w, const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
  w.writeU32(settings ? 1 : 0, status);
  if (!settings || status.isFatal()) return;
  const nQVORB100::tClass* c = settings->getClass();
  if (!c) c = frameworkSettingsClassOf(*settings);
  if (!c) {
    QV_RAISE(status, nQVORB100::kStatusClassNotFound, nQVMRL100::kRuntimeComponent, nullptr);
    return;
  }
  // Serialised into a buffer of their own first, because the count has to go out ahead of the
  // bytes.
  tBufferObjectWriter bytes;
  settings->writeExternal(bytes, status);
  writeText(w, c->getName(), status);
  w.writeU32(static_cast<u32>(bytes.size()), status);
  for (std::size_t i = 0; i < bytes.size(); ++i) w.writeU8(bytes.data()[i], status);
}
}  // namespace

void tRemoteRuntime::connect(tStatus2& status) { connection_.open(host_.c_str(), status); }

// Sends an operation without arguments whose reply is only a status, hence no results function.
void tRemoteRuntime::simple(eRemoteOp op, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 local;
  const tBufferObjectWriter w = requestOf(op, local);
  if (local.isFatal()) {
    status.merge(local);
    return;
  }
  connection_.call(w, nullptr, status);
}

// Answers `none` whenever status ends up fatal, even if the reply did carry a number, so callers
// choose a value that cannot mislead.
u32 tRemoteRuntime::askU32(eRemoteOp op, u32 none, tStatus2& status) {
  if (status.isFatal()) return none;
  tStatus2 local;
  const tBufferObjectWriter w = requestOf(op, local);
  if (local.isFatal()) {
    status.merge(local);
    return none;
  }
  u32 answer = none;
  connection_.call(
      w, [&](iObjectReader& r, tStatus2& s) { answer = r.readU32(s); }, status);
  return status.isFatal() ? none : answer;
}

// A supervisor is an object in the server's process, so no pointer to it can be handed out here.
nQVMRL100::iPrimitiveSupervisor* tRemoteRuntime::getPrimitiveSupervisor(u32, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  QV_RAISE(status, nQVMRL100::kStatusNotOffered, nQVMRL100::kRuntimeComponent, nullptr);
  return nullptr;
}

// Sends the whole change list as one request. If any change fails to encode, the loop stops and
// nothing is sent, so the server never sees part of a list.
void tRemoteRuntime::apply(const nQVMRL100::iRuntimeSpecificationChangeList& changes, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kApply, local);
  w.writeU32(changes.getChangeCount(), local);
  for (u32 i = 0; i < changes.getChangeCount() && local.isNotFatal(); ++i) {
    const auto change = changes.getChange(i);
    w.writeU32(static_cast<u32>(change.kind), local);
    w.writeU32(change.primitiveID, local);
    writeSettings(w, change.settings, local);
    writeText(w, change.supervisorClassName, local);
    // An absent environment is written as the default one (0, 0, empty name), which keeps the same
    // fields in each change.
    const nQVMRL100::tEnvironmentID none;
    (change.environment ? *change.environment : none).writeExternal(w, local);
    w.writeU32(change.flag, local);
  }
  if (local.isFatal()) {
    status.merge(local);
    return;
  }
  connection_.call(w, nullptr, status);
}

void tRemoteRuntime::reserve(tStatus2& status) { simple(eRemoteOp::kReserve, status); }
void tRemoteRuntime::commit(tStatus2& status) { simple(eRemoteOp::kCommit, status); }
void tRemoteRuntime::uncommit(tStatus2& status) { simple(eRemoteOp::kUncommit, status); }
void tRemoteRuntime::unreserve(tStatus2& status) { simple(eRemoteOp::kUnreserve, status); }
void tRemoteRuntime::start(tStatus2& status) {
  // Taken from the local clock before the request goes out; readStream adds the server's start
  // offset to it. A call that arrives with an error sends nothing and keeps the earlier time.
  if (status.isNotFatal()) startedNs_ = nQVPAL100::currentClock().nowNanoseconds();
  simple(eRemoteOp::kStart, status);
}
void tRemoteRuntime::stop(tStatus2& status) { simple(eRemoteOp::kStop, status); }
void tRemoteRuntime::synchronize(tStatus2& status) { simple(eRemoteOp::kSynchronize, status); }
void tRemoteRuntime::removeAll(tStatus2& status) { simple(eRemoteOp::kRemoveAll, status); }

void tRemoteRuntime::control(const tPrimitiveControl& target, nQVMRL100::tFixedSizeControlParameterBlock* input,
                             nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kControl, local);
  w.writeU32(target.primitiveID, local);
  w.writeU32(target.code, local);
  // Both blocks go into the request, input first; a null output is allowed, and the reply's block
  // is then dropped.
  writeBlock(w, input, local);
  writeBlock(w, output, local);
  if (local.isFatal()) {
    status.merge(local);
    return;
  }
  connection_.call(
      w, [&](iObjectReader& r, tStatus2& s) { readOutput(r, output, s); }, status);
}

u32 tRemoteRuntime::getState(tStatus2& status) { return askU32(eRemoteOp::kGetState, 0, status); }

u32 tRemoteRuntime::newPrimitiveID(tStatus2& status) {
  return askU32(eRemoteOp::kNewPrimitiveID, nQVMRL100::kNoPrimitiveID, status);
}

void tRemoteRuntime::removePrimitive(u32 primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kRemovePrimitive, local);
  w.writeU32(primitiveID, local);
  if (local.isFatal()) {
    status.merge(local);
    return;
  }
  connection_.call(w, nullptr, status);
}

// Reads up to `scans` scans into data, which must have room for scans * scanBytes bytes. The
// stamps are cleared even when status already holds an error, so old ones are not mistaken for
// new.
u32 tRemoteRuntime::readStream(u32 primitiveID, u32 scans, u32 scanBytes, u32 timeoutMs, u8* data,
                               nQVMSRL100::tStreamStamps& stamps, tStatus2& status) {
  stamps = {};
  if (status.isFatal()) return 0;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kReadStream, local);
  for (const u32 v : {primitiveID, scans, scanBytes, timeoutMs}) w.writeU32(v, local);
  if (local.isFatal()) {
    status.merge(local);
    return 0;
  }
  u32 n = 0;
  connection_.call(
      w,
      [&](iObjectReader& r, tStatus2& s) {
        n = r.readU32(s);
        stamps.buffered = r.readU32(s) != 0;
        stamps.rate = r.readF64(s);
        stamps.started = r.readU32(s) != 0;
        // The reply gives the start relative to the runtime's start: with startedNs_ at 5000000000
        // and 20000 in the reply, the stamp is 5000020000 on the local clock.
        stamps.acquisitionStartNs = startedNs_ + r.read64(s);
        for (nQVPAL100::tSSTimeAbsolute* t : {&stamps.t0, &stamps.dt}) {
          t->low = r.read64(s);
          t->high = r.read64(s);
        }
        // The byte count has to equal n * scanBytes, for example 40 for 10 scans of 4 bytes. It is
        // computed in size_t so that a large product does not wrap at 32 bits, and it is checked
        // before data is touched.
        tBytes bytes;
        readBlock(r, bytes, s);
        // The server sends no more than was asked for.
        if (s.isNotFatal() && (n > scans || bytes.size() != std::size_t{n} * scanBytes))
          s.setCode(nQVORB100::kStatusEndOfInput);
        if (s.isNotFatal() && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
      },
      status);
  // An error does not hide scans that arrived: 40 of 100 sent along with a server error still
  // answer 40. A count above the request comes from a rejected reply and answers 0.
  return status.isFatal() && n > scans ? 0 : n;
}

u32 tRemoteRuntime::writeStream(u32 primitiveID, u32 count, u32 channelCount, const u8* data, u32 bytes,
                                tStatus2& status) {
  if (status.isFatal()) return 0;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kWriteStream, local);
  // The byte count comes last, directly ahead of the bytes it describes.
  for (const u32 v : {primitiveID, count, channelCount, 1u, bytes}) w.writeU32(v, local);
  for (u32 i = 0; i < bytes; ++i) w.writeU8(data[i], local);
  if (local.isFatal()) {
    status.merge(local);
    return 0;
  }
  u32 written = 0;
  connection_.call(
      w, [&](iObjectReader& r, tStatus2& s) { written = r.readU32(s); }, status);
  // Returned even when status is fatal, so a caller can see how much was taken before an error; 0
  // when no reply was read.
  return written;
}

void tRemoteRuntime::readDACs(const nQVORB100::tGUID& device, std::vector<tServedDACWrite>& writes,
                              tServedEngineState& state, tStatus2& status) {
  // Cleared before the status check, so the caller never sees entries of an earlier call. state,
  // by contrast, changes only when a reply is decoded.
  writes.clear();
  if (status.isFatal()) return;
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kReadDACs, local);
  nQVORB100::writeGUID(w, device, local);
  if (local.isFatal()) {
    status.merge(local);
    return;
  }
  connection_.call(
      w,
      [&](iObjectReader& r, tStatus2& s) {
        state.running = r.readU32(s) != 0;
        state.underflow = r.readU32(s) != 0;
        state.updates = r.read64(s);
        const u32 count = r.readU32(s);
        // Stopping at the first failed read bounds the loop: a count of 0xFFFFFFFF in a short
        // reply ends where the data does.
        for (u32 i = 0; i < count && s.isNotFatal(); ++i) {
          tServedDACWrite d{};
          d.dac = r.readU32(s);
          d.code = r.readU32(s);
          d.update = r.read64(s);
          d.time = r.read64(s);
          d.volts = r.readF64(s);
          // Only a record that was read whole is kept.
          if (s.isNotFatal()) writes.push_back(d);
        }
      },
      status);
}

void listRemoteDevices(const char* hostName, nQVPAL100::tVector<tRemoteDevice>& devices, tStatus2& status) {
  devices.clear();
  if (status.isFatal()) return;
  tRemoteConnection connection;
  // No check is needed here: if open or the encoding fails, status is fatal and call returns
  // without sending. The connection closes when the function returns.
  connection.open(hostName, status);
  tStatus2 local;
  const tBufferObjectWriter w = requestOf(eRemoteOp::kListDevices, local);
  status.merge(local);
  connection.call(
      w,
      [&](iObjectReader& r, tStatus2& s) {
        const u32 count = r.readU32(s);
        for (u32 i = 0; i < count && s.isNotFatal(); ++i) {
          tRemoteDevice d{};
          d.deviceNumber = r.readU32(s);
          d.productID = r.readU32(s);
          d.guid = nQVORB100::readGUID(r, s);
          if (s.isNotFatal() && !devices.push_back(d)) s.setCode(nQVPAL100::kStatusMemoryFull);
        }
      },
      status);
}

// Sends a control code to the driver of the device with this GUID, without a runtime; output is
// filled only if the reply's block has exactly its size.
void controlRemoteDriver(const char* hostName, const nQVORB100::tGUID& device, u32 code,
                         nQVMRL100::tFixedSizeControlParameterBlock* input,
                         nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  tRemoteConnection connection;
  connection.open(hostName, status);
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kDriverControl, local);
  nQVORB100::writeGUID(w, device, local);
  w.writeU32(code, local);
  writeBlock(w, input, local);
  writeBlock(w, output, local);
  status.merge(local);
  connection.call(
      w, [&](iObjectReader& r, tStatus2& s) { readOutput(r, output, s); }, status);
}

// Answers the number the server reports, but also 0 on failure, so status must be checked before 0
// is taken as idle. The reply is awaited for the default timeout, which milliseconds does not
// extend.
u32 awaitRemoteHostIdle(const char* hostName, u32 milliseconds, tStatus2& status) {
  if (status.isFatal()) return 0;
  tRemoteConnection connection;
  connection.open(hostName, status);
  tStatus2 local;
  tBufferObjectWriter w = requestOf(eRemoteOp::kAwaitIdle, local);
  w.writeU32(milliseconds, local);
  status.merge(local);
  u32 others = 0;
  connection.call(
      w, [&](iObjectReader& r, tStatus2& s) { others = r.readU32(s); }, status);
  return others;
}
}  // namespace nQVMRL110
