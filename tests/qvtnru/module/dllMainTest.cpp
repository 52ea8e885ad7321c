// Module entry: notification sequences, package events and the failure log.
#include "qvtnru/module/dllMain.h"

#include <gtest/gtest.h>

#include "framework/os/loader.h"
#include "framework/pal/eventLog.h"
#include "qvtnru/support/moduleState.h"

namespace {
// Drives DllMain through process attach, thread attach, thread detach, process detach and an
// unknown reason, then compares the package events and log entries left behind with a table row.
// Two module-wide values steer the outcome: a recorded start-up failure, which makes attach fail,
// and the module status word, which makes thread attach fail. Both outlive a test, so each test
// has to put them back to zero.
struct tSequenceCase {
  const char* name;
  i32 startupFailure;    // recorded before attach
  i32 wordAfterPhase0;   // forced into the module status word once phase 0 ran (0: leave)
  bool attachResult;
  bool threadAttachResult;
  std::vector<u32> packagePhases;  // through attach, thread attach, thread detach and detach
  bool logsProcessAttach;
  bool logsThreadAttach;
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of the type;
// failures then show the row's name instead of its bytes.
void PrintTo(const tSequenceCase& c, std::ostream* os) { *os << c.name; }

class ModuleEntry : public testing::TestWithParam<tSequenceCase> {
 protected:
  void SetUp() override {
    nQVPAL100::clearEventLogs();
    nQVTNR100::clearStartupFailure();
    nQVTNR100::moduleStatusWord() = 0;
  }
  void TearDown() override {
    nQVTNR100::clearStartupFailure();
    nQVTNR100::moduleStatusWord() = 0;
    nQVOS::failModuleFileName(false);
  }
};
}  // namespace

TEST_P(ModuleEntry, Sequence) {
  const tSequenceCase& c = GetParam();
  if (c.startupFailure) nQVTNR100::recordStartupFailure(c.startupFailure);
  EXPECT_EQ(DllMain(nullptr, nQVOS::kProcessAttach, nullptr), c.attachResult ? 1 : 0);
  // Set only after attach has returned, so in ThreadAttachFails attach still succeeds and the
  // thread attach is the first call to see the error.
  if (c.wordAfterPhase0) nQVTNR100::moduleStatusWord() = c.wordAfterPhase0;
  EXPECT_EQ(DllMain(nullptr, nQVOS::kThreadAttach, nullptr), c.threadAttachResult ? 1 : 0);
  EXPECT_EQ(DllMain(nullptr, nQVOS::kThreadDetach, nullptr), 1);  // always true
  EXPECT_EQ(DllMain(nullptr, nQVOS::kProcessDetach, nullptr), 1);
  EXPECT_EQ(DllMain(nullptr, 7, nullptr), 1);  // unknown reason

  std::vector<u32> phases;
  for (const auto& e : nQVPAL100::packageEvents()) {
    phases.push_back(e.phase);
    EXPECT_EQ(e.module, "qvtnru.dll");
    EXPECT_EQ(e.entryName, "ssMain");
    // A prefix test: rfind from position 0 matches only at the start, so the rest of the build ID
    // may vary.
    EXPECT_EQ(e.buildID.rfind("19.0.0f0", 0), 0u);
    EXPECT_EQ(e.entryAddress, reinterpret_cast<const void*>(&ssMain));
  }
  // Compares order as well as content. When phase 2 fails the list is 0, 2, 1, without the 3 of
  // the other rows.
  EXPECT_EQ(phases, c.packagePhases);

  const auto logs = nQVPAL100::loggedEvents();
  // Index of the next entry to check. It advances only past expected entries, so the closing size
  // check rejects extra ones.
  size_t i = 0;
  if (c.logsProcessAttach) {
    ASSERT_GT(logs.size(), i);
    EXPECT_EQ(logs[i].component, "sspkg32u");
    EXPECT_EQ(logs[i].location, "source/package/windows/tmplW32:84 - ");
    EXPECT_EQ(logs[i].kind, 10);
    EXPECT_EQ(logs[i].category, "");
    EXPECT_NE(logs[i].message.find("DllMain(DLL_PROCESS_ATTACH) of "), std::string::npos);
    // The status is fixed in the text, so a new row that logs must fail with -50352 too.
    EXPECT_NE(logs[i].message.find(" failed with status -50352\n"), std::string::npos);
    ++i;
  }
  if (c.logsThreadAttach) {
    ASSERT_GT(logs.size(), i);
    EXPECT_EQ(logs[i].location, "source/package/windows/tmplW32:94 - ");
    EXPECT_NE(logs[i].message.find("DllMain(DLL_THREAD_ATTACH) of "), std::string::npos);
    EXPECT_NE(logs[i].message.find(" failed with status -50352\n"), std::string::npos);
    ++i;
  }
  EXPECT_EQ(logs.size(), i);
}

INSTANTIATE_TEST_SUITE_P(
    Notifications, ModuleEntry,
    testing::Values(
        tSequenceCase{"AttachSucceeds", 0, 0, true, true, {0, 2, 3, 1}, false, false},
        // A start-up failure survives phase 0: phase 2 fails, detach undoes only phase 0.
        tSequenceCase{"PhaseTwoFails", -50352, 0, false, false, {0, 2, 1}, true, true},
        tSequenceCase{"ThreadAttachFails", 0, -50352, true, false, {0, 2, 3, 1}, false, true}),
    [](const testing::TestParamInfo<tSequenceCase>& info) { return std::string(info.param.name); });

TEST(ModuleEntryFailures, UnknownFileNameIsLoggedAsUnknown) {
  nQVPAL100::clearEventLogs();
  nQVTNR100::recordStartupFailure(-50352);
  nQVOS::failModuleFileName(true);
  EXPECT_EQ(DllMain(nullptr, nQVOS::kProcessAttach, nullptr), 0);
  // Ends the forced failure before detach; only the attach message is meant to lack the file name.
  nQVOS::failModuleFileName(false);
  DllMain(nullptr, nQVOS::kProcessDetach, nullptr);
  // No fixture cleans up here, so the module-wide state is reset by hand.
  nQVTNR100::clearStartupFailure();
  nQVTNR100::moduleStatusWord() = 0;
  const auto logs = nQVPAL100::loggedEvents();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].message, "DllMain(DLL_PROCESS_ATTACH) of Unknown failed with status -50352\n");
}

TEST(ModuleEntryFailures, SsMainPhases) {
  nQVTNR100::moduleStatusWord() = -7;
  EXPECT_EQ(ssMain(2), -7);
  EXPECT_EQ(ssMain(3), -7);
  EXPECT_EQ(ssMain(4), -7);
  EXPECT_EQ(ssMain(5), -7);
  EXPECT_EQ(ssMain(99), -7);
  // Phases 1 and 0 reset the word and return 0, while the phases above hand it back unchanged. The
  // word must be set to -7 again before phase 0, because phase 1 has just cleared it.
  EXPECT_EQ(ssMain(1), 0);
  EXPECT_EQ(nQVTNR100::moduleStatusWord(), 0);
  nQVTNR100::moduleStatusWord() = -7;
  EXPECT_EQ(ssMain(0), 0);
  EXPECT_EQ(nQVTNR100::moduleStatusWord(), 0);
}
