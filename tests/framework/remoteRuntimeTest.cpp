// Remote runtimes against a runtime server in a second process: settings and blocks crossing as
// bytes, errors with their origin, reservations held on the owning host, a dropped connection, the
// server's stop, the socket's permissions and requests that do not follow the wire.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/mrl/iRuntime.h"
#include "framework/mrl/remoteProtocol.h"
#include "framework/mrl/runtimeStatus.h"
#include "framework/mrl/tRemoteConnection.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/mrl/tRuntimeServer.h"
#include "framework/pal/memory.h"
#include "framework/routing/tRoutingSettings.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "tests/fixtures/remote/remoteTestClasses.h"
#include "tests/helpers/rawPeer.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/tServerProcess.h"

using namespace nQVMRL100;
using nQVMDBG100::tStatus2;
using nQVMRL110::iRuntime;
using nQVMRL110::tRuntimeFactory;
using nRemoteTest::tTestSettings;
using nQVTest::exchange;
using nQVTest::rawConnect;
using nQVTest::words;

namespace {
constexpr const char* kHost = "bench-b";
constexpr const char* kSupervisor = "nRemoteTest::tTestSupervisor";

// Built once on first use and shared by the tests. The status is declared first because the
// identifier's constructor needs it.
const tEnvironmentID& user() {
  static tStatus2 s;
  static const tEnvironmentID e(1, 0, s);
  return e;
}

// Gives each test a private socket directory and a host table pointing to it. The server process
// is started only by the tests that want one.
class RemoteRuntime : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    socketDir_ = dir_.path() + "/remote";
    // The variable lists name=directory pairs separated by colons. "unserved" is a known host
    // whose directory has no server behind it.
    const std::string hosts = std::string(kHost) + "=" + socketDir_ + ":unserved=" + dir_.path() + "/none";
    ::setenv(nQVMRL110::kRemoteHostsVariable, hosts.c_str(), 1);
    nQVMRL110::remoteDropConnectionAfter(0);
  }
  void TearDown() override {
    // The drop setting is global to the process, so it is reset even when a test ended early;
    // otherwise the next test would lose its connection.
    nQVMRL110::remoteDropConnectionAfter(0);
    if (server_.pid() > 0) {
      // The server must end by itself with exit code 0, so a crash on the host fails the test even
      // when the client saw nothing of it.
      EXPECT_EQ(server_.stop(), 0);
    }
    ::unsetenv(nQVMRL110::kRemoteHostsVariable);
  }
  // The server reports its progress as single letters on descriptor 4 and waits on descriptor 3
  // where a test wants it held. Tests use the pair to fix the order of events without sleeping.
  void startServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{QV_REMOTE_TEST_SERVER, "--dir", socketDir_, "--gate-fd", "3", "--report-fd", "4"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.start(argv, true));
  }
  // Creates a runtime on the host and applies one test primitive to it. The null checks keep a
  // failed step from crashing, so callers must look at the result and the status. The caller
  // destroys the runtime.
  iRuntime* runtimeWith(const char* label, const tGeneralIdentifier& resource, u32& id, tStatus2& status) {
    iRuntime* runtime = tRuntimeFactory::createRuntime(kHost, status);
    auto* list = tRuntimeSpecificationChangeListFactory::createChangeList(status);
    id = runtime ? runtime->newPrimitiveID(status) : 0;
    // The settings are a temporary that ends with this statement, before apply runs, so the list
    // cannot depend on this object.
    if (list) list->add(tTestSettings(id, label, resource), kSupervisor, user(), status);
    if (runtime && list) runtime->apply(*list, status);
    tRuntimeSpecificationChangeListFactory::destroyChangeList(list, status);
    return runtime;
  }

  // Members are destroyed in reverse order, so the server process goes before the directory its
  // socket lives in.
  nRemoteTest::tRegistrations registrations_;
  nQVTest::tTempDir dir_;
  std::string socketDir_;
  nQVTest::tServerProcess server_;
};

}  // namespace

TEST_F(RemoteRuntime, SettingsAndBlocksCrossAsBytesAndTheLifecycleRunsOnTheHost) {
  startServer();
  tStatus2 status;
  u32 id = 0;
  iRuntime* runtime = runtimeWith("xyz", {}, id, status);
  ASSERT_NE(runtime, nullptr);
  EXPECT_STREQ(runtime->getHostName(), kHost);
  EXPECT_NE(id, kNoPrimitiveID);
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateNotReserved);
  runtime->reserve(status);
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateReserved);
  runtime->commit(status);
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateCommitted);

  // The first four bytes of the answer are a number, lowest byte first: 7 comes back as 0x16,
  // which is 22. The label follows without a terminator, so 4+3 fill the block exactly.
  u8 in[4] = {7, 0, 0, 0}, out[7] = {};
  tFixedSizeControlParameterBlock input(in, 4), output(out, sizeof out);
  runtime->control({id, 1}, &input, &output, status);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), sizeof out), std::string("\x16\0\0\0xyz", 7));

  // The steps are undone in reverse order, and removing the last primitive brings the runtime back
  // to its empty state.
  runtime->uncommit(status);
  runtime->unreserve(status);
  runtime->removePrimitive(id, status);
  // The letter comes from the server process, so it shows that the primitive was finished there
  // and not just forgotten by the client.
  EXPECT_EQ(server_.nextReport(), 'F');
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateNoPrimitives);
  EXPECT_EQ(status.getCode(), 0);

  // A supervisor is an object in the server's memory and no pointer to it can cross. The separate
  // status keeps the expected refusal from blocking the destroy call.
  tStatus2 supervisor;
  EXPECT_EQ(runtime->getPrimitiveSupervisor(id, supervisor), nullptr);
  EXPECT_EQ(supervisor.getCode(), kStatusNotOffered);
  tRuntimeFactory::destroyRuntime(runtime, status);
  // The factory takes the pointer by reference and sets it to null.
  EXPECT_EQ(runtime, nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

// Every record class a task publishes crosses as its class name and the bytes of its writeExternal,
// the framework's own too (the routing and streaming records, which no broker registers): the
// server rebuilds each in a new instance of its class, which writes the same bytes again.
TEST_F(RemoteRuntime, TheFrameworksRecordsCrossByClassNameAndBytes) {
  startServer();
  tStatus2 status;
  nQVMRU220::tRoutingSettings routing;
  routing.device = nQVORB100::tGUID{0xB0A2D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // A push into these vectors returns false when it fails, so the result is checked before the
  // record is used.
  ASSERT_TRUE(routing.selectors.push_back({3, 5, 1}) && routing.outputLines.push_back(7));
  nQVLMSRL100::tBufferInputStreamUserModeSettings inputUser;
  inputUser.setKernelPrimitiveID(41, status);
  inputUser.setSampleAggregatesPerSecond(1000.0, status);
  inputUser.setBufferUpdaterDispatcherName("updater", status);
  nQVLMSRL100::tBufferInputStreamKernelModeSettings inputKernel;
  inputKernel.setAccessorDeployment(2, status);
  nQVLMSRL100::tBufferOutputStreamUserModeSettings outputUser;
  outputUser.setMainBufferSizeInSampleAggregates(4096, status);
  nQVLMSRL100::tBufferOutputStreamKernelModeSettings outputKernel;
  nQVLMSDR100::tDMATapPrimitiveSettings tap;
  tap.setDeviceGUID(routing.device, status);
  nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator;
  coordinator.setThresholdInSampleAggregates(64, status);
  nQVMSRL100::tNetworkProxyPrimitiveSettings network;
  nQVLMSRL100::tUserKernelProxyPrimitiveSettings userKernel;
  ASSERT_EQ(status.getCode(), 0);
  // The table refers to the records above and does not copy them, so setting an ID in the loop
  // changes the record that is then sent.
  struct tRecord {
    const char* className;
    tPrimitiveSettings& settings;
  } records[] = {
      {"nQVMRU220::tRoutingSettings", routing},
      {"nQVLMSRL100::tBufferInputStreamUserModeSettings", inputUser},
      {"nQVLMSRL100::tBufferInputStreamKernelModeSettings", inputKernel},
      {"nQVLMSRL100::tBufferOutputStreamUserModeSettings", outputUser},
      {"nQVLMSRL100::tBufferOutputStreamKernelModeSettings", outputKernel},
      {"nQVLMSDR100::tDMATapPrimitiveSettings", tap},
      {"nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx", coordinator},
      {"nQVMSRL100::tNetworkProxyPrimitiveSettings", network},
      {"nQVLMSRL100::tUserKernelProxyPrimitiveSettings", userKernel},
  };
  iRuntime* runtime = tRuntimeFactory::createRuntime(kHost, status);
  ASSERT_NE(runtime, nullptr) << status.getCode();
  for (tRecord& r : records) {
    SCOPED_TRACE(r.className);
    const u32 id = runtime->newPrimitiveID(status);
    // The ID is part of the written bytes, so it must be set before the expected bytes are taken;
    // otherwise the comparison below would differ.
    r.settings.setRuntimePrimitiveID(id, status);
    nQVORB100::tBufferObjectWriter sent;
    r.settings.writeExternal(sent, status);
    auto* list = tRuntimeSpecificationChangeListFactory::createChangeList(status);
    // The same test supervisor serves every record, since only the crossing is tested and not what
    // the record would do.
    if (list) list->add(r.settings, kSupervisor, user(), status);
    if (list) runtime->apply(*list, status);
    tRuntimeSpecificationChangeListFactory::destroyChangeList(list, status);
    ASSERT_EQ(status.getCode(), 0);
    // Has to hold the class name and the record's bytes together with their two length words.
    u8 out[512] = {};
    tFixedSizeControlParameterBlock output(out, sizeof out);
    // Control 3 answers with the class name and the bytes the rebuilt record writes, each preceded
    // by its length as a U32.
    runtime->control({id, 3}, nullptr, &output, status);
    ASSERT_EQ(status.getCode(), 0);
    tDelegatingControlParameterBlock reader(output);
    std::string parts[2];
    for (std::string& part : parts) {
      // The length is read first and sizes the string; the loop then takes exactly that many
      // bytes.
      part.resize(reader.readU32(status));
      for (char& c : part) c = static_cast<char>(reader.readU8(status));
    }
    EXPECT_EQ(parts[0], r.className);
    EXPECT_EQ(parts[1], std::string(reinterpret_cast<const char*>(sent.data()), sent.size()));
  }
  tRuntimeFactory::destroyRuntime(runtime, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(RemoteRuntime, ErrorsOfTheHostArriveWithTheirOrigin) {
  startServer();
  struct tCase {
    const char* what;
    const char* label;
    const char* supervisor;
    i32 code;
    const char* component;
  };
  // The first case fails in the supervisor's own code, whose component name must survive the
  // crossing; the second names a class the server cannot create.
  const tCase cases[] = {
      {"a supervisor's commit", "fail-commit", kSupervisor, -7, "remotetest"},
      {"a supervisor class the host does not have", "x", "nRemoteTest::tMissing", nQVORB100::kStatusClassNotFound, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    iRuntime* runtime = tRuntimeFactory::createRuntime(kHost, status);
    auto* list = tRuntimeSpecificationChangeListFactory::createChangeList(status);
    list->add(tTestSettings(runtime->newPrimitiveID(status), c.label), c.supervisor, user(), status);
    // The three calls share one status. Once one fails the later ones leave its error in place, so
    // the check holds whichever step reports it.
    runtime->apply(*list, status);
    runtime->reserve(status);
    runtime->commit(status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_STREQ(status.getComponent(), c.component);
    // The case's status carries an error by now and would block the cleanup, so the cleanup gets
    // its own.
    tStatus2 teardown;
    tRuntimeSpecificationChangeListFactory::destroyChangeList(list, teardown);
    tRuntimeFactory::destroyRuntime(runtime, teardown);
  }
  tStatus2 status;
  iRuntime* runtime = tRuntimeFactory::createRuntime(kHost, status);
  // No primitive was applied to this runtime, so the ID cannot be found.
  runtime->control({12345, 1}, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), kStatusPrimitiveNotFound);
  EXPECT_STREQ(status.getComponent(), kRuntimeComponent);
  // The source file in the status names the place on the host where the error arose, not the
  // client code that passed it on.
  EXPECT_NE(std::string(status.getFile()).find("tRuntime.cpp"), std::string::npos);
  tRuntimeFactory::destroyRuntime(runtime, status);
}

TEST_F(RemoteRuntime, ReservationsLiveOnTheOwningHost) {
  // The option makes the server process itself hold the resource "held", as a local user of the
  // host would.
  startServer({"--hold", "held"});
  // One status per runtime, so that a refusal of one does not block the calls of the others.
  tStatus2 first, second, third;
  u32 a = 0, b = 0, c = 0;
  iRuntime* one = runtimeWith("one", nRemoteTest::boardResource("free"), a, first);
  iRuntime* two = runtimeWith("two", nRemoteTest::boardResource("free"), b, second);
  iRuntime* three = runtimeWith("three", nRemoteTest::boardResource("held"), c, third);
  for (iRuntime* r : {one, two, three}) ASSERT_NE(r, nullptr);
  one->reserve(first);
  one->commit(first);
  EXPECT_EQ(first.getCode(), 0);
  // Another remote user, and a remote user of what a local user of the host holds.
  two->reserve(second);
  // The reservation may be refused in either call; with a shared status the first refusal is the
  // one seen.
  two->commit(second);
  EXPECT_EQ(second.getCode(), kStatusResourceReserved);
  three->reserve(third);
  three->commit(third);
  EXPECT_EQ(third.getCode(), kStatusResourceReserved);
  // Released by the first user, the resource is free for the second.
  one->uncommit(first);
  // The status of the refused attempt still holds its error, so the new attempt needs a clean one.
  tStatus2 retry;
  // The first runtime has only uncommitted, yet that frees the resource, and this commit succeeds
  // without another reserve call.
  two->commit(retry);
  EXPECT_EQ(retry.getCode(), 0);
  for (iRuntime* r : {one, two, three}) {
    tStatus2 teardown;
    tRuntimeFactory::destroyRuntime(r, teardown);
  }
}

// Losing the connection ends the client's call at once, but the host may not pull a primitive away
// from under a control that is using it.
TEST_F(RemoteRuntime, ADroppedConnectionFailsTheCallWhileTheControlRunsToItsEndOnTheHost) {
  startServer();
  tStatus2 status;
  u32 id = 0;
  iRuntime* runtime = runtimeWith("long", {}, id, status);
  ASSERT_NE(runtime, nullptr);
  runtime->reserve(status);
  runtime->commit(status);
  ASSERT_EQ(status.getCode(), 0);

  // The fault is armed only after the setup, so it hits the control request and not an earlier
  // one.
  nQVMRL110::remoteDropConnectionAfter(1);
  runtime->control({id, 2}, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), kStatusConnectionLost);
  // The control started after the caller heard of the drop, and waits at the gate.
  EXPECT_EQ(server_.nextReport(), 'S');
  ASSERT_TRUE(server_.openGate());
  // It ends, and only then is its primitive taken down.
  EXPECT_EQ(server_.nextReport(), 'E');
  // The letters arrive in the order the server sent them, so E before F shows that the control
  // ended before its primitive was finished.
  EXPECT_EQ(server_.nextReport(), 'F');
  tStatus2 idle;
  // The answer is the number of sessions still open. The wait of up to 20 seconds returns early
  // once none is left.
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  EXPECT_EQ(idle.getCode(), 0);

  tStatus2 after;
  // The runtime does not reconnect: later calls give 0 and the same error, and so does destroying
  // it.
  EXPECT_EQ(runtime->getState(after), 0u);
  EXPECT_EQ(after.getCode(), kStatusConnectionLost);
  tStatus2 teardown;
  tRuntimeFactory::destroyRuntime(runtime, teardown);
  EXPECT_EQ(teardown.getCode(), kStatusConnectionLost);
}

TEST_F(RemoteRuntime, StoppingTheServerLetsAControlInProgressFinishAndAnswer) {
  startServer();
  tStatus2 status;
  u32 id = 0;
  iRuntime* runtime = runtimeWith("long", {}, id, status);
  ASSERT_NE(runtime, nullptr);
  runtime->reserve(status);
  runtime->commit(status);
  tStatus2 control;
  // The call blocks until the gate opens, so it runs on a thread of its own, with a status that
  // the main thread reads only after the join.
  std::thread caller([&] { runtime->control({id, 2}, nullptr, nullptr, control); });
  // The stop is sent only after the control has reported its start; otherwise the server could end
  // before the request reaches it.
  EXPECT_EQ(server_.nextReport(), 'S');
  server_.terminate();
  // The gate is opened after the stop request, so the control is certain to be still running when
  // the server is told to end.
  ASSERT_TRUE(server_.openGate());
  caller.join();
  // The answer still reached the client, although the server was already stopping.
  EXPECT_EQ(control.getCode(), 0);
  EXPECT_EQ(server_.nextReport(), 'E');
  EXPECT_EQ(server_.nextReport(), 'F');
  tStatus2 teardown;
  tRuntimeFactory::destroyRuntime(runtime, teardown);
}

TEST_F(RemoteRuntime, ConcurrencyAControlInProgressDoesNotHoldUpAnotherSession) {
  startServer();
  tStatus2 status;
  u32 slow = 0, quick = 0;
  iRuntime* waiting = runtimeWith("long", {}, slow, status);
  iRuntime* other = runtimeWith("xyz", {}, quick, status);
  ASSERT_NE(waiting, nullptr);
  ASSERT_NE(other, nullptr);
  tStatus2 control;
  // The primitive is neither reserved nor committed here; a control does not need it.
  std::thread caller([&] { waiting->control({slow, 2}, nullptr, nullptr, control); });
  EXPECT_EQ(server_.nextReport(), 'S');
  // While the first session waits at the gate, the second is served.
  u8 in[4] = {1, 0, 0, 0}, out[7] = {};
  tFixedSizeControlParameterBlock input(in, 4), output(out, sizeof out);
  // This call must return while the gate is closed. A server that handled one session at a time
  // would hang here, since the gate opens only further down.
  other->control({quick, 1}, &input, &output, status);
  EXPECT_EQ(status.getCode(), 0);
  // The input 1 gives 4, by the same sum that turned 7 into 22 in the first test.
  EXPECT_EQ(out[0], 4);
  ASSERT_TRUE(server_.openGate());
  caller.join();
  EXPECT_EQ(control.getCode(), 0);
  tStatus2 teardown;
  tRuntimeFactory::destroyRuntime(waiting, teardown);
  tRuntimeFactory::destroyRuntime(other, teardown);
  EXPECT_EQ(teardown.getCode(), 0);
}

TEST_F(RemoteRuntime, ADeviceControlCrossesToTheHostsDriverBroker) {
  startServer();
  tStatus2 status;
  u8 out[4] = {};
  tFixedSizeControlParameterBlock output(out, 4);
  // Goes straight to the host by name; no runtime is created for it.
  nQVMRL110::controlRemoteDriver(kHost, nQVORB100::tGUID{1, 2, 3, {}}, 7, nullptr, &output, status);
  EXPECT_EQ(status.getCode(), 0);
  // The bytes are joined with AND, so the result is 0xFF only if all four are 0xFF.
  EXPECT_EQ(out[0] & out[1] & out[2] & out[3], 0xFF);  // no such device in the host's tree
  nQVMRL110::controlRemoteDriver(kHost, nQVORB100::tGUID{}, 99, nullptr, nullptr, status);
  // The code 99 is refused by the host, and its error comes back through the same status.
  EXPECT_EQ(status.getCode(), -50256);
}

// The n-th allocation of a remote call failing, for every n: the call reports -50352, then the
// call runs through.
TEST_F(RemoteRuntime, AnAllocationFailureOnTheWayReportsMemoryFull) {
  startServer();
  // The loop has no fixed end: once n exceeds the number of allocations the call makes, the fault
  // is not reached, the call succeeds and the break is taken.
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Each round starts with a clean status; the error of the last round would stop the call
    // before it allocated anything.
    tStatus2 status;
    u8 out[4] = {};
    tFixedSizeControlParameterBlock output(out, 4);
    nQVPAL100::memFailAfter(n);
    nQVMRL110::controlRemoteDriver(kHost, nQVORB100::tGUID{1, 2, 3, {}}, 7, nullptr, &output, status);
    // Cleared right after the call, so the checks and the trace can allocate freely.
    nQVPAL100::memClearFault();
    if (status.isNotFatal()) break;
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    // Keeps the loop from running on for ever if the call should fail for a reason other than the
    // fault.
    ASSERT_LT(n, 200u);
  }
}

TEST_F(RemoteRuntime, AHostWithoutAServerGivesNoRuntime) {
  struct tCase {
    const char* host;
    i32 code;
  };
  // "nowhere" is missing from the host table, so remote use is not offered; "unserved" is in the
  // table but nobody answers there. The two must stay distinguishable.
  for (const tCase& c : {tCase{"nowhere", kStatusNotOffered}, tCase{"unserved", kStatusHostUnreachable}}) {
    SCOPED_TRACE(c.host);
    tStatus2 status;
    EXPECT_EQ(tRuntimeFactory::createRuntime(c.host, status), nullptr);
    EXPECT_EQ(status.getCode(), c.code);
  }
}

TEST_F(RemoteRuntime, TheSocketAndItsDirectoryArePrivateToTheServersUser) {
  // A directory that exists with wider permissions is narrowed; a link is refused.
  ASSERT_EQ(::mkdir(socketDir_.c_str(), 0755), 0);
  i32 firstLine = 0;
  {
    // The server lives in the test process and is only opened, never run, since the checks concern
    // what open leaves on disk.
    nQVMRL110::tRuntimeServer server;
    tStatus2 status;
    server.open(socketDir_.c_str(), status);
    ASSERT_EQ(status.getCode(), 0);
    struct stat d {}, s {};
    ASSERT_EQ(::stat(socketDir_.c_str(), &d), 0);
    ASSERT_EQ(::stat(server.socketPath().c_str(), &s), 0);
    // The directory was made with at most 0755 above, so 0700 here comes from the server. The
    // socket gets 0600, read and write for its owner alone.
    EXPECT_EQ(d.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(s.st_mode));
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    // A second server on the same socket is refused while the first listens.
    nQVMRL110::tRuntimeServer second;
    tStatus2 again;
    // The second server must find out that the first is alive and leave its socket in place.
    second.open(socketDir_.c_str(), again);
    EXPECT_EQ(again.getCode(), kStatusHostUnreachable);
    EXPECT_EQ(second.reason(), "another server answers on " + server.socketPath());
    // Kept beyond this scope, because the refusal of the link is compared with it.
    firstLine = again.getLine();
    EXPECT_STREQ(again.getFile(), "framework/mrl/tRuntimeServer.cpp");
  }
  const std::string link = dir_.path() + "/link";
  // The link leads to the directory that was accepted before, so the link itself is the only
  // ground for refusal.
  ASSERT_EQ(::symlink(socketDir_.c_str(), link.c_str()), 0);
  nQVMRL110::tRuntimeServer server;
  tStatus2 status;
  server.open(link.c_str(), status);
  EXPECT_EQ(status.getCode(), kStatusHostUnreachable);
  EXPECT_EQ(server.reason(), link + " is not a directory (a link is not followed)");
  // Each refusal carries the line of its own check.
  EXPECT_STREQ(status.getFile(), "framework/mrl/tRuntimeServer.cpp");
  EXPECT_NE(status.getLine(), firstLine);
}

TEST_F(RemoteRuntime, RequestsOffTheWireAreRefused) {
  startServer();
  const std::string socket = socketDir_ + "/" + nQVMRL110::kRuntimeSocketName;
  using nQVMRL110::eRemoteOp;
  // Built once and sent unchanged by the connections that are to be accepted.
  const nQVORB100::tBufferObjectWriter hello = nQVTest::hello();

  // Before the hello nothing is served, and a hello of another version is refused.
  for (const auto& first : {words({static_cast<u32>(eRemoteOp::kGetState)}),
                            words({static_cast<u32>(eRemoteOp::kHello), nQVMRL110::kRemoteMagic, 99})}) {
    // Each attempt needs its own connection, because the server answers with the refusal and then
    // closes.
    const int fd = rawConnect(socket);
    EXPECT_EQ(exchange(fd, first), kStatusNotOffered);
    nQVMRL110::tBytes rest;
    EXPECT_EQ(nQVMRL110::receiveMessage(fd, rest, 20'000), nQVMRL110::eReceive::kClosed);
    ::close(fd);
  }
  // After it, requests whose contents run past their message fail and the session goes on.
  const int fd = rawConnect(socket);
  ASSERT_EQ(exchange(fd, hello), 0);
  // The last word announces far more bytes than the message holds. The count must be checked
  // against what is left before it is used.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kControl), 1, 1, 1, 0xFFFFFF})),
            nQVORB100::kStatusEndOfInput);
  // Here too the final word is a length of about 2^31 with nothing behind it.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kApply), 1, 0, 5, 1, 0x7FFFFFFF})),
            nQVORB100::kStatusEndOfInput);
  // A write whose count of codes its data block does not hold, and a DAC read cut short.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kWriteStream), 1, 100, 100, 1, 4, 0})),
            nQVORB100::kStatusEndOfInput);
  // The arguments are read before the offer is checked: cut short, the request ends as end of
  // input; complete, it is answered as not offered.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kReadDACs), 1})), nQVORB100::kStatusEndOfInput);
  // A server whose host reports no DACs does not offer their read.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kReadDACs), 1, 2, 3, 4})), kStatusNotOffered);
  // An unknown operation is answered like one that is not offered and does not end the session.
  EXPECT_EQ(exchange(fd, words({999})), kStatusNotOffered);
  // A plain request still gets its 0, which shows that none of the bad requests harmed the
  // session.
  EXPECT_EQ(exchange(fd, words({static_cast<u32>(eRemoteOp::kGetState)})), 0);
  // A frame longer than any message ends the session.
  const u8 huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
  // The four bytes are a frame length of 0x7FFFFFFF, lowest byte first. MSG_NOSIGNAL makes a send
  // on a closed connection return an error instead of raising SIGPIPE, which would end the test
  // process.
  ASSERT_EQ(::send(fd, huge, 4, MSG_NOSIGNAL), 4);
  nQVMRL110::tBytes rest;
  EXPECT_EQ(nQVMRL110::receiveMessage(fd, rest, 20'000), nQVMRL110::eReceive::kClosed);
  ::close(fd);
  tStatus2 idle;
  // The closed sessions must be gone from the server too, not just from the client's side.
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
}

TEST_F(RemoteRuntime, SilentPeersHoldNoSlotAndATrickledMessageMissesItsDeadline) {
  nQVMRL110::tRuntimeServer server;
  // Both deadlines are in milliseconds and kept short, so that overdue peers are closed within the
  // test's time.
  server.setDeadlines({300, 300});
  tStatus2 opened, served;
  // Opened before the thread starts, so the socket exists when the first client connects.
  server.open(socketDir_.c_str(), opened);
  ASSERT_EQ(opened.getCode(), 0);
  // run blocks until stop is called, so it has a thread and a status of its own; the status is
  // read after the join.
  std::thread serving([&] { server.run(served); });
  const std::string socket = server.socketPath();

  // As many silent connections as there are sessions: a peer that speaks is still served.
  std::vector<int> silent;
  for (u32 i = 0; i < nQVMRL110::tRuntimeServer::kSessionLimit; ++i) silent.push_back(rawConnect(socket));
  tStatus2 status;
  // Must succeed while the silent connections are still open, which shows that they take no
  // session slot.
  iRuntime* runtime = tRuntimeFactory::createRuntime(kHost, status);
  ASSERT_NE(runtime, nullptr) << status.getCode();
  // The silent ones are closed once their hello is overdue; the greeted session, quiet as long, stays.
  for (int fd : silent) {
    nQVMRL110::tBytes rest;
    // The 20 seconds are only an upper limit for the wait; the close is expected soon after 300
    // ms.
    EXPECT_EQ(nQVMRL110::receiveMessage(fd, rest, 20'000), nQVMRL110::eReceive::kClosed);
    ::close(fd);
  }
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateNoPrimitives);
  EXPECT_EQ(status.getCode(), 0);

  // The slots are for peers that have greeted. With every one taken, a hello closes the session
  // that has held nothing for longest; sessions that hold primitives stay however quiet they are,
  // and when all of them hold something, one more hello is refused.
  const nQVORB100::tBufferObjectWriter hello = nQVTest::hello();
  std::vector<iRuntime*> holders;
  // Counting starts at 2 because `runtime` holds one slot already and one is left for `quiet`.
  // With these the limit is reached exactly.
  for (u32 i = 2; i < nQVMRL110::tRuntimeServer::kSessionLimit; ++i) {
    u32 id = 0;
    holders.push_back(runtimeWith("held", {}, id, status));
    ASSERT_NE(holders.back(), nullptr);
  }
  const int quiet = rawConnect(socket);
  ASSERT_EQ(exchange(quiet, hello), 0);
  // `runtime` has held nothing for longest, then `quiet`, then the newcomer.
  const int newcomer = rawConnect(socket);
  // The hello succeeds although all slots are taken, so the server must have closed a session for
  // it.
  EXPECT_EQ(exchange(newcomer, hello), 0);
  tStatus2 closed;
  // The client learns of the closing only with its next call, and a separate status keeps that
  // error away from the calls that follow.
  runtime->getState(closed);
  EXPECT_EQ(closed.getCode(), kStatusConnectionLost);
  // Each round adds a session with a primitive, which pushes out the idle session waiting longest:
  // first `quiet`, then `newcomer`.
  for (int fd : {quiet, newcomer}) {
    u32 id = 0;
    holders.push_back(runtimeWith("held", {}, id, status));
    ASSERT_NE(holders.back(), nullptr);
    ASSERT_EQ(status.getCode(), 0);
    // The session was closed to make room, so the exchange gives 1 and not the 0 of a served
    // request.
    EXPECT_EQ(exchange(fd, words({static_cast<u32>(nQVMRL110::eRemoteOp::kGetState)})), 1);
    ::close(fd);
  }
  // Now limit - 2 + 2 sessions hold a primitive, which fills every slot with sessions that may not
  // be closed.
  const int refused = rawConnect(socket);
  EXPECT_EQ(exchange(refused, hello), kStatusHostUnreachable);
  ::close(refused);
  for (iRuntime* holder : holders) {
    // No holder was given up for the refused peer. Destroying them frees the slots, so the next
    // connection is not turned away for lack of room.
    EXPECT_EQ(holder->getState(status), nQVMRL110::kStateNotReserved);
    tRuntimeFactory::destroyRuntime(holder, status);
  }
  EXPECT_EQ(status.getCode(), 0);

  // A hello sent a byte at a time, each wait far shorter than the deadline, is not answered.
  nQVORB100::tBufferObjectWriter framed = words({static_cast<u32>(hello.size())});
  for (std::size_t i = 0; i < hello.size(); ++i) framed.writeU8(hello.data()[i], status);
  const int trickle = rawConnect(socket);
  for (std::size_t i = 0; i < framed.size(); ++i) {
    // The server may close in the middle of the message; the send then fails and the loop ends
    // early.
    if (::send(trickle, framed.data() + i, 1, MSG_NOSIGNAL) != 1) break;
    // Even a hello of three words makes 16 bytes with its length, and 16 * 60 ms is 960 ms, well
    // past the 300 ms. The deadline must cover the whole message and not start again with each
    // byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  nQVMRL110::tBytes reply;
  // Any outcome other than a message will do, since the connection may end in more than one way.
  EXPECT_NE(nQVMRL110::receiveMessage(trickle, reply, 20'000), nQVMRL110::eReceive::kMessage);
  ::close(trickle);

  tStatus2 teardown;
  // This runtime lost its connection earlier, so its teardown may report an error, which is not
  // checked.
  tRuntimeFactory::destroyRuntime(runtime, teardown);
  server.stop();
  // The join must come before the status is read and before the server object goes out of scope.
  serving.join();
  EXPECT_EQ(served.getCode(), 0);
}

TEST_F(RemoteRuntime, AWaitingPeerHearsOfIdleOnlyOnceTheEndedSessionsPrimitivesAreGone) {
  startServer();
  tStatus2 status;
  u32 id = 0;
  iRuntime* runtime = runtimeWith("gated-finish", {}, id, status);
  ASSERT_NE(runtime, nullptr);
  ASSERT_EQ(status.getCode(), 0);
  // The connection drops; the session then takes its primitive down, whose finish waits at the gate.
  nQVMRL110::remoteDropConnectionAfter(1);
  // Any request would do; this one meets the armed fault and so loses the connection.
  runtime->getState(status);
  EXPECT_EQ(status.getCode(), kStatusConnectionLost);
  // The letter G shows that the finish has been reached and is held, so the wait below cannot run
  // before the teardown has begun.
  EXPECT_EQ(server_.nextReport(), 'G');
  tStatus2 waited;
  // The wait runs out after 300 ms with one session left. The client is gone, but its session
  // counts until its primitive is finished.
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 300, waited), 1u);
  ASSERT_TRUE(server_.openGate());
  EXPECT_EQ(server_.nextReport(), 'F');
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, waited), 0u);
  // Running out of time was not an error either: the status served both waits and is still 0.
  EXPECT_EQ(waited.getCode(), 0);
  tStatus2 teardown;
  tRuntimeFactory::destroyRuntime(runtime, teardown);
}
