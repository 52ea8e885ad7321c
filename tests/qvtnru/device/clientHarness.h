/*
 * Everything observable ends up as text in one global log, in the order it happens: control codes
 * and duplications from the proxy, then creation, set-up and destruction from the fakes. The
 * fixture holds the class registrations as members, so the names lead to the fakes for as long as
 * a fixture object lives. Proxies read their answers through a pointer into the fixture, so a
 * change to the answers also reaches proxies that already exist. The failure switches are static
 * because a test has no handle on an instance created by name, which is why they must be put back
 * before each test.
 */
#pragma once
// A device client's surroundings: a driver proxy that answers the lower-driver codes for a chosen
// product and logs what it is sent, and small classes registered under the names of the calibration
// managers and the calibration temperature, which log their set-up, so a test sees which one the
// client chose and what it gave it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/cal/iCalibrationManager.h"
#include "framework/cal/iCalibrationTemperature.h"
#include "framework/orb/tClass.h"
#include "qvtnru/device/iCalibrationTemperatureSetUp.h"
#include "qvtnru/device/iRemoteManagerClass.h"
#include "qvtnru/device/tDriverClient.h"
#include "qvtnru/device/tNetworkVersion.h"
#include "qvtnru/support/classRegistration.h"

namespace nClientTest {
using namespace nQVTNR100;

struct tLog {
  std::vector<std::string> lines;
  void add(const std::string& s) { lines.push_back(s); }
  // Compares whole lines, so a test has to give the exact text: "code 19 out4" is found where
  // "code 19" is not.
  bool has(const std::string& s) const {
    for (const auto& l : lines)
      if (l == s) return true;
    return false;
  }
};
// Being inline, this is one object for all sources that include the header. It keeps its lines
// from test to test until something clears them.
inline tLog gLog;

// Code 19 is answered with simulated and code 11 with productID. The proxy reads the fields at
// each call, not when it is built.
struct tLowerDriverAnswers {
  i32 simulated = 0;
  u32 productID = 0x18B0;
  i32 failCode = 0;  // the code that fails with -50256, 0 for none
};

class tFakeProxy : public nQVMRL120::tDriverProxy {
 public:
  // The answers are borrowed, so they must outlive this proxy and each duplicate made from it.
  tFakeProxy(const nQVORB100::tGUID& device, const char* host, tLowerDriverAnswers* answers, nQVMDBG100::tStatus2& status)
      : nQVMRL120::tDriverProxy(device, host, status), answers_(answers) {}
  tFakeProxy(const tFakeProxy& other) = default;
  // The copy shares the answers pointer, so original and duplicate answer alike. It is allocated
  // with new and not remembered here, so releasing it falls to the caller.
  nQVMRL120::tDriverProxy* duplicate(nQVMDBG100::tStatus2& status) const override {
    if (status.isFatal()) return nullptr;
    gLog.add("duplicate");
    return new tFakeProxy(*this);
  }
  void control(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* in, nQVMRL100::tFixedSizeControlParameterBlock* out,
               nQVMDBG100::tStatus2& status) override {
    // A fatal status on entry leaves no line, so a "code" line in the log shows that the call was
    // made with a status that was still good.
    if (status.isFatal()) return;
    // Logged before the failure check, so a code chosen to fail still shows up. The suffixes tell
    // which blocks were passed: code 11 with a four-byte output and no input gives "code 11 out4".
    gLog.add("code " + std::to_string(code) + (in ? " in" : "") + (out ? " out" + std::to_string(out->getSize()) : ""));
    if (static_cast<i32>(code) == answers_->failCode) {
      status.setCode(-50256);
      return;
    }
    if (!out) return;
    // Writes into the caller's own block. For codes other than 19 and 11 the output keeps whatever
    // it held before the call.
    nQVMRL100::tDelegatingControlParameterBlock writer(*out);
    if (code == 19) writer.writeI32(answers_->simulated, status);
    if (code == 11) writer.writeU32(answers_->productID, status);
  }

 private:
  tLowerDriverAnswers* answers_;
};

// The calibration operations of a manager that the client tests never call.
class tNoCalibration : public virtual nQVCAL100::iCalibrationManager {
 public:
  void openSession(const nQVPAL100::tWString&, u32&, nQVMDBG100::tStatus2&) override {}
  void closeSession(u32, u32&, nQVMDBG100::tStatus2&) override {}
  nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32, nQVMDBG100::tStatus2&) override { return {}; }
  f64 getCalibrationTemperature(u32, nQVMDBG100::tStatus2&) override { return 0.0; }
  void changePassword(const nQVPAL100::tWString&, const nQVPAL100::tWString&, nQVMDBG100::tStatus2&) override {}
  nQVPAL100::tWString readTextRecord(nQVMDBG100::tStatus2&) override { return {}; }
  void writeTextRecord(const nQVPAL100::tWString&, nQVMDBG100::tStatus2&) override {}
  u32 getMaximumTextLength(nQVMDBG100::tStatus2&) override { return 0; }
  u32 isSelfCalibrationSupported(nQVMDBG100::tStatus2&) override { return 0; }
  void selfCalibrate(nQVMDBG100::tStatus2&) override {}
  u32 getCalibrationDescriptorWord(nQVMDBG100::tStatus2&) override { return 0; }
  void restoreExternalCalibration(nQVMDBG100::tStatus2&) override {}
};

// A calibration manager registered under one of the three names.
template <int Kind>
class tFakeManager : public virtual tNoCalibration, public virtual iRemoteManagerClass {
 public:
  QV_CLASS(nClientTest::tFakeManager<Kind>)
  static const char* name() {
    // Any Kind other than 0 and 1 takes the remoting name. The same string serves for the
    // registration and for the log lines, so the two can't drift apart.
    return Kind == 0 ? "nQVTNR100::tSimulatedCalibrationManager"
                     : Kind == 1 ? "nQVTNR100::tTarnSeriesCalibrationManager" : "nQVTNR100::tRemotingCalibrationManager";
  }
  tFakeManager() { gLog.add(std::string("create ") + name()); }
  ~tFakeManager() override { gLog.add(std::string("destroy ") + name()); }
  void attach(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    // The line carries the host name, so a test can tell which proxy the manager was given. It is
    // written before the failure below, so a refused attachment is logged too.
    gLog.add(std::string("attach ") + name() + " to " + proxy.getHostName(status));
    if (failAttach) status.setCode(-200324);
  }
  void setRemoteManagerClass(const char* className, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    gLog.add(std::string("remote class ") + className);
  }
  // Each Kind is a class of its own with its own flag, so a test can make one manager fail while
  // the other two still attach.
  static inline bool failAttach = false;
  // The calibration operations; the client never calls them.
  void openSession(const nQVPAL100::tWString&, u32&, nQVMDBG100::tStatus2&) override {}
  void closeSession(u32, u32&, nQVMDBG100::tStatus2&) override {}
  nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32, nQVMDBG100::tStatus2&) override { return {}; }
  f64 getCalibrationTemperature(u32, nQVMDBG100::tStatus2&) override { return 0.0; }
  void changePassword(const nQVPAL100::tWString&, const nQVPAL100::tWString&, nQVMDBG100::tStatus2&) override {}
  nQVPAL100::tWString readTextRecord(nQVMDBG100::tStatus2&) override { return {}; }
  void writeTextRecord(const nQVPAL100::tWString&, nQVMDBG100::tStatus2&) override {}
  u32 getMaximumTextLength(nQVMDBG100::tStatus2&) override { return 0; }
  u32 isSelfCalibrationSupported(nQVMDBG100::tStatus2&) override { return 0; }
  void selfCalibrate(nQVMDBG100::tStatus2&) override {}
  u32 getCalibrationDescriptorWord(nQVMDBG100::tStatus2&) override { return 0; }
  void restoreExternalCalibration(nQVMDBG100::tStatus2&) override {}
};

class tFakeTemperature : public virtual nQVCAL100::iCalibrationTemperature, public virtual iCalibrationTemperatureSetUp {
 public:
  QV_CLASS(nClientTest::tFakeTemperature)
  tFakeTemperature() { gLog.add("create temperature"); }
  ~tFakeTemperature() override { gLog.add("destroy temperature"); }
  // Unlike attach, this logs without looking at the incoming status. With null pointers and a zero
  // flag the line reads "set up temperature for no board, scalar null, simulated 0".
  void setUp(nQVMRL120::tDriverProxy&, const tBoardDescriptor* board, const iCalibrationTemperatureDataScalar* scalar,
             u32 simulated, nQVMDBG100::tStatus2& status) override {
    gLog.add(std::string("set up temperature for ") + (board ? board->modelName : "no board") + ", scalar " +
             (scalar ? "set" : "null") + ", simulated " + std::to_string(simulated));
    this->scalar = scalar;
    if (failSetUp) status.setCode(-50352);
  }
  f64 getTemperature(nQVMDBG100::tStatus2&) override { return 25.0; }
  // Borrowed, never freed here; it keeps the pointer from the latest setUp so that a test can
  // compare its identity, which the log line doesn't show.
  const iCalibrationTemperatureDataScalar* scalar = nullptr;
  static inline bool failSetUp = false;
};

// Gives each fake a plain function returning the tObject base, the form whose address the
// registration takes.
template <class T>
nQVORB100::tObject* createFake(i32& status) {
  return createInstance<T>(status);
}

// Registers the fakes for the life of a test.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registrations are members and so already exist here; clearing now makes each test start
    // from an empty log.
    gLog.lines.clear();
    tFakeManager<0>::failAttach = tFakeManager<1>::failAttach = tFakeManager<2>::failAttach = false;
    tFakeTemperature::failSetUp = false;
    device.data1 = 0xC11E0001;
    constructNetworkVersion();  // a static object of start-up
  }
  // Runs before the fixture's members are destroyed, so the fakes are still registered when the
  // network version goes.
  void TearDown() override { destroyNetworkVersion(); }

  // A client initialized for a device with these answers on `host`.
  std::unique_ptr<tDriverClient> makeClient(const char* host, nQVMDBG100::tStatus2& status) {
    // The proxy is a local and is gone on return, so the client can only go on with a duplicate of
    // it. Clearing the log drops the lines of initialization, and a test sees just what its own
    // calls cause. A failed initialization still returns the client; only the status tells.
    auto client = std::make_unique<tDriverClient>();
    tFakeProxy proxy(device, host, &answers, status);
    client->initialize(proxy, status);
    gLog.lines.clear();
    return client;
  }

  nQVORB100::tGUID device{};
  // Set these before makeClient if initialization should see them.
  tLowerDriverAnswers answers;
  template <class T>
  static std::unique_ptr<nQVORB100::tClassImplementation> registration(const char* name) {
    // T needs a static ___classID besides being creatable through createFake.
    return std::make_unique<nQVORB100::tClassImplementation>(name, &createFake<T>, &destroyInstance, &T::___classID);
  }
  std::unique_ptr<nQVORB100::tClassImplementation> simulated = registration<tFakeManager<0>>(tFakeManager<0>::name());
  std::unique_ptr<nQVORB100::tClassImplementation> local = registration<tFakeManager<1>>(tFakeManager<1>::name());
  std::unique_ptr<nQVORB100::tClassImplementation> remoting = registration<tFakeManager<2>>(tFakeManager<2>::name());
  std::unique_ptr<nQVORB100::tClassImplementation> temperature =
      registration<tFakeTemperature>("nQVTNR100::tLM50CalibrationTemperature");
};
}  // namespace nClientTest
