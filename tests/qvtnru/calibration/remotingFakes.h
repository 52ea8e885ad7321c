/*
 * Provides a scripted calibration manager, a class of the wrong kind and helpers to register them
 * with the broker. The fake's log, answers and counters are static, because code under test
 * creates the object by name and the test holds no pointer to it. A test resets that state, sets
 * the answers, registers the class and then reads the log; most operations pass through one
 * private method that logs the call and raises the programmed failure.
 */
#pragma once
// Fakes for the remoting manager and supervisor tests: a calibration manager that records its calls
// and gives programmed answers (registered under whatever names a test needs), and a registration
// helper for the library's remoting classes.
#include <string>
#include <vector>

#include "framework/cal/iCalibrationManager.h"
#include "qvtnru/calibration/tRemotingCalibrationManager.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSupervisor.h"
#include "qvtnru/support/classRegistration.h"

namespace nRemotingTest {
using nQVMDBG100::tStatus2;

struct tAnswers {
  nQVPAL100::tSSTimeAbsolute time{};
  f64 temperature = 0.0;
  nQVPAL100::tWString text;
  // Only reported, not enforced: writeTextRecord in the fake takes a text of any length.
  u32 maximumTextLength = 5;
  u32 selfSupported = 1;
  u32 descriptorWord = 12;
  i32 failWith = 0;        // raised by every operation but attach when not 0
  // Kept apart from failWith so that a test can let attach succeed and a later operation fail, or
  // the reverse.
  i32 attachFailsWith = 0;
};

class tFakeManager : public virtual nQVCAL110::iCalibrationManager {
 public:
  QV_CLASS(nRemotingTest::tFakeManager)
  tFakeManager() { ++live; }
  ~tFakeManager() override { --live; }

  // Constructions less destructions, so a return to its earlier value shows that every fake made
  // since was destroyed. reset() leaves it alone, since objects may still exist.
  static inline int live = 0;
  // Counts calls of attach, not constructions; a failing attach counts as well.
  static inline int created = 0;
  static inline std::vector<std::string> calls;
  static inline tAnswers answers;
  static inline nQVPAL100::tWString written;
  static inline nQVORB100::tGUID attachedDevice{};
  static void reset() {
    calls.clear();
    answers = tAnswers();
    written = nQVPAL100::tWString();
    created = 0;
  }

  // Does not go through call(), which is why failWith has no effect here. The count, the log entry
  // and the device are recorded before the programmed failure is raised.
  void attach(nQVMRL120::tDriverProxy& proxy, tStatus2& status) override {
    ++created;
    calls.push_back("attach");
    attachedDevice = proxy.getDeviceGUID(status);
    if (answers.attachFailsWith) status.setCode(answers.attachFailsWith);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClassID*, tStatus2&) override { return nullptr; }
  void openSession(const nQVPAL100::tWString&, u32&, tStatus2& status) override { call("openSession", status); }
  void closeSession(u32, u32&, tStatus2& status) override { call("closeSession", status); }
  nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32 external, tStatus2& status) override {
    // The argument is part of the entry, as in "getCalibrationTime 1", so a test can tell external
    // from self requests. The answer is returned even when a failure is raised.
    call("getCalibrationTime " + std::to_string(external), status);
    return answers.time;
  }
  f64 getCalibrationTemperature(u32 external, tStatus2& status) override {
    call("getCalibrationTemperature " + std::to_string(external), status);
    return answers.temperature;
  }
  void changePassword(const nQVPAL100::tWString&, const nQVPAL100::tWString&, tStatus2& status) override {
    call("changePassword", status);
  }
  nQVPAL100::tWString readTextRecord(tStatus2& status) override {
    call("readTextRecord", status);
    return answers.text;
  }
  void writeTextRecord(const nQVPAL100::tWString& text, tStatus2& status) override {
    call("writeTextRecord", status);
    // Stored even when failWith has just been raised, so a filled text alone does not prove
    // success.
    written = text;
  }
  u32 getMaximumTextLength(tStatus2& status) override {
    call("getMaximumTextLength", status);
    return answers.maximumTextLength;
  }
  u32 isSelfCalibrationSupported(tStatus2& status) override {
    call("isSelfCalibrationSupported", status);
    return answers.selfSupported;
  }
  void selfCalibrate(tStatus2& status) override { call("selfCalibrate", status); }
  u32 getCalibrationDescriptorWord(tStatus2& status) override {
    call("getCalibrationDescriptorWord", status);
    return answers.descriptorWord;
  }
  void restoreExternalCalibration(tStatus2& status) override { call("restoreExternalCalibration", status); }

 private:
  void call(const std::string& what, tStatus2& status) {
    // Logged first, so operations that fail are in the log too.
    calls.push_back(what);
    if (answers.failWith) QV_RAISE(status, answers.failWith, "fakemanager", nullptr);
  }
};

// A registered class that is no calibration manager.
class tNotAManager : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(nRemotingTest::tNotAManager)
  tNotAManager() { ++live; }
  ~tNotAManager() override { --live; }
  static inline int live = 0;
};

// The registration lasts as long as the returned object, so the caller must keep it in a variable;
// a discarded result ends it at once.
inline nQVORB100::tClassImplementation registerAs(const char* name, const nQVORB100::tClassID* id,
                                                  nQVORB100::tCreateFunction create) {
  return nQVORB100::tClassImplementation(nQVPAL100::tString(name), create, &nQVTNR100::destroyInstance, id);
}

inline const nQVMRL100::tEnvironmentID& userEnvironment() {
  // Declared before the identifier because that one's constructor takes it; both are built once,
  // on the first call.
  static tStatus2 s;
  static const nQVMRL100::tEnvironmentID e(1, 0, s);
  return e;
}
}  // namespace nRemotingTest
