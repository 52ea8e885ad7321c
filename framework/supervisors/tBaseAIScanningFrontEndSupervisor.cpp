/*
 * Keeps a scan list and writes it into the board's scan memory through the calibration window.
 * applySettings decodes the entries; program empties the memory and appends them in order, stage
 * filling the pending registers for each. control changes a single entry, and once the memory is
 * programmed it also replaces the entry there and logs the first scan affected in running_. commit
 * has to map the window before program can work.
 */
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"

#include <cmath>

#include "framework/supervisors/tCalibrationWindow.h"

namespace nQVTNR100 {
namespace {
using nQVMRL110::tCalibrationWindow;

// The value is mantissa times a power of ten, so 25 with exponent -1 gives 2.5. The unit code is
// read although unused, which leaves the reader at the next field.
f64 readExact(nQVORB100::iObjectReader& r, nQVMDBG100::tStatus2& status) {
  const i32 mantissa = r.readI32(status);
  const i16 exponent = r.readI16(status);
  r.readI16(status);  // unit code: volts
  return mantissa * std::pow(10.0, exponent);
}

f64 readExact(nQVMRL100::tDelegatingControlParameterBlock& in, nQVMDBG100::tStatus2& status) {
  const i32 mantissa = in.readI32(status);
  // The block delivers the exponent as a u16, and the cast brings its sign back: 0xFFFF becomes
  // -1.
  const i16 exponent = static_cast<i16>(in.readU16(status));
  in.readU16(status);  // unit code: volts
  return mantissa * std::pow(10.0, exponent);
}

void skipU32(nQVORB100::iObjectReader& r, u32 n, nQVMDBG100::tStatus2& status) {
  for (u32 i = 0; i < n; ++i) r.readU32(status);
}

// A count list of u32 values; -50003 for a count beyond the input.
void skipList(nQVORB100::iObjectReader& r, nQVMDBG100::tStatus2& status) {
  const u32 n = r.readU32(status);
  // The count is checked against the remaining input before the loop, so a corrupt one cannot
  // cause billions of reads.
  if (status.isNotFatal() && !r.canHold(n, nQVORB100::eValueKind::kU32)) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return;
  }
  skipU32(r, n, status);
}
}  // namespace

void tBaseAIScanningFrontEndSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                      nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  const u32 count = r.readU32(status);
  if (status.isFatal()) return;
  nQVPAL100::tVector<tEntry> entries;
  // The count comes from the input, so it is tested before it sizes an allocation. The same test
  // then tells the two failures apart: too little input or too little memory.
  if (!r.canHold(count, nQVORB100::eValueKind::kU32) || !entries.reserve(count)) {
    raise(status,
          r.canHold(count, nQVORB100::eValueKind::kU32) ? nQVPAL100::kStatusMemoryFull : nQVORB100::kStatusEndOfInput);
    return;
  }
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) {
    tEntry e{};
    skipU32(r, 3, status);
    e.low = readExact(r, status);
    e.high = readExact(r, status);
    // The record holds the negative code before the positive one, whereas the block of
    // kControlCodesChange holds them the other way round.
    e.negative = static_cast<u32>(r.readI32(status));
    e.positive = static_cast<u32>(r.readI32(status));
    skipU32(r, 9, status);  // positions 7 to 15
    readExact(r, status);   // position 16
    skipU32(r, 2, status);
    skipList(r, status);
    entries.push_back(e);
  }
  r.readU32(status);  // interval
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // The old list is replaced only after the full record has decoded, so a failed call leaves it in
  // place.
  entries_ = std::move(entries);
  join(identifier, status);
}

void tBaseAIScanningFrontEndSupervisor::commit(nQVMDBG100::tStatus2& status) {
  window_.map(getDevice(), nQVMRL110::tDeviceWindow::kCalibrationWindow, status);
}

void tBaseAIScanningFrontEndSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  // clear writes a register, so it has to run while the window is still mapped.
  clear();
  window_.unmap();
}

void tBaseAIScanningFrontEndSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
                                                nQVMRL100::tFixedSizeControlParameterBlock* output,
                                                nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (action >= kControlCommit && action <= kControlUncommit) return;
  if ((action != kControlRangeChange && action != kControlCodesChange) || !input) {
    raise(status, nQVMRL100::kStatusNotOffered);
    return;
  }
  nQVMRL100::tDelegatingControlParameterBlock in(*input);
  const u32 index = in.readU32(status);
  tEntry changed{};
  if (action == kControlRangeChange) {
    changed.low = readExact(in, status);
    changed.high = readExact(in, status);
  } else {
    changed.positive = in.readU32(status);
    changed.negative = in.readU32(status);
  }
  if (status.isFatal()) return;
  // A code above 0 is not fatal and gets past the check before this one, so it is refused here. An
  // index equal to the entry count is refused too: with 3 entries, 0 to 2 are accepted.
  if (status.getCode() > 0 || index >= entries_.size()) {
    raise(status, nQVORB100::kStatusEndOfInput);
    return;
  }
  // The change is made on a copy that keeps the fields the action does not touch. A refusal
  // further down then leaves the stored entry as it was.
  tEntry entry = entries_[index];
  if (action == kControlRangeChange) {
    entry.low = changed.low;
    entry.high = changed.high;
  } else {
    entry.positive = changed.positive;
    entry.negative = changed.negative;
  }
  // A prepared scan memory takes the entry at once: the acquisition goes on with it.
  if (programmed_) {
    // The reader takes the scaling the entries have before this change.
    if (listener_) listener_(listenerContext_, status);
    if (status.isFatal()) return;
    // Room for the log entry is secured before the board is touched, so nothing can fail between
    // the replacement and its record.
    if (!running_.reserve(running_.size() + 1)) {
      raise(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
    if (!stage(entry, status)) return;
    window_.write(tCalibrationWindow::kScanReplace, static_cast<u16>(index));
    recordRunningChange(index);
  }
  entries_[index] = entry;
  ++changes_;
  if (output) nQVMRL100::tDelegatingControlParameterBlock(*output).writeU32(0, status);
}

// Entry `index` of scan s is conversion s x entries + index of the scan memory: the first scan
// converted after the change is the first whose conversion of the entry came after it.
void tBaseAIScanningFrontEndSupervisor::recordRunningChange(u32 index) {
  // The conversions made before the replacement, put together as a 48-bit number from three 16-bit
  // registers.
  const u64 before = u64(window_.read(tCalibrationWindow::kScanReplacedLow)) |
                     u64(window_.read(tCalibrationWindow::kScanReplacedMiddle)) << 16 |
                     u64(window_.read(tCalibrationWindow::kScanReplacedHigh)) << 32;
  const u64 length = entries_.size();
  // This rounds (before - index) / length up. With 4 entries, index 1 and 9 conversions made,
  // conversions 1 and 5 used the old entry, and (9 - 1 + 3) / 4 gives scan 2. The separate case
  // for a small count keeps the unsigned subtraction from wrapping.
  const u64 firstScan = before <= index ? 0 : (before - index + length - 1) / length;
  running_.push_back({index, firstScan});  // reserved
}

// Writes entry `e` into the scan memory's pending entry; -50003 for a range it cannot hold.
bool tBaseAIScanningFrontEndSupervisor::stage(const tEntry& e, nQVMDBG100::tStatus2& status) const {
  // The scan memory takes one magnitude and a polarity flag. The magnitude is the high end or,
  // when that is not positive, the low end with its sign turned. For -10 V to 10 V it is 10000000
  // microvolts, 0x989680, written as 0x9680 and then 0x0098.
  const f64 high = e.high > 0.0 ? e.high : -e.low;
  const f64 microvolts = std::round((high > 0.0 ? high : 0.0) * 1e6);
  // The limit is the largest u32; converting a greater f64 to u32 would be undefined.
  if (microvolts > 4294967295.0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return false;
  }
  const u32 uv = static_cast<u32>(microvolts);
  window_.write(tCalibrationWindow::kScanPositive, static_cast<u16>(e.positive));
  window_.write(tCalibrationWindow::kScanNegative, static_cast<u16>(e.negative));
  window_.write(tCalibrationWindow::kScanRangeLow, static_cast<u16>(uv));
  window_.write(tCalibrationWindow::kScanRangeHigh, static_cast<u16>(uv >> 16));
  window_.write(tCalibrationWindow::kScanFlags, e.low < 0.0 ? 0 : tCalibrationWindow::kScanFlagUnipolar);
  return true;
}

void tBaseAIScanningFrontEndSupervisor::program(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!window_.isMapped()) {
    raise(status, nQVMRL110::kStatusSupervisorState);
    return;
  }
  // The memory is emptied first because kScanAppend adds to what is there; a second preparation
  // would otherwise follow the old list.
  window_.write(tCalibrationWindow::kScanControl, 1);
  programmed_ = false;
  running_.clear();
  for (const tEntry& e : entries_) {
    if (!stage(e, status)) return;
    window_.write(tCalibrationWindow::kScanAppend, 0);
  }
  // Set only when every entry is in. After a failure halfway, control changes entries_ alone and
  // leaves the board as it is.
  programmed_ = true;
}

void tBaseAIScanningFrontEndSupervisor::clear() {
  window_.write(tCalibrationWindow::kScanControl, 1);
  programmed_ = false;
  // The log goes with the scan memory, so a reader has to fetch the running changes before this.
  running_.clear();
}
}  // namespace nQVTNR100
