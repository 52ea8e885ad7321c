// The device client: initialization, the plain control codes, the choice of calibration manager,
// the interfaces it hands out and its clean-up.
#include "framework/dcl/tRecordingAttributeSink.h"
#include "framework/orb/iNetworkVersion.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/qvtnru/device/clientHarness.h"

namespace {
using namespace nClientTest;

// The log fixes the order inside initialize: the proxy is duplicated first, then code 19 fetches
// the simulated flag and code 11 the product ID, each with a 4-byte output block. The test builds
// the client itself because makeClient returns one already initialized, with an empty log.
TEST_F(ClientTest, InitializeAsksSimulatedThenProductAndFindsTheBoard) {
  nQVMDBG100::tStatus2 status;
  auto client = std::make_unique<tDriverClient>();
  tFakeProxy proxy(device, "", &answers, status);
  client->initialize(proxy, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(gLog.lines, (std::vector<std::string>{"duplicate", "code 19 out4", "code 11 out4"}));
  ASSERT_NE(client->getBoard(), nullptr);
  EXPECT_STREQ(client->getBoard()->modelName, "PCI-7432T");
  EXPECT_EQ(client->getSimulated(), 0);
}

TEST_F(ClientTest, InitializeWithAnUnknownProduct) {
  answers.productID = 0x1234;
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_EQ(client->getBoard(), nullptr);
  // The check of a device without a board touches no EEPROM.
  nQVMDBG100::tStatus2 check;
  // A product ID without a descriptor leaves a usable client whose board is null. checkDevice gets
  // a fresh status here, so the -223747 must come from its own test of the board and is not left
  // over from initialize.
  client->checkDevice(check);
  EXPECT_EQ(check.getCode(), -223747);
  EXPECT_TRUE(gLog.lines.empty());
}

// Code 19 is the first one sent, so its failure has to keep code 11 back: the product ID stays at
// 0 and no board is looked up.
TEST_F(ClientTest, InitializeStopsAtAFailingCode) {
  answers.failCode = 19;
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  EXPECT_EQ(status.getCode(), -50256);
  EXPECT_EQ(client->getBoard(), nullptr);
  EXPECT_EQ(client->getProductID(), 0u);
}

// The lines carry no out4 suffix, unlike those of codes 19 and 11, which shows that no data block
// travels with these three codes.
TEST_F(ClientTest, ForwardsTheThreePlainCodesWithoutBlocks) {
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  client->sendControlCode1(status);
  client->sendControlCode2(status);
  client->sendControlCode3(status);
  EXPECT_EQ(gLog.lines, (std::vector<std::string>{"code 1", "code 2", "code 3"}));
  // With an error already in the status the call sends nothing, so the log keeps its three lines.
  nQVMDBG100::tStatus2 failed;
  failed.setCode(-1);
  client->sendControlCode1(failed);
  EXPECT_EQ(gLog.lines.size(), 3u);
}

// For a simulated device the host has no say in the class of the manager: otherhost would give a
// real device the remoting proxy, but here both names lead to tSimulatedCalibrationManager. The
// host is still passed on to attach.
TEST_F(ClientTest, SimulatedDeviceIsNotCheckedAndGetsTheSimulatedManagerOnAnyHost) {
  answers.simulated = 1;
  for (const char* host : {"", "otherhost"}) {
    SCOPED_TRACE(host);
    nQVMDBG100::tStatus2 status;
    auto client = makeClient(host, status);
    client->checkDevice(status);
    EXPECT_TRUE(gLog.lines.empty());
    nQVCAL100::iCalibrationManager* m = client->getCalibrationManager(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_NE(nQVORB100::castTo<tFakeManager<0>>(m), nullptr);
    EXPECT_TRUE(gLog.has(std::string("attach nQVTNR100::tSimulatedCalibrationManager to ") + host));
  }
}

TEST_F(ClientTest, RealDeviceGetsTheLocalManagerOnThisHostAndTheRemotingProxyElsewhere) {
  // kind 1 expects the local tTarnSeriesCalibrationManager and kind 2 the remoting proxy. Both
  // casts are checked for each host, so a manager of the wrong class fails twice.
  struct tHost {
    const char* name;
    int kind;
  };
  for (const tHost& h : {tHost{nullptr, 1}, tHost{"", 1}, tHost{"localhost", 1}, tHost{"127.0.0.1", 1},
                         tHost{"127.0.0.2", 2}, tHost{"benchhost", 2}}) {
    SCOPED_TRACE(h.name ? h.name : "(null)");
    nQVMDBG100::tStatus2 status;
    auto client = makeClient(h.name, status);
    nQVCAL100::iCalibrationManager* m = client->getCalibrationManager(status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(nQVORB100::castTo<tFakeManager<1>>(m) != nullptr, h.kind == 1);
    EXPECT_EQ(nQVORB100::castTo<tFakeManager<2>>(m) != nullptr, h.kind == 2);
    const std::string host = h.name ? h.name : "";
    if (h.kind == 2) {
      // The remote side's class is named after the attach.
      EXPECT_EQ(gLog.lines, (std::vector<std::string>{"create nQVTNR100::tRemotingCalibrationManager",
                                                      "attach nQVTNR100::tRemotingCalibrationManager to " + host,
                                                      "remote class nQVTNR100::tTarnSeriesCalibrationManager"}));
    } else {
      EXPECT_EQ(gLog.lines, (std::vector<std::string>{"create nQVTNR100::tTarnSeriesCalibrationManager",
                                                      "attach nQVTNR100::tTarnSeriesCalibrationManager to " + host}));
    }
  }
}

// The client creates the manager on the first request and keeps it; later requests return the same
// pointer without a second attach. releaseCalibrationManager destroys the object, so pointers
// obtained before it must not be used again, and the next request creates and attaches a new one.
TEST_F(ClientTest, KeepsOneManagerUntilReleased) {
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  nQVCAL100::iCalibrationManager* first = client->getCalibrationManager(status);
  EXPECT_EQ(client->getCalibrationManager(status), first);
  EXPECT_EQ(gLog.lines.size(), 2u);  // created and attached once
  client->releaseCalibrationManager();
  EXPECT_EQ(gLog.lines.back(), "destroy nQVTNR100::tTarnSeriesCalibrationManager");
  gLog.lines.clear();
  EXPECT_NE(client->getCalibrationManager(status), nullptr);
  EXPECT_EQ(gLog.lines, (std::vector<std::string>{"create nQVTNR100::tTarnSeriesCalibrationManager",
                                                  "attach nQVTNR100::tTarnSeriesCalibrationManager to "}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(ClientTest, AttachFailurePassesThroughAndTheRemoteClassIsNotSet) {
  // The flag is a static of the fake because the manager does not exist until
  // getCalibrationManager creates it. Naming the remote class follows the attach, so a failed
  // attach must skip that step and keep its own code.
  tFakeManager<2>::failAttach = true;
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("benchhost", status);
  client->getCalibrationManager(status);
  EXPECT_EQ(status.getCode(), -200324);
  EXPECT_FALSE(gLog.has("remote class nQVTNR100::tTarnSeriesCalibrationManager"));
}

TEST_F(ClientTest, ManagerClassNotRegistered) {
  // Without its registration the proxy's class cannot be created by name. The getter then has to
  // answer null with a fatal status and must not go on to the attach.
  remoting.reset();
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("benchhost", status);
  EXPECT_EQ(client->getCalibrationManager(status), nullptr);
  EXPECT_TRUE(status.isFatal());
}

// Both getters look at the status before anything else: with an error coming in they return null
// and create nothing.
TEST_F(ClientTest, GetterReturnsNullOnAnIncomingError) {
  nQVMDBG100::tStatus2 ok;
  auto client = makeClient("", ok);
  nQVMDBG100::tStatus2 failed;
  failed.setCode(-1);
  EXPECT_EQ(client->getCalibrationManager(failed), nullptr);
  EXPECT_EQ(client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, failed), nullptr);
  EXPECT_TRUE(gLog.lines.empty());
}

// The adapter is the client object itself. The temperature and the attribute reflector stay the
// same object from one request to the next, so callers may compare or keep the pointers while the
// client lives. The network version is shared between clients, so no client may destroy it.
TEST_F(ClientTest, HandsOutEachOfItsInterfaces) {
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  nQVORB100::tObject* self = static_cast<nQVMRL120::iDriverClient*>(client.get());

  nQVORB100::tObject* adapter = client->getInterface(&nQVMRL100::iDriverClientCompatibilityAdapter::___classID, status);
  EXPECT_EQ(adapter, self);
  EXPECT_NE(nQVORB100::castTo<nQVMRL100::iDriverClientCompatibilityAdapter>(adapter), nullptr);
  nQVORB100::tObject* broker = client->getInterface(&nQVCAL100::iCalibrationManagerBroker::___classID, status);
  EXPECT_NE(nQVORB100::castTo<nQVCAL100::iCalibrationManagerBroker>(broker), nullptr);

  nQVORB100::tObject* temperature = client->getInterface(&nQVCAL100::iCalibrationTemperature::___classID, status);
  auto* fake = nQVORB100::castTo<tFakeTemperature>(temperature);
  ASSERT_NE(fake, nullptr);
  // A repeated request must not build a second temperature; the log below therefore holds one
  // creation and one set-up.
  EXPECT_EQ(client->getInterface(&nQVCAL100::iCalibrationTemperature::___classID, status), temperature);
  EXPECT_EQ(gLog.lines, (std::vector<std::string>{"create temperature",
                                                  "set up temperature for PCI-7432T, scalar set, simulated 0"}));
  // The scalar turns a 16-bit code into volts: 20 V over 65536 codes.
  EXPECT_DOUBLE_EQ(fake->scalar->scale(2457.6), 0.75);

  nQVORB100::tObject* version = client->getInterface(&nQVVXRPCServer100::iNetworkVersion::___classID, status);
  auto* network = nQVORB100::castTo<nQVVXRPCServer100::iNetworkVersion>(version);
  ASSERT_NE(network, nullptr);
  u32 v = 0;
  network->getVersion(v, status);
  EXPECT_EQ(v, 0x1300C000u);
  nQVMDBG100::tStatus2 other;
  auto second = makeClient("", other);
  EXPECT_EQ(second->getInterface(&nQVVXRPCServer100::iNetworkVersion::___classID, other), version);

  nQVORB100::tObject* attributes = client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status);
  auto* reflector = nQVORB100::castTo<nQVDCL100::iDeviceAttributes>(attributes);
  ASSERT_NE(reflector, nullptr);
  EXPECT_EQ(client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status), attributes);
  nQVDCL100::tRecordingAttributeSink sink;
  reflector->getAttribute(9020, nQVPAL100::tWString(), sink, status);
  ASSERT_EQ(sink.getCount(), 1u);
  EXPECT_EQ(sink.getValueAs<u32>(0)->get(), 3u);  // PCI-7432T's interface count

  // Another module's copy of a class ID is the same class.
  const nQVORB100::tClassID copy{"nQVDCL100::iDeviceAttributes", nullptr};
  EXPECT_EQ(client->getInterface(&copy, status), attributes);

  // The framework holds iDriverClient already; any other class is not answered.
  EXPECT_EQ(client->getInterface(&nQVMRL120::iDriverClient::___classID, status), nullptr);
  EXPECT_EQ(client->getInterface(&nQVCAL100::iCalibrationManager::___classID, status), nullptr);
  EXPECT_EQ(client->getInterface(nullptr, status), nullptr);
  // An unanswered or null class ID is no error: the status is still 0 after the three requests
  // above, so a caller has to test the pointer and not just the status.
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(ClientTest, ReflectorIsSetUpOnceEvenWhenItsSetUpFailed) {
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  auto* reflector = dynamic_cast<tAttributeReflector*>(client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status));
  ASSERT_NE(reflector, nullptr);
  // The configuration pointer serves as a mark: if the second getInterface set the reflector up
  // again with a new configuration, the two pointers would differ.
  const nQVMHWCF100::tMHWConfiguration* configuration = reflector->getHardwareConfiguration();
  EXPECT_NE(configuration, nullptr);
  client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status);
  EXPECT_EQ(reflector->getHardwareConfiguration(), configuration);
  EXPECT_EQ(reflector->getBoard(), client->getBoard());
}

// A temperature whose set-up failed must not be kept or handed out. The caller gets null and
// -50352, and the destroy line shows that the object was not leaked.
TEST_F(ClientTest, TemperatureThatFailsToSetUpIsDestroyed) {
  tFakeTemperature::failSetUp = true;
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("", status);
  EXPECT_EQ(client->getInterface(&nQVCAL100::iCalibrationTemperature::___classID, status), nullptr);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_EQ(gLog.lines.back(), "destroy temperature");
}

TEST_F(ClientTest, DestructionReleasesTheManagerAndTheTemperature) {
  nQVMDBG100::tStatus2 status;
  auto client = makeClient("benchhost", status);
  // Both objects are requested first, since a client that never made them has nothing to release.
  // The expected log also fixes the order: the manager goes before the temperature.
  client->getCalibrationManager(status);
  client->getInterface(&nQVCAL100::iCalibrationTemperature::___classID, status);
  gLog.lines.clear();
  client.reset();
  EXPECT_EQ(gLog.lines, (std::vector<std::string>{"destroy nQVTNR100::tRemotingCalibrationManager", "destroy temperature"}));
}

TEST(TemperatureDataScalar, ScalesByTheBoardsResolution) {
  const tBoardDescriptor* twelveBit = kBoardDescriptorTable[9];  // PCI-7485T
  tTNCalibrationTemperatureDataScalar scalar12(twelveBit);
  // Twelve bits spread 20 V over 4096 codes: 153.6 * 20 / 4096 = 0.75. The sixteen-bit board
  // reaches the same voltage at code 2457.6.
  EXPECT_DOUBLE_EQ(scalar12.scale(153.6), 0.75);
  EXPECT_EQ(scalar12.scale(0.0), 0.0);
  // A null descriptor gives no resolution to scale by; the result is then 0 for a code that is not
  // 0.
  tTNCalibrationTemperatureDataScalar none(nullptr);
  EXPECT_EQ(none.scale(100.0), 0.0);
}
}  // namespace
