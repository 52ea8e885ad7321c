/*
 * Answers calibration calls from the board descriptor and one session token alone. initialize
 * stores the descriptor, whose two flags then decide whether external and self calibration are
 * accepted or raise kStatusCalibrationNotOffered. openSession registers this object with the token
 * manager and closeSession or the destructor removes it; token_ is 0 while no session is open. The
 * other operations do not ask for an open session.
 */
#include "qvtnru/calibration/tSimulatedCalibrationManager.h"

#include "framework/cal/tTokenManager.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/cal/managers/tSimulatedCalibrationManager";
// The simulated manager accepts one unit more than the local one.
constexpr u32 kSimulatedPasswordLength = 5;

// Raises the code only on a status that is not yet fatal, so an earlier error stays the one
// reported.
void raiseIfClear(tStatus2& status, i32 code) {
  if (status.isNotFatal()) raiseAtLine(status, code, kSource, 0);
}
}  // namespace

tSimulatedCalibrationManager::~tSimulatedCalibrationManager() {
  // A session still open is withdrawn here, or its token would go on referring to a destroyed
  // object.
  if (token_ != 0) {
    tStatus2 discarded;
    nQVMSAI100::tTokenManager::deleteToken(token_, discarded);
  }
}

// A board without a calibration record offers nothing either.
bool tSimulatedCalibrationManager::externalOffered() const {
  return board_ && board_->calibration && board_->calibration->externalCalibrationFlag != 0;
}
bool tSimulatedCalibrationManager::selfOffered() const {
  return board_ && board_->calibration && board_->calibration->selfCalibrationFlag != 0;
}

void tSimulatedCalibrationManager::initialize(const nQVORB100::tGUID& device, const tBoardDescriptor* board,
                                              nQVMRL120::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  // The host name is stored first: if that fails on a new manager, board_ stays null and both
  // calibrations remain refused. Only the pointer to the board is kept, so the descriptor must
  // outlive this object.
  if (!host_.assign(proxy.getHostName(status))) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
    return;
  }
  device_ = device;
  board_ = board;
}

// The reference voltage is ignored; success means only that the board offers external calibration.
void tSimulatedCalibrationManager::externalCalibrate(f64, tStatus2& status) {
  if (!externalOffered()) raiseIfClear(status, kStatusCalibrationNotOffered);
}

// The password is not checked. On a refusal the caller's token is left as it was.
void tSimulatedCalibrationManager::openSession(const nQVPAL100::tWString&, u32& token, tStatus2& status) {
  if (status.isFatal()) return;
  if (!externalOffered()) {
    raiseAtLine(status, kStatusCalibrationNotOffered, kSource, 0);
    return;
  }
  if (token_ != 0) {
    raiseAtLine(status, kStatusSessionAlreadyOpen, kSource, 0);
    return;
  }
  // With virtual inheritance the interface part may lie at another address than this, so the cast
  // fixes which pointer is registered.
  token_ = nQVMSAI100::tTokenManager::addPointer(static_cast<nQVCAL100::iCalibrationManager*>(this), status);
  token = token_;
}

void tSimulatedCalibrationManager::closeSession(u32, u32& token, tStatus2& status) {
  if (status.isFatal()) return;
  // The test for 0 matters after a close, when both tokens are 0 and would match: a second close
  // is refused with kStatusWrongSessionToken.
  if (token != token_ || token_ == 0) {
    raiseAtLine(status, kStatusWrongSessionToken, kSource, 0);
    return;
  }
  nQVMSAI100::tTokenManager::deleteToken(token_, status);
  token_ = 0;
  token = 0;
  if (!externalOffered()) raiseIfClear(status, kStatusCalibrationNotOffered);
}

nQVPAL100::tSSTimeAbsolute tSimulatedCalibrationManager::getCalibrationTime(u32, tStatus2&) { return {}; }

f64 tSimulatedCalibrationManager::getCalibrationTemperature(u32, tStatus2&) { return 0.0; }

// Five units pass and six are refused. The old password is not compared and the new one is not
// stored.
void tSimulatedCalibrationManager::changePassword(const nQVPAL100::tWString&, const nQVPAL100::tWString& newPassword,
                                                  tStatus2& status) {
  if (newPassword.length() > kSimulatedPasswordLength) raiseIfClear(status, kStatusPasswordTooLong);
}

nQVPAL100::tWString tSimulatedCalibrationManager::readTextRecord(tStatus2&) { return {}; }

// The text is dropped, so readTextRecord still returns an empty one afterwards.
void tSimulatedCalibrationManager::writeTextRecord(const nQVPAL100::tWString&, tStatus2&) {}

u32 tSimulatedCalibrationManager::getMaximumTextLength(tStatus2& status) {
  return status.isFatal() ? 0 : kMaximumTextLength;
}

u32 tSimulatedCalibrationManager::isSelfCalibrationSupported(tStatus2& status) {
  return status.isNotFatal() && selfOffered() ? 1 : 0;
}

void tSimulatedCalibrationManager::selfCalibrate(tStatus2& status) {
  if (!selfOffered()) raiseIfClear(status, kStatusCalibrationNotOffered);
}

// Returns 0 without raising anything when there is no board or record, which a caller cannot tell
// from a stored word of 0.
u32 tSimulatedCalibrationManager::getCalibrationDescriptorWord(tStatus2& status) {
  if (status.isFatal() || !board_ || !board_->calibration) return 0;
  return board_->calibration->calibrationDescriptorWord;
}

void tSimulatedCalibrationManager::restoreExternalCalibration(tStatus2& status) {
  if (!externalOffered()) raiseIfClear(status, kStatusCalibrationNotOffered);
}
}  // namespace nQVTNR100
