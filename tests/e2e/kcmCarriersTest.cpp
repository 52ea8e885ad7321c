// Emulated carriers cabled to boards, entered into the configuration store by the host, their
// module channels listed and mapped by the library's KCM supplier and mapper created by name; and
// travex accessories listing a state directory that holds them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "emulator/tKCMCarrier.h"
#include "framework/host/boardChannels.h"
#include "framework/host/kcmCarriers.h"
#include "framework/host/tHostStore.h"
#include "framework/os/loader.h"
#include "tests/helpers/remoteHost.h"
#include "tests/helpers/reportText.h"
#include "tests/helpers/runCommand.h"
#include "tools/travex/setupLayer.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVORB100::tGUID;

constexpr u32 kKS5645 = 1146, kKS5650 = 28926, kKCM68 = 29129;
// The leading space belongs to the text: each of these is appended straight to a "slot N/channel"
// link of an expected chain.
constexpr const char* kDevice = " nQVTNX100::tKCMDeviceExpert";
constexpr const char* kAODevice = " nQVTNX100::tKCMAODeviceExpert";
constexpr const char* kFirstStage = " nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert";

// A module to put into a carrier. `stacked` marks one that sits on top of another module: with the
// KS-5645 in these tests, the one in slot 11 sits on the one in slot 3.
struct tSlot {
  u32 slot;
  u32 type;
  bool stacked = false;
};

// `connector` is a zero-based index on the board. The modules are inserted in list order, and the
// mapping test expects its lines in that order too.
struct tSetup {
  const char* board;
  u32 connector;
  u32 carrier;
  std::vector<tSlot> modules;
};

// An emulated board with a carrier cabled to it; null with a failure when it cannot be made.
std::unique_ptr<nTarnEmu::tEmulatedDevice> emulate(const tSetup& setup, const char16_t* identifier) {
  const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModelByName(setup.board);
  // EXPECT and an explicit return, here and below, because gtest's ASSERT macros only work in
  // functions that return void.
  EXPECT_NE(model, nullptr) << setup.board;
  if (!model) return nullptr;
  nTarnEmu::tEmulatedDeviceOptions options;
  // A number is asked for on each call rather than fixed, since writeState keeps several emulated
  // boards alive at once.
  options.deviceNumber = nQVMHST100::freeDeviceNumber();
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(model->productID, options, error);
  auto carrier = nTarnEmu::tKCMCarrier::create(setup.carrier, identifier, error);
  EXPECT_TRUE(device && carrier) << error;
  if (!device || !carrier) return nullptr;
  // Modules go in before the carrier is cabled: cabling moves the carrier into the board, and from
  // then on it is reached through the board's attachment, as carrierOf does. A failed insertion or
  // cabling is recorded as a test failure, but the board is still returned.
  for (const tSlot& m : setup.modules) EXPECT_TRUE(carrier->insert(m.slot, m.type, error, m.stacked)) << error;
  EXPECT_TRUE(device->board().cable(setup.connector, std::move(carrier), error)) << error;
  return device;
}

// The board and its carrier entered into the store.
void enter(nQVMHST100::tHostStore& host, nTarnEmu::tEmulatedDevice& device, const char16_t* name) {
  // An ASSERT here leaves this function only; the caller carries on with the failure already
  // recorded.
  std::string failure;
  ASSERT_TRUE(host.addDevice(device.board().deviceGUID(), failure, name)) << failure;
  ASSERT_TRUE(nQVMHST100::enterKCMCarriers(host.store(), device.board(), failure)) << failure;
}

// Precondition: a carrier is cabled to `connector`. The attachment is dereferenced unchecked, and
// the reference cast throws std::bad_cast for any other kind of attachment. The board owns the
// carrier, so the reference must not outlive `device`.
const nTarnEmu::tKCMCarrier& carrierOf(nTarnEmu::tEmulatedDevice& device, u32 connector) {
  return dynamic_cast<const nTarnEmu::tKCMCarrier&>(*device.board().attachment(connector));
}
}  // namespace

// Every module channel the supplier lists maps as the carrier's slot plan says; the chain's first
// record names a channel of the board's own list, as the library's board supplier gives it.
TEST(EmulatedCarriers, MapAsTheirSlotPlansSayOntoTheBoardsChannels) {
  struct tCase {
    tSetup setup;
    std::vector<std::string> lines;  // "slot N CHANNEL: chain"
  };
  // How the expected numbers come about: on connector 0, ai0 of the module in slot N is the
  // board's aiN and its ai1 is ai(N+8), so slot 3 gives ai3 and ai11. On connector 1, 16 is added:
  // slot 3 gives ai19 and ai27. On the KS-5645, slots 16 and 17 reach ao0 and ao1; on the KS-5650,
  // slots 8 and 9 do. Some modules, such as 1198, add no link of their own, so their line ends at
  // the board's channel.
  const std::vector<tCase> cases = {
      {{"PCI-7432T", 0, kKS5645, {{0, 1202}, {3, 1242}, {11, 1208, true}, {12, 1254}, {16, 1198}, {17, 1270}, {19, 29294}}},
       {std::string("slot 0 ai0: Dev1/ai0; slot 0/ai0") + kDevice,
        std::string("slot 0 cjtemp: Dev1/ai8; slot 0/cjtemp") + kDevice,
        // The AI41 under the stacked LP4X lists nothing; the LP4X lists the AI41's channels.
        std::string("slot 11 ai0: Dev1/ai3; slot 3/ai0") + kDevice + "; slot 11/ai0" + kFirstStage,
        std::string("slot 11 ai1: Dev1/ai11; slot 3/ai1") + kDevice + "; slot 11/ai1" + kFirstStage,
        "slot 12 do0: Dev1/port0/line4", "slot 16 ao0: Dev1/ao0",
        std::string("slot 17 ao0: Dev1/ao1; slot 17/ao0") + kAODevice, "slot 19 ctr0: Dev1/ctr1"}},
      {{"PCI-7432T", 0, kKS5650, {{2, 1242}, {8, 1215}, {9, 1198}}},
       {std::string("slot 2 ai0: Dev1/ai2; slot 2/ai0") + kDevice, std::string("slot 2 ai1: Dev1/ai10; slot 2/ai1") + kDevice,
        std::string("slot 8 ao0: Dev1/ao0; slot 8/ao0") + kAODevice, "slot 9 ao0: Dev1/ao1"}},
      {{"PCI-7432T", 0, kKCM68, {{1, 1245}, {2, 1206}}},
       {std::string("slot 1 ai0: Dev1/ai1; slot 1/ai0") + kDevice, std::string("slot 1 ai1: Dev1/ai9; slot 1/ai1") + kDevice,
        "slot 2 di0: Dev1/port0/line2"}},
      // The second connector of a 64-input board: inputs from 16 on; its counters refuse.
      {{"PCI-7351T", 1, kKS5645, {{3, 1243}, {18, 29294}}},
       {std::string("slot 3 ai0: Dev1/ai19; slot 3/ai0") + kDevice, std::string("slot 3 ai1: Dev1/ai27; slot 3/ai1") + kDevice,
        "slot 18 ctr0: FAILED -200851"}},
  };
  // Loading registers the library's classes, which creation by name depends on. It stays loaded
  // until every case's board, store and configuration are done with.
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.setup.board) + " carrier " + std::to_string(c.setup.carrier));
    auto device = emulate(c.setup, u"SC1");
    ASSERT_NE(device, nullptr);
    // Declared after `device`, so the store is destroyed before the board it describes.
    nQVMHST100::tHostStore host;
    std::string failure;
    ASSERT_TRUE(host.open("", failure)) << failure;
    enter(host, *device, u"Dev1");
    const tGUID board = device->board().deviceGUID();
    const nTarnEmu::tKCMCarrier& carrier = carrierOf(*device, c.setup.connector);

    tStatus2 status;
    nQVMHWCF100::tPhysicalChannelInfoList boardChannels;
    nQVMHST100::enumerateDeviceChannels(board, u"Dev1", boardChannels, status);
    // Comes before the status check so that it also runs when the enumeration failed, as the
    // ASSERT would leave the test.
    nQVMHWCF100::tDeviceConfiguration::removeDevice(board);
    ASSERT_EQ(status.getCode(), 0);
    // The board's own channel names, such as "Dev1/ai19", against which the first link of each
    // chain is checked.
    std::set<std::string> catalogue;
    for (const auto& r : boardChannels) catalogue.insert(nQVTest::narrow(nQVPAL100::tWString(r.getName().view())));

    nQVMHWCF100::tMHWConfiguration* configuration = nQVMHWCF100::tMHWConfiguration::initialize(&host.store(), status);
    ASSERT_NE(configuration, nullptr);
    // Turns a GUID of the chain into the name used in the expected lines. A device that is neither
    // the board nor a slot of this carrier becomes "?", so it shows up as a mismatch.
    const auto label = [&](const tGUID& g) {
      for (u32 s = 0; s < carrier.model().slotCount; ++s)
        if (carrier.moduleGUID(s) == g) return "slot " + std::to_string(s);
      return std::string(g == board ? "Dev1" : "?");
    };
    std::vector<std::string> lines;
    {
      // The inner block ends the life of `chains` before the status is checked and the
      // configuration it worked on is finalized.
      nQVMHST100::tKCMChains chains(status);
      for (const tSlot& m : c.setup.modules)
        chains.forEachChannel(
            *configuration, carrier.moduleGUID(m.slot), status,
            [&](const nQVMHWCF100::tPhysicalChannelInfo& channel, const nQVMHWCF100::tMappedPhysicalChannelList& chain,
                const tStatus2& mapping) {
              const std::string head = "slot " + std::to_string(m.slot) + " " +
                                       nQVTest::narrow(nQVPAL100::tWString(channel.getName().view())) + ": ";
              // A refused mapping arrives in its own status, apart from `status`: the counter in
              // slot 18 gives "FAILED -200851" while `status` must still be 0 at the end.
              if (mapping.isFatal()) {
                lines.push_back(head + "FAILED " + std::to_string(mapping.getCode()));
                EXPECT_TRUE(chain.empty());
                return;
              }
              lines.push_back(head + nQVMHST100::chainText(chain, label));
              ASSERT_FALSE(chain.empty());
              EXPECT_EQ(chain[0].device, board);
              ASSERT_EQ(chain[0].channels.size(), 1u);
              EXPECT_EQ(catalogue.count(nQVTest::narrow(chain[0].channels[0])), 1u) << lines.back();
              // The first link is the board itself and carries no expert class, which is why
              // "Dev1/ai0" stands alone in the expected text while module links are followed by a
              // class name.
              EXPECT_TRUE(chain[0].expertClass.empty());
            });
    }
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(lines, c.lines);
    nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
  }
  nQVOS::freeLibrary(library);
}

namespace {
// A state directory whose configuration store holds the boards and carriers of `setups`, the n-th
// board named "Dev<n>" and its carrier "SC<n>".
void writeState(const std::string& directory, const std::vector<tSetup>& setups) {
  // Keeps every board alive until the whole store is written. Boards and store object are gone on
  // return, so the command under test works from the directory alone.
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices;
  nQVMHST100::tHostStore host;
  std::string failure;
  ASSERT_TRUE(host.open(directory, failure)) << failure;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    // A single digit: index 0 gives "1" and index 1 gives "2", so this naming holds for up to nine
    // setups.
    const std::u16string n(1, static_cast<char16_t>(u'1' + i));
    devices.push_back(emulate(setups[i], (u"SC" + n).c_str()));
    ASSERT_NE(devices.back(), nullptr);
    enter(host, *devices.back(), (u"Dev" + n).c_str());
  }
}
}  // namespace

TEST(AccessoriesCommand, ListsTheCarriersOfAStateDirectory) {
  nQVTest::tTempDir state;
  writeState(state.path(), {{"PCI-7432T", 0, kKS5650, {{2, 1242}, {8, 1215}}},
                            {"PCI-7351T", 1, kKS5645, {{3, 1242}, {11, 1210, true}, {12, 1206}}}});
  int exitCode = -1;
  // The AI41 in slot 3 is still listed although its channels appear under the LP4X stacked on it.
  // On connector 1 the digital input in slot 12 reaches line12, where connector 0 gave line4.
  EXPECT_EQ(nTestSupport::runTravex("accessories --state " + state.path(), exitCode),
            (std::vector<std::string>{
                "carrier SC1: KS-5650 (28926) on Dev1, connector index 0, 10 slots",
                "  slot 2: AI41 (1242)",
                std::string("    ai0: Dev1/ai2; slot 2/ai0") + kDevice,
                std::string("    ai1: Dev1/ai10; slot 2/ai1") + kDevice,
                "  slot 8: CO60 (1215)",
                std::string("    ao0: Dev1/ao0; slot 8/ao0") + kAODevice,
                "carrier SC2: KS-5645 (1146) on Dev2, connector index 1, 20 slots",
                "  slot 3: AI41 (1242)",
                "    no channels of its own",
                "  slot 11: LP4X (1210), stacked",
                std::string("    ai0: Dev2/ai19; slot 3/ai0") + kDevice + "; slot 11/ai0" + kFirstStage,
                std::string("    ai1: Dev2/ai27; slot 3/ai1") + kDevice + "; slot 11/ai1" + kFirstStage,
                "  slot 12: digital input (1206)",
                "    di0: Dev2/port0/line12",
            }));
  EXPECT_EQ(exitCode, 0);
}

TEST(AccessoriesCommand, ReportsAChannelItCannotMapAndAnEmptyStore) {
  nQVTest::tTempDir state;
  writeState(state.path(), {{"PCI-7351T", 1, kKS5645, {{19, 29294}}}});
  int exitCode = -1;
  const auto lines = nTestSupport::runTravex("accessories --state " + state.path(), exitCode);
  // One channel that cannot be mapped makes the command exit with 1, yet the carrier and its
  // module are still listed.
  EXPECT_EQ(exitCode, 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "  slot 19: counter (29294)");
  // Only the start of the line is compared; what follows the component name is left open.
  EXPECT_EQ(lines[2].rfind("    ctr0: FAILED -200851 qvtnru ", 0), 0u) << lines[2];

  // An empty store is an answer, not an error: one line and exit code 0.
  EXPECT_EQ(nTestSupport::runTravex("accessories", exitCode), std::vector<std::string>{"no carriers in the configuration store"});
  EXPECT_EQ(exitCode, 0);
}
