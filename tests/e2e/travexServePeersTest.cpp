// travex serve against peers of the test's own that do what a host program would not: remove the
// primitives of a running acquisition, greet and stay quiet, announce large messages and send
// little of them.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tClass.h"
#include "framework/os/loader.h"
#include "tests/framework/supervisors/wireRecord.h"
#include "tests/helpers/rawPeer.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/tServerProcess.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTestWire::tWireRecord;
constexpr const char* kHost = "owning-host";

// travex serve over a state directory with one board, the library loaded here for its record
// classes, and the host name mapped to the server's socket.
class TravexServePeers : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
    {
      nTarnEmu::tEmulatedDeviceOptions options;
      options.stateDirectory = dir_.path();
      std::string error;
      auto device = nTarnEmu::tEmulatedDevice::create(0x2890, options, error);
      ASSERT_NE(device, nullptr) << error;
      device_ = device->board().deviceGUID();
    }
    ASSERT_TRUE(server_.start({QV_TRAVEX_PATH, "serve", "--state", dir_.path()}));
    nQVTest::mapRemoteHost(kHost, dir_.path() + "/remote");
    socket_ = dir_.path() + "/remote/" + nQVMRL110::kRuntimeSocketName;
  }
  void TearDown() override {
    if (server_.pid() > 0) {
      EXPECT_EQ(server_.stop(), 0) << "the server did not end well";
    }
    ::unsetenv(nQVMRL110::kRemoteHostsVariable);
    if (library_) nQVOS::freeLibrary(library_);
  }

  // A record of the library's class `className` holding what `wire` writes.
  nQVMRL100::iPrimitiveSettings* libraryRecord(const char* className, const tWireRecord& wire) {
    tStatus2 status;
    nQVORB100::tBufferObjectWriter bytes;
    wire.writeExternal(bytes, status);
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
    nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
    auto* record = nQVORB100::castTo<nQVMRL100::iPrimitiveSettings>(object);
    if (!record) return nullptr;
    nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
    record->readExternal(reader, status);
    if (status.isNotFatal()) return record;
    nQVMRL100::deleteThroughClass(record);
    return nullptr;
  }

  struct tPart {
    const char* record;
    const char* supervisor;
    tWireRecord wire;
  };
  // The parts of a continuous acquisition of one channel at 1 kHz, moved by the interrupt tap.
  std::vector<tPart> acquisition(u32 base) {
    tStatus2 s;
    auto wire = [&](u32 p, const char* kind) {
      tWireRecord r;
      r.identifier = nQVMRL100::tGeneralIdentifier(device_, kind, 0, s);
      r.setRuntimePrimitiveID(base + p, s);
      return r;
    };
    tWireRecord frontEnd = wire(0, "AIScanningFrontEnd");
    frontEnd.u(1).u(0).u(0).u(0).volts(-10).volts(10).i(257).i(0);
    for (u32 k = 0; k < 9; ++k) frontEnd.u(0);
    frontEnd.volts(0).u(0).u(0).u(0).u(0).id().u(0).u(0xFFFFFFFF);
    tWireRecord timing = wire(1, "AITimingController");
    timing.w(0);
    nQVTestWire::hardwareTiming(timing, 20000, 0);
    timing.id().u(0).u(0xFFFFFFFF).w(0);
    tWireRecord fifo = wire(2, "AIDeviceFIFO");
    fifo.i(1).i(1).u(256).u(1).u(0).u(0).u(0xFFFFFFFF).id();
    tWireRecord subsystem = wire(3, "AISubsystem");
    subsystem.id().u(1);
    tWireRecord tap = wire(4, "AIInterruptTap");
    tap.u(base + 5).u(base + 2).id();
    return {{"nQVTNR100::tAIScanningFrontEndSettings", "nQVTNR100::tBaseAIScanningFrontEndSupervisor", frontEnd},
            {"nQVTNR100::tAITimingControllerSettings", "nQVTNR100::tBaseAITimingControllerSupervisor", timing},
            {"nQVTNR100::tAIDeviceFIFOSettings", "nQVTNR100::tBaseAIDeviceFIFOSupervisor", fifo},
            {"nQVTNR100::tAISubsystemSettings", "nQVTNR100::tBaseAISubsystemSupervisor", subsystem},
            {"nQVTNR100::tAIInterruptTapSettings", "nQVTNR100::tBaseAIInterruptTapSupervisor", tap}};
  }
  // Adds `parts` to `runtime` and, with `run`, takes them to a running acquisition.
  void build(nQVMRL110::iRuntime& runtime, const std::vector<tPart>& parts, bool run, tStatus2& status) {
    tStatus2 s;
    const nQVMRL100::tEnvironmentID kernel(2, 0, s);
    auto* changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    std::vector<nQVMRL100::iPrimitiveSettings*> records;
    for (const tPart& part : parts) {
      records.push_back(libraryRecord(part.record, part.wire));
      ASSERT_NE(records.back(), nullptr) << part.record;
      changes->add(*records.back(), part.supervisor, kernel, status);
    }
    runtime.apply(*changes, status);
    for (auto* r : records) nQVMRL100::deleteThroughClass(r);
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    if (!run) return;
    runtime.reserve(status);
    runtime.commit(status);
    runtime.start(status);
    const u32 subsystem = parts[3].wire.getRuntimePrimitiveID(s);
    for (u32 code : {1u, 4100u, 2u}) runtime.control({subsystem, code}, nullptr, nullptr, status);
  }
  u64 residentBytes() {
    std::ifstream status("/proc/" + std::to_string(server_.pid()) + "/status");
    std::string key;
    u64 kib = 0;
    while (status >> key)
      if (key == "VmRSS:" && status >> kib) break;
    return kib << 10;
  }

  nQVTest::tTempDir dir_;
  nQVOS::tModule* library_ = nullptr;
  nQVORB100::tGUID device_{};
  nQVTest::tServerProcess server_;
  std::string socket_;
};

TEST_F(TravexServePeers, NoPrimitiveOfARunningAcquisitionCanBeRemovedAndItsPeerCanStillEndIt) {
  tStatus2 status;
  nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(kHost, status);
  ASSERT_NE(runtime, nullptr) << status.getCode();
  const u32 base = runtime->newPrimitiveID(status) * 100;
  const std::vector<tPart> parts = acquisition(base);
  ASSERT_NO_FATAL_FAILURE(build(*runtime, parts, true, status));
  ASSERT_EQ(status.getCode(), 0);
  // Each part in turn, while the acquisition runs and once it is stopped but committed.
  for (bool running : {true, false}) {
    if (!running) runtime->stop(status);
    for (u32 p = 0; p < parts.size(); ++p) {
      SCOPED_TRACE(std::string(parts[p].supervisor) + (running ? " running" : " committed"));
      tStatus2 removal;
      runtime->removePrimitive(base + p, removal);
      EXPECT_EQ(removal.getCode(), nQVMRL100::kStatusPrimitiveInUse);
      EXPECT_EQ(runtime->getState(status), running ? nQVMRL110::kStateRunning : nQVMRL110::kStateCommitted);
      ASSERT_EQ(status.getCode(), 0);
    }
  }
  // The acquisition ends as its peer ends it, and then each part goes. Its tap has no stream to
  // move the scans to: the stop reports that as the run's first transfer error.
  tStatus2 stopped;
  runtime->control({base + 3, 3}, nullptr, nullptr, stopped);
  EXPECT_EQ(stopped.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
  runtime->uncommit(status);
  runtime->unreserve(status);
  for (u32 p = 0; p < parts.size(); ++p) runtime->removePrimitive(base + p, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(runtime->getState(status), nQVMRL110::kStateNoPrimitives);

  // A peer that leaves a running acquisition behind has it taken down whole.
  ASSERT_NO_FATAL_FAILURE(build(*runtime, acquisition(base + 10), true, status));
  ASSERT_EQ(status.getCode(), 0);
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  EXPECT_EQ(status.getCode(), nQVMRL100::kStatusPrimitiveNotFound);
  tStatus2 idle;
  EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  EXPECT_EQ(idle.getCode(), 0);
}

TEST_F(TravexServePeers, QuietPeersThatHoldNothingGiveTheirSlotsToNewOnes) {
  // The peer quiet longest holds a primitive; then as many quiet peers holding nothing as there
  // are slots left.
  tStatus2 status;
  nQVMRL110::iRuntime* holder = nQVMRL110::tRuntimeFactory::createRuntime(kHost, status);
  ASSERT_NE(holder, nullptr) << status.getCode();
  ASSERT_NO_FATAL_FAILURE(build(*holder, {acquisition(holder->newPrimitiveID(status) * 100)[0]}, false, status));
  ASSERT_EQ(status.getCode(), 0);
  std::vector<int> quiet;
  for (u32 i = 1; i < nQVMRL110::tRuntimeServer::kSessionLimit; ++i) {
    quiet.push_back(nQVTest::rawConnect(socket_));
    ASSERT_EQ(nQVTest::exchange(quiet.back(), nQVTest::hello()), 0) << i;
  }
  // Each newcomer is served, in place of the quiet peer that held nothing for longest.
  const nQVORB100::tBufferObjectWriter getState = nQVTest::words({static_cast<u32>(nQVMRL110::eRemoteOp::kGetState)});
  for (u32 i = 0; i < 2; ++i) {
    const int newcomer = nQVTest::rawConnect(socket_);
    EXPECT_EQ(nQVTest::exchange(newcomer, nQVTest::hello()), 0) << i;
    EXPECT_EQ(nQVTest::exchange(quiet[i], getState), 1) << i;
    quiet.push_back(newcomer);
  }
  EXPECT_EQ(nQVTest::exchange(quiet[2], getState), 0);
  EXPECT_EQ(holder->getState(status), nQVMRL110::kStateNotReserved);
  EXPECT_EQ(status.getCode(), 0);
  for (int fd : quiet) ::close(fd);
  nQVMRL110::tRuntimeFactory::destroyRuntime(holder, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(TravexServePeers, LargeMessagesAnnouncedAndBarelySentHoldLittleAndGiveItBack) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's allocator and shadow memory keep the resident size from following the heap";
#endif
  {
    tStatus2 idle;
    EXPECT_EQ(nQVMRL110::awaitRemoteHostIdle(kHost, 20'000, idle), 0u);
  }
  const u64 before = residentBytes();
  ASSERT_GT(before, 0u);
  // Twice as many connections as may wait for their hello, each announcing the largest message
  // and sending a MiB of it.
  constexpr u32 kPeers = 64;
  constexpr std::size_t kSent = 1u << 20;
  const std::vector<u8> part(kSent, 0x5A);
  std::vector<int> peers;
  for (u32 i = 0; i < kPeers; ++i) {
    const int fd = nQVTest::rawConnect(socket_);
    ASSERT_GE(fd, 0);
    const u32 size = nQVMRL110::kRemoteMessageLimit;
    const u8 head[4] = {static_cast<u8>(size), static_cast<u8>(size >> 8), static_cast<u8>(size >> 16),
                        static_cast<u8>(size >> 24)};
    if (::send(fd, head, 4, MSG_NOSIGNAL) == 4) {
      std::size_t done = 0;
      for (ssize_t n = 0; done < kSent && (n = ::send(fd, part.data() + done, kSent - done, MSG_NOSIGNAL)) > 0;)
        done += static_cast<std::size_t>(n);
    }
    peers.push_back(fd);
  }
  const u64 held = residentBytes();
  EXPECT_LT(held, before + nQVMRL110::tRuntimeServer::kReceiveLimit + (32u << 20)) << before;
  for (int fd : peers) ::close(fd);
  // The sessions end as they notice; what they held goes back by then.
  const u64 bound = before + (16u << 20);
  u64 after = residentBytes();
  for (u32 i = 0; i < 200 && after >= bound; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = residentBytes();
  }
  EXPECT_LT(after, bound) << "before " << before << ", while held " << held;
  // The server still serves.
  const int fd = nQVTest::rawConnect(socket_);
  EXPECT_EQ(nQVTest::exchange(fd, nQVTest::hello()), 0);
  ::close(fd);
}
}  // namespace
