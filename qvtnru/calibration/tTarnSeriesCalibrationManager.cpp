/*
 * Serves calibration requests for one board through its EEPROM and, for an actual calibration,
 * through a stack of runtime managers that buildStack makes and tearDown removes. initialize must
 * come first, since it supplies the board descriptor and the driver proxy. A self-calibration is
 * complete in one call: it builds, measures, records through finishRun and tears down. An external
 * calibration spans a session: openSession checks the password, externalCalibrate leaves its stack
 * and hold in place, and closeSession records or cancels the result. The flags lastRunSucceeded_,
 * externalRun_ and externalInSession_ carry what happened to finishRun.
 */
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"

#include "framework/cal/tTokenManager.h"
#include "framework/pal/tPALSysInfo.h"
#include "qvtnru/calibration/calibrationRuntimes.h"
#include "qvtnru/calibration/temperatureSensor.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;
using nQVPAL100::tWString;

namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/zrk/tarnseries/tTarnSeriesCalibrationManager";
constexpr u32 kTemperatureDivisor = 1000;
constexpr u32 kSettleTime = 50;
constexpr char16_t kTemperatureChannel[] = u"_board_temp_sensor";
constexpr tExactInterval kTenVoltRange{{-10, 0, 1}, {10, 0, 1}};

// Runs `step` on a fresh status and merges it into `target`.
template <class F>
void merged(tStatus2& target, F&& step) {
  // Methods here return early on a fatal status, so cleanup run directly on a failed target could
  // be skipped. The fresh status lets the step run, and the merge still reports its error.
  tStatus2 local;
  step(local);
  target.merge(local);
}

// Replaces a caldac search that could not bracket its target by the code of the calibration kind.
void replaceCannotBracket(tStatus2& status, i32 code) {
  if (status.getCode() != kStatusCaldacCannotBracket) return;
  status.clear();
  raiseAtLine(status, code, kSource, 0);
}

u32 unitsIn(const u8 (&record)[kEEPROMRecordSize]) {
  // Both bytes are tested together, so a unit with a zero low byte does not end the text: 41 00 00
  // 01 00 00 counts as two units, 0x0041 and 0x0100. The bound comes first because a full record
  // has no zero unit.
  u32 n = 0;
  while (n < kRecordUnits && (record[2 * n] | record[2 * n + 1]) != 0) ++n;
  return n;
}

bool recordMatches(const u8 (&record)[kEEPROMRecordSize], const tWString& password) {
  // Lengths are compared before units, so a prefix does not match, nor does a password longer than
  // the five units a record can hold.
  const u32 n = unitsIn(record);
  if (n != password.length()) return false;
  for (u32 i = 0; i < n; ++i)
    if (static_cast<char16_t>(record[2 * i] | (record[2 * i + 1] << 8)) != password[i]) return false;
  return true;
}

// The platform time in whole seconds, ties to even.
i64 nowInSeconds() {
  i32 code = 0;
  const nQVPAL100::tSSTimeAbsolute now = nQVPAL100::tPALSysInfo::getTime(&code);
  constexpr u64 kHalf = 0x8000000000000000ull;
  // low is the binary fraction of a second, so kHalf is 0.5 s. At exactly one half only an odd
  // second goes up: 7.5 becomes 8, and 6.5 stays 6.
  const bool up = now.low > kHalf || (now.low == kHalf && (now.high & 1) != 0);
  return static_cast<i64>(now.high + (up ? 1 : 0));
}

f64 codeToCelsius(u32 code, const tBoardDescriptor* board) {
  const u32 bits = board->ai->converter->adc->resolutionBits;
  // The code is scaled to a 20 V span, then read as 0.5 V at 0 degrees plus 10 mV per degree. With
  // 16 bits, code 2458 gives about 0.75 V and so about 25 degrees.
  const f64 volts = code * 20.0 / static_cast<f64>(1ull << bits);
  return (volts - 0.5) * 100.0;
}
}  // namespace

void recordFromString(const tWString& text, u8 (&record)[kEEPROMRecordSize]) {
  // Clearing the whole record first means that a short text leaves no stale bytes behind its end.
  // "Ab" becomes 41 00 62 00 followed by zeros.
  for (u8& b : record) b = 0;
  // Units past the fifth are dropped without notice, so callers that care must check the length
  // themselves, as changePassword and writeTextRecord do.
  for (u32 i = 0; i < kRecordUnits; ++i) {
    const char16_t unit = i < text.length() ? text[i] : u'\0';
    record[2 * i] = static_cast<u8>(unit & 0xFF);
    record[2 * i + 1] = static_cast<u8>(unit >> 8);
    if (unit == u'\0') break;
  }
}

tWString stringFromRecord(const u8 (&record)[kEEPROMRecordSize], tStatus2& status) {
  tWString text;
  const u32 n = unitsIn(record);
  for (u32 i = 0; i < n; ++i) text.append(static_cast<char16_t>(record[2 * i] | (record[2 * i + 1] << 8)));
  // Append failures are checked once after the loop, and a partly built string is never returned.
  if (text.failed()) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
    return {};
  }
  return text;
}

tTarnSeriesCalibrationManager::~tTarnSeriesCalibrationManager() {
  // The stack goes first because the AI manager was created on *proxy_, which is deleted next.
  // Errors have no receiver here and are dropped.
  tearDown(nullptr);
  delete proxy_;
  if (token_ != 0) {
    tStatus2 discarded;
    nQVMSAI100::tTokenManager::deleteToken(token_, discarded);
  }
}

bool tTarnSeriesCalibrationManager::ready(tStatus2& status) {
  // An earlier fatal status is left as it is, so the caller sees the first cause and not a missing
  // board.
  if (status.isFatal()) return false;
  if (board_ && proxy_) return true;
  raiseAtLine(status, kProductNotInCatalogue, kSource, 0);
  return false;
}

void tTarnSeriesCalibrationManager::initialize(const nQVORB100::tGUID& device, const tBoardDescriptor* board,
                                               nQVMRL120::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  eepromReadOpen_ = 0;
  device_ = device;
  board_ = board;
  // The manager keeps its own duplicate, which the destructor deletes; the caller's proxy is not
  // stored.
  proxy_ = proxy.duplicate(status);
  if (status.isNotFatal() && proxy_ && !host_.assign(proxy_->getHostName(status)))
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
}

void tTarnSeriesCalibrationManager::ensureEEPROM(tStatus2& status) {
  // The manager is created once and reused until tearDown. Creation can fail, so callers test
  // eeprom_ before they use it.
  if (eeprom_ || !ready(status)) return;
  eeprom_ = new tEEPROMRuntimeManager(host_.c_str(), device_, board_->productID, status);
  if (!eeprom_) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
}

void tTarnSeriesCalibrationManager::openForReading(tStatus2& status) {
  // eepromReadOpen_ lets several reads share one open. Whoever stops the EEPROM must clear the
  // flag, or the next read would skip its open and start.
  if (status.isFatal() || eepromReadOpen_ || !eeprom_) return;
  eeprom_->open(kEEPROMModeOrdinary, status);
  eeprom_->start(status);
  eepromReadOpen_ = 1;
}

void tTarnSeriesCalibrationManager::stopMerged(tStatus2& status) {
  // The stop is attempted even after a failed read, with its error merged into the caller's
  // status.
  if (eeprom_) merged(status, [&](tStatus2& s) { eeprom_->stop(s); });
  eepromReadOpen_ = 0;
}

void tTarnSeriesCalibrationManager::sendBare(u32 code, tStatus2& status) {
  // eeprom_ is dereferenced without a test, so callers must have made sure that it exists.
  if (status.isNotFatal()) sendBareEEPROMRequest(*eeprom_, code, status);
}

bool tTarnSeriesCalibrationManager::checkPassword(const tWString& password, tStatus2& status) {
  if (status.isFatal()) return false;
  ensureEEPROM(status);
  if (!eeprom_) return false;
  // This opens the external-calibration mode directly, bypassing openForReading and its flag, and
  // leaves the EEPROM started for the caller to stop or tear down. False with a non-fatal status
  // means a wrong password; false with a fatal one means that the check could not be made.
  eeprom_->open(kEEPROMModeExternalCalibration, status);
  eeprom_->start(status);
  u8 record[kEEPROMRecordSize] = {};
  eeprom_->readPassword(record, status);
  if (status.isFatal()) return false;
  if (recordMatches(record, password)) return true;
  eeprom_->readAlternatePassword(record, status);
  // An empty alternate record is no second password.
  if (status.isFatal() || unitsIn(record) == 0) return false;
  return recordMatches(record, password);
}

void tTarnSeriesCalibrationManager::openSession(const tWString& password, u32& token, tStatus2& status) {
  if (status.isFatal()) return;
  const bool open = token_ != 0;
  // The password is checked before the test for an open session, so a wrong password is reported
  // as such even while a session is open.
  const bool accepted = checkPassword(password, status);
  if (status.isFatal()) {
    // A failed attempt leaves an open session and its stack as they are.
    if (!open) merged(status, [&](tStatus2& s) { tearDown(&s); });
    return;
  }
  if (!accepted) {
    if (!open) tearDown(&status);
    raiseAtLine(status, kStatusPasswordNotAccepted, kSource, 0);
    return;
  }
  if (open) {
    raiseAtLine(status, kStatusSessionAlreadyOpen, kSource, 0);
    return;
  }
  // Cleared for the new session, so that finishRun can tell at its close whether an external
  // calibration was attempted in it.
  externalInSession_ = 0;
  token_ = nQVMSAI100::tTokenManager::addPointer(static_cast<nQVCAL100::iCalibrationManager*>(this), status);
  token = token_;
}

void tTarnSeriesCalibrationManager::closeSession(u32 cancel, u32& token, tStatus2& status) {
  if (status.isFatal()) return;
  if (token_ == 0 || token != token_) {
    raiseAtLine(status, kStatusWrongSessionToken, kSource, 0);
    return;
  }
  nQVMSAI100::tTokenManager::deleteToken(token_, status);
  // The session ends here, before the results are written, so a failure in finishRun cannot leave
  // it half open. The caller's token is cleared too.
  token_ = 0;
  token = 0;
  finishRun(cancel, 1, status);
  // The hold taken by externalCalibrate outlives the stack and is released last, even if finishRun
  // failed or the session was cancelled.
  if (control6Pending_ && proxy_) {
    merged(status, [&](tStatus2& s) { releaseCalibrationHold(*proxy_, controlCookie_, s); });
    control6Pending_ = 0;
  }
}

nQVPAL100::tSSTimeAbsolute tTarnSeriesCalibrationManager::getCalibrationTime(u32 external, tStatus2& status) {
  if (status.isFatal()) return {};
  ensureEEPROM(status);
  if (eeprom_) openForReading(status);
  if (status.isFatal()) return {};
  const i64 seconds = external ? eeprom_->readExternalCalibrationTime(status) : eeprom_->readSelfCalibrationTime(status);
  // A stored time of zero means that none was recorded. It is raised as an error, but the EEPROM
  // is still stopped below.
  if (seconds == 0 && status.isNotFatal())
    raiseAtLine(status, external ? kStatusNoExternalCalibrationTime : kStatusNoSelfCalibrationTime, kSource,
                0);
  stopMerged(status);
  return {0, static_cast<u64>(seconds)};
}

bool tTarnSeriesCalibrationManager::hasTemperatureSensor() const {
  // The channel list ends with a null pointer. A missing board or list counts as no sensor, and
  // channels without a name are passed over.
  const tChannelDescriptor* const* list = board_ && board_->channels ? board_->channels->internalAIChannels2 : nullptr;
  for (; list && *list; ++list)
    if ((*list)->name && std::u16string_view((*list)->name) == kTemperatureChannel) return true;
  return false;
}

f64 tTarnSeriesCalibrationManager::getCalibrationTemperature(u32 external, tStatus2& status) {
  if (!ready(status)) return 0.0;
  if (!hasTemperatureSensor()) {
    raiseAtLine(status, kStatusNoTemperatureSensor, kSource, 0);
    return 0.0;
  }
  ensureEEPROM(status);
  if (!eeprom_) return 0.0;
  openForReading(status);
  const u32 code = eeprom_->readInfoField(external ? kInfoFieldExternalTemperature : kInfoFieldSelfTemperature, status);
  // Code 0 stands for no recorded temperature. The conversion below still runs and yields -50.0,
  // so callers must look at the status before using the value.
  if (code == 0 && status.isNotFatal())
    raiseAtLine(status, external ? kStatusNoExternalCalibrationTemperature : kStatusNoSelfCalibrationTemperature,
                kSource, 0);
  const f64 celsius = codeToCelsius(code, board_);
  stopMerged(status);
  return celsius;
}

void tTarnSeriesCalibrationManager::changePassword(const tWString& oldPassword, const tWString& newPassword,
                                                   tStatus2& status) {
  ensureEEPROM(status);
  if (eeprom_) {
    eeprom_->open(kEEPROMModeExternalCalibration, status);
    eeprom_->start(status);
  }
  // The limit is four units although a record holds five, so a stored password is always followed
  // by a zero unit. The test precedes checkPassword, so an overlong new password is reported
  // before a wrong old one.
  if (newPassword.length() > kLocalPasswordLength) {
    if (status.isNotFatal()) raiseAtLine(status, kStatusPasswordTooLong, kSource, 0);
  } else if (!checkPassword(oldPassword, status)) {
    if (status.isNotFatal()) raiseAtLine(status, kStatusPasswordNotAccepted, kSource, 0);
  } else {
    u8 record[kEEPROMRecordSize];
    recordFromString(newPassword, record);
    // eeprom_ is not null here, because checkPassword returns false without it.
    eeprom_->writePassword(record, status);
  }
  stopMerged(status);
}

tWString tTarnSeriesCalibrationManager::readTextRecord(tStatus2& status) {
  ensureEEPROM(status);
  if (!eeprom_) return {};
  openForReading(status);
  u8 record[kEEPROMRecordSize] = {};
  eeprom_->readTextRecord(record, status);
  eeprom_->stop(status);
  eepromReadOpen_ = 0;
  if (status.isFatal()) return {};
  return stringFromRecord(record, status);
}

void tTarnSeriesCalibrationManager::writeTextRecord(const tWString& text, tStatus2& status) {
  if (status.isFatal()) return;
  ensureEEPROM(status);
  if (!eeprom_) return;
  openForReading(status);
  u8 record[kEEPROMRecordSize];
  recordFromString(text, record);
  eeprom_->writeTextRecord(record, status);
  eeprom_->stop(status);
  eepromReadOpen_ = 0;
  // The warning comes after the write, since the shortened text is stored anyway. It is raised
  // only on a status of 0, so it does not displace an earlier error or warning.
  if (text.length() > kMaximumTextLength && status.getCode() == 0)
    raiseAtLine(status, kWarningTextTruncated, kSource, 0);
}

u32 tTarnSeriesCalibrationManager::getMaximumTextLength(tStatus2&) { return kMaximumTextLength; }

u32 tTarnSeriesCalibrationManager::isSelfCalibrationSupported(tStatus2&) { return 1; }

u32 tTarnSeriesCalibrationManager::getCalibrationDescriptorWord(tStatus2&) {
  return board_ && board_->calibration ? board_->calibration->calibrationDescriptorWord : 0;
}

void tTarnSeriesCalibrationManager::buildStack(tStatus2& status) {
  // The order matters: the context takes the AI, AO and caldac managers, and the calibrator takes
  // all of these and the EEPROM manager. Parts that already exist are kept, so a second external
  // run in a session reuses the stack.
  ensureEEPROM(status);
  if (status.isFatal()) return;
  iCalibrationRuntimes& runtimes = calibrationRuntimes();
  if (!ai_) {
    ai_ = runtimes.newAIManager(*proxy_, board_, status);
    if (status.isFatal()) return;
    // A 16-bit converter gets a sample size of 2 and an 18-bit one 4. boardTemperatureCode later
    // reads this size back from the manager.
    ai_->setSampleSize(board_->ai->converter->adc->resolutionBits <= 16 ? 2 : 4, status);
    if (status.isFatal()) return;
  }
  if (!caldacs_) {
    caldacs_ = runtimes.newCaldacManager(host_.c_str(), device_, status);
    if (status.isFatal()) return;
  }
  if (!ao_) {
    ao_ = runtimes.newAOManager(host_.c_str(), device_, board_, status);
    if (status.isFatal()) return;
  }
  if (!context_) {
    context_ = new tDACCalibrator(ai_, ao_, caldacs_, board_, kSettleTime);
    if (!context_) {
      raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
      return;
    }
  }
  if (!calibrator_) {
    calibrator_ = createByName<iZRKBoardCalibrator>(board_->calibration->calibratorClass, status);
    if (calibrator_ && status.isNotFatal())
      calibrator_->initialize(eeprom_, caldacs_, ai_, ao_, context_, board_, status);
  }
}

void tTarnSeriesCalibrationManager::tearDown(tStatus2* status) {
  tStatus2 internal;
  // A null status sends errors to a local one that is dropped. Each pointer is cleared after its
  // deletion, so a repeated call finds nothing to do and buildStack can start afresh.
  tStatus2& target = status ? *status : internal;
  if (ai_) {
    merged(target, [&](tStatus2& s) { ai_->close(s); });
    delete ai_;
    ai_ = nullptr;
  }
  if (eeprom_) {
    // A password check or external run may have left the EEPROM in another mode. Errors from this
    // reset are discarded; only those of the stop are reported.
    tStatus2 discarded;
    eeprom_->setMode(kEEPROMModeOrdinary, discarded);
    eeprom_->start(discarded);
    merged(target, [&](tStatus2& s) { eeprom_->stop(s); });
    eepromReadOpen_ = 0;
    delete eeprom_;
    eeprom_ = nullptr;
  }
  if (caldacs_) {
    merged(target, [&](tStatus2& s) { caldacs_->close(s); });
    delete caldacs_;
    caldacs_ = nullptr;
  }
  caldacsOpen_ = 0;
  if (ao_) {
    merged(target, [&](tStatus2& s) { ao_->stopAll(s); });
    delete ao_;
    ao_ = nullptr;
  }
  // The context and the calibrator were given pointers to managers that are already deleted here,
  // so their destructors must not use them.
  delete context_;
  context_ = nullptr;
  if (calibrator_) {
    merged(target, [&](tStatus2& s) { deleteObjectByClass(calibrator_, s); });
    calibrator_ = nullptr;
  }
}

void tTarnSeriesCalibrationManager::selfCalibrate(tStatus2& status) {
  if (!ready(status)) return;
  tStatusRecord record = makeStatusRecord();
  if (!isLocalMachineName(host_.c_str(), record)) {
    raiseAtLine(status, kStatusNotOffered, kSource, 0);
    return;
  }
  buildStack(status);
  if (status.isFatal()) return;
  eeprom_->open(kEEPROMModeOrdinary, status);
  eeprom_->start(status);
  externalRun_ = 0;
  caldacs_->open(status);
  caldacs_->sendCode301ToAllBags(status);
  const i32 hold = holdForCalibration(*proxy_, status);
  // Sampled before the calibrator runs, because a failed calibration must still release the hold,
  // whereas a hold that was not obtained must not be released.
  const bool held = status.isNotFatal();
  calibrator_->selfCalibrate(status);
  replaceCannotBracket(status, kStatusSelfCalibrationCannotBracket);
  lastRunSucceeded_ = status.isNotFatal() ? 1 : 0;
  // Records a successful run and removes the stack in either case. The hold is released only
  // afterwards.
  finishRun(0, 0, status);
  if (held) merged(status, [&](tStatus2& s) { releaseCalibrationHold(*proxy_, hold, s); });
}

void tTarnSeriesCalibrationManager::externalCalibrate(f64 referenceVolts, tStatus2& status) {
  // Only the holder of the session's password may rewrite the constants.
  if (token_ == 0) {
    if (status.isNotFatal()) raiseAtLine(status, kStatusWrongSessionToken, kSource, 0);
    return;
  }
  // Both flags are set before the checks below. A rejected attempt thus cancels the success of an
  // earlier run, and closing the session writes no date on its own.
  lastRunSucceeded_ = 0;
  externalInSession_ = 1;
  if (!ready(status)) return;
  const tCalibrationReferencePair& range = *board_->calibration->referenceRange->pair;
  // Both bounds are allowed values. On rejection they are attached to the error, so the caller can
  // show the permitted range.
  if (range.lower > referenceVolts || referenceVolts > range.upper) {
    nQVMORWEN_1_0::tGenericStatusDescription description;
    description.addDoubleItem(kReportKeyReferenceLower, range.lower);
    description.addDoubleItem(kReportKeyReferenceUpper, range.upper);
    raiseAtLine(status, kStatusReferenceOutOfRange, kSource, 0, &description);
    return;
  }
  buildStack(status);
  if (status.isFatal()) return;
  externalRun_ = 1;
  caldacs_->open(status);
  // Tells restoreExternalCalibration that the caldacs are in use by this session and must not be
  // closed.
  if (status.isNotFatal()) caldacsOpen_ = 1;
  caldacs_->sendCode301ToAllBags(status);
  if (status.isFatal()) return;
  // One hold for the session: a further run in it keeps the hold the first one took.
  if (!control6Pending_) {
    const i32 hold = holdForCalibration(*proxy_, status);
    if (status.isFatal()) return;
    control6Pending_ = 1;
    controlCookie_ = hold;
  }
  calibrator_->externalCalibrate(referenceVolts, status);
  replaceCannotBracket(status, kStatusExternalCalibrationCannotBracket);
  // Nothing is recorded yet: stack, hold and result wait for closeSession, which may still cancel
  // them.
  lastRunSucceeded_ = status.isNotFatal() ? 1 : 0;
}

void tTarnSeriesCalibrationManager::restoreExternalCalibration(tStatus2& status) {
  ensureEEPROM(status);
  if (!eeprom_ || status.isFatal()) return;
  openForReading(status);
  if (!caldacs_) {
    caldacs_ = calibrationRuntimes().newCaldacManager(host_.c_str(), device_, status);
    if (!caldacs_) {
      stopMerged(status);
      return;
    }
  }
  // Inside a session the caldacs stay open for its run; otherwise they are opened here and closed
  // again (the next open makes a new runtime).
  const bool held = caldacsOpen_ != 0;
  if (!held) caldacs_->open(status);
  caldacs_->sendCode301ToAllBags(status);
  sendBare(kRequestLoadExternalCalibration, status);
  // The external time and temperature are copied over the self-calibration ones, so both kinds
  // report the same values after a restore.
  eeprom_->writeSelfCalibrationTime(eeprom_->readExternalCalibrationTime(status), status);
  eeprom_->writeInfoField(kInfoFieldSelfTemperature, eeprom_->readInfoField(kInfoFieldExternalTemperature, status),
                          status);
  // Code 300 follows the earlier code 301 even if a step between them failed.
  merged(status, [&](tStatus2& s) { caldacs_->sendCode300ToAllBags(s); });
  if (!held) merged(status, [&](tStatus2& s) { caldacs_->close(s); });
  stopMerged(status);
}

u32 tTarnSeriesCalibrationManager::boardTemperatureCode(tStatus2& status) {
  if (status.isFatal() || !ai_) return 0;
  u32 read = 0;
  const u32 size = ai_->getSampleSize(status);
  const f64 sum = sumTemperatureSamples(*ai_, &kTenVoltRange, kTemperatureDivisor, size, read, status);
  if (status.isFatal()) return 0;
  // The mean is cut, not rounded: 2458.9 is stored as 2458. Failures return 0, which
  // getCalibrationTemperature later treats as no recorded temperature.
  return static_cast<u32>(static_cast<i32>(static_cast<i64>(sum) / static_cast<i64>(kTemperatureSensorSamples)));
}

void tTarnSeriesCalibrationManager::finishRun(u32 cancel, u32 sessionClose, tStatus2& status) {
  if (eeprom_) {
    const i64 now = nowInSeconds();
    // Closing a session in which no external calibration was attempted only stamps the external
    // time. Otherwise a run is recorded if it succeeded and was not cancelled; a failed or
    // cancelled one writes nothing.
    if (status.isNotFatal() && cancel == 0 && sessionClose && !externalInSession_) {
      eeprom_->writeExternalCalibrationTime(now, status);
    } else if (cancel == 0 && lastRunSucceeded_) {
      sendBare(kRequestRecordRun, status);
      eeprom_->writeByte(kRunFlagAddress, 1, status);
      eeprom_->writeByte(kRunMarkerAddress, kRunMarkerValue, status);
      // Measured while the AI manager still exists, hence before tearDown. A board without a
      // sensor stores 0.
      const u32 code = hasTemperatureSensor() ? boardTemperatureCode(status) : 0;
      if (!externalRun_) {
        eeprom_->writeInfoField(kInfoFieldSelfTemperature, code, status);
        eeprom_->writeSelfCalibrationTime(now, status);
      } else {
        eeprom_->writeInfoField(kInfoFieldExternalTemperature, code, status);
        eeprom_->writeExternalCalibrationTime(now, status);
        // An external run also counts as the latest self-calibration: once its constants are
        // loaded, its time and temperature are read back and copied to the self fields.
        sendBare(kRequestLoadExternalCalibration, status);
        eeprom_->writeSelfCalibrationTime(eeprom_->readExternalCalibrationTime(status), status);
        eeprom_->writeInfoField(kInfoFieldSelfTemperature, eeprom_->readInfoField(kInfoFieldExternalTemperature, status),
                                status);
      }
    }
    tStatus2 discarded;
    eeprom_->setMode(kEEPROMModeOrdinary, discarded);
    // Runs on a fresh status so that the EEPROM restarts in ordinary mode and the caldacs get code
    // 300 even after a failed run.
    merged(status, [&](tStatus2& s) {
      eeprom_->start(s);
      if (caldacs_ && s.isNotFatal()) caldacs_->sendCode300ToAllBags(s);
    });
  }
  tearDown(&status);
}
}  // namespace nQVTNR100
