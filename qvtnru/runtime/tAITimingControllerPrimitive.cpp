/*
 * Issues the software converts of on-demand reads. commit asks a kernel listener for the convert
 * mode and two more words, then picks the matching convert function; convert runs that function
 * and synchronises the bus. The state follows the calls: commit leads to 2, start to 3, stop back
 * to 2 and uncommit to 1. setConvertMode replaces the function without an exchange, and
 * setPolarity works on the chip's registers alone.
 */
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"

#include "framework/pal/tBus.h"
#include "framework/pal/tProcessUtility.h"
#include "qvtnru/runtime/tKernelExchange.h"

namespace nQVTNP100 {
using nQVZRK200::tMemMappedZRK;
using nQVZRK200::tZRKHelper;

namespace {
constexpr u32 kConvertModeOp = 1;
constexpr u32 kRegisterConfigAccess = tMemMappedZRK::kConfigAccessRegister;
constexpr u32 kRegisterAIConfig = tMemMappedZRK::kAIConfigRegister;
constexpr u16 kOpenConfigAccess = 16;
constexpr u16 kCloseConfigAccess = 256;

void strobeConvert(tZRKHelper* helper, nQVMDBG100::tStatus2& status) { helper->aiStrobeConvertSync(status); }
void writeConvert4(tZRKHelper* helper, nQVMDBG100::tStatus2& status) {
  helper->getRegisters()->writeStrobe(4, status);
}
void writeConvert1(tZRKHelper* helper, nQVMDBG100::tStatus2& status) {
  helper->getRegisters()->writeStrobe(1, status);
}
}  // namespace

// A null board, or a board without an AI record, passes a null timing record to the base. If
// status is already fatal, the state keeps its construction value.
tAITimingControllerPrimitive::tAITimingControllerPrimitive(const nQVTNR100::tBoardDescriptor* board,
                                                           nQVPAL100::tBus* bus, tMemMappedZRK* registers,
                                                           tZRKHelper* helper, nQVMDBG100::tStatus2& status)
    : tBaseAITimingControllerPrimitive(board && board->ai ? board->ai->timingController : nullptr),
      bus_(bus),
      board_(board),
      registers_(registers),
      helper_(helper) {
  if (status.isFatal()) return;
  state_.setState1();
  convertMode_ = 0;
}

void tAITimingControllerPrimitive::convert(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (convertFunction_) convertFunction_(helper_, status);
  // Without a bus this 0 is what reaches status; the synchronisation itself runs even when no
  // convert function is set.
  i32 code = 0;
  if (bus_) bus_->synchronize(&code);
  status.setCode(code);
}

void tAITimingControllerPrimitive::start(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) {
    // A start that arrives with a failure falls back to committed, so it never reads as running.
    state_.setState2();
    return;
  }
  state_.setState3();
}

void tAITimingControllerPrimitive::stop(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_.setState2();
}

void tAITimingControllerPrimitive::commit(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) {
    state_.setState1();
    return;
  }
  char name[kListenerNameSize];
  buildBusListenerName(bus_, kTimingControllerListener, name, status);
  u8 request[8];
  putU64(request, nQVPAL100::tProcessUtility::getCurrentProcessId());
  u8 reply[12];
  // Filled in beforehand because the mode word is read below even if the exchange fails.
  putU32(reply, 0);
  putU32(reply + 4, 1);
  putU32(reply + 8, 0);
  {
    tKernelExchange exchange(name, status);
    exchange.call(kConvertModeOp, request, sizeof request, reply, sizeof reply, status);
    exchange.close(status);
  }
  // The reply holds three 32-bit words: mode, finite-mode selector, scan limit. A mode of 0
  // matches no convert function, so after a first commit with the preset reply convert does
  // nothing but synchronise the bus.
  convertMode_ = getU32(reply);
  selectConvertFunction(convertMode_);
  if (status.isNotFatal()) {
    finiteModeSelector_ = getU32(reply + 4);
    state_.setState1();
    scanLimit_ = getU32(reply + 8);
    state_.setState1();
  }
  // Ends idle after a failed exchange and committed otherwise; selector and limit then keep their
  // earlier values on failure.
  if (status.isFatal()) {
    state_.setState1();
  } else {
    state_.setState2();
  }
}

void tAITimingControllerPrimitive::uncommit(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_.setState1();
}

void tAITimingControllerPrimitive::setConvertMode(u32 mode, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  convertMode_ = mode;
  selectConvertFunction(mode);
}

void tAITimingControllerPrimitive::selectConvertFunction(u32 mode) {
  switch (mode) {
    case kConvertStrobe:
      convertFunction_ = &strobeConvert;
      break;
    case kConvertWritten4:
      convertFunction_ = &writeConvert4;
      break;
    case kConvertWritten1:
      convertFunction_ = &writeConvert1;
      break;
    default:
      break;  // keeps the function it had
  }
}

void tAITimingControllerPrimitive::setPolarity(u16 p, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  registers_->writeRegister(kRegisterConfigAccess, kOpenConfigAccess, status);
  // Only bit 0 of p counts: with an old value of 0x1234, p = 1 gives 0xD234 and p = 2 gives
  // 0x1234. The mask 0x3FFF preserves the other fourteen bits.
  const u16 bits = (p & 1u) ? 0xC000 : 0;
  const u16 old = registers_->getSoftCopy(kRegisterAIConfig);
  registers_->setSoftCopy(kRegisterAIConfig, static_cast<u16>((old & 0x3FFF) | bits), status);
  // The chip is written only if the soft copy is marked dirty, and that write stays between the
  // two configuration-access writes.
  if (registers_->isDirty(kRegisterAIConfig))
    registers_->writeRegister(kRegisterAIConfig, registers_->getSoftCopy(kRegisterAIConfig), status);
  registers_->writeRegister(kRegisterConfigAccess, kCloseConfigAccess, status);
}
}  // namespace nQVTNP100
