/*
 * Supplies helpers that test the host, build pipeline names and pass errors between statuses,
 * taking source and line from the caller so that an error is recorded there and not here.
 */
#include "qvtnru/calibration/calibrationRuntime.h"

#include "framework/mrl/runtimeStatus.h"
#include "qvtnru/support/stringConversion.h"
#include "qvtnru/support/tStatusRecord.h"

namespace nQVTNR100 {
bool isLocalHost(const char* host, nQVMDBG100::tStatus2& status) {
  bool local = false;
  withStatusRecord(status, [&](tStatusRecord& record) { local = isLocalMachineName(host, record); });
  return local;
}

bool buildPipelineName(nQVPAL100::tString& text, const char* prefix, const char* middle,
                       const nQVORB100::tGUID& device) {
  char guid[40];
  device.toText(guid);
  text.clear();
  // Each append runs only while ok holds, so the first failure ends the text.
  bool ok = text.append(prefix);
  if (middle) ok = ok && text.append(middle) && text.append("::");
  ok = ok && text.append(guid);
  return ok && !text.failed();
}

void raiseIfBeats(nQVMDBG100::tStatus2& target, const nQVMDBG100::tStatus2& local, const char* source, i32 line) {
  if (local.getCode() != 0) raiseAtLine(target, local.getCode(), source, line);
}

void replaceReservationConflict(nQVMDBG100::tStatus2& status, const char* source, i32 line) {
  if (status.getCode() != nQVMRL100::kStatusResourceReserved) return;
  // Cleared first, because a raise has no effect over an error the status already holds.
  status.clear();
  raiseAtLine(status, kStatusReservedElsewhereCal, source, line);
}
}  // namespace nQVTNR100
