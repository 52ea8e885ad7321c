// The shared terminal names and their checked reader.
#include <gtest/gtest.h>

#include "framework/pal/memory.h"
#include "qvtnru/experts/kTerminalNames.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTNX100::eTerminalName;
using nQVTNX100::kTerminalNameCount;

eTerminalName entry(u32 i) { return static_cast<eTerminalName>(i); }

struct tBuiltNames {
  tBuiltNames() { nQVTNX100::initializeTerminalNames(); }
  ~tBuiltNames() { nQVTNX100::releaseTerminalNames(); }
};

TEST(TerminalNames, EveryEntryIsBuiltAndReadWithoutRegardToCase) {
  {
    tBuiltNames names;
    for (u32 i = 0; i < kTerminalNameCount; ++i) {
      tStatus2 status;
      const auto* name = nQVTNX100::terminalName(entry(i), status);
      ASSERT_NE(name, nullptr) << i;
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_TRUE(*name == nQVTNX100::kTerminalNameTexts[i]) << i;
    }
    tStatus2 status;
    EXPECT_TRUE(nQVTNX100::terminalName(eTerminalName::kEmpty, status)->empty());
    EXPECT_TRUE(*nQVTNX100::terminalName(eTerminalName::kHyphen, status) == u"-");
    EXPECT_TRUE(*nQVTNX100::terminalName(eTerminalName::kPFI0, status) == u"pfi0");
    EXPECT_TRUE(*nQVTNX100::terminalName(eTerminalName::kQubxPxiTrig1, status) == u"_QUBXPXITRIG1");
    // Entries nobody reads are there all the same.
    for (const eTerminalName unread : {eTerminalName::k100kHzTimebase, eTerminalName::k80MHzTimebase,
                                       eTerminalName::kMasterTimebaseDiv200, eTerminalName::kAIReadClock,
                                       eTerminalName::kAIReadClockTimebase, eTerminalName::kSharedSampleClockTimebase,
                                       eTerminalName::kSyncPulse, eTerminalName::kDelayedSyncPulse})
      EXPECT_NE(nQVTNX100::terminalName(unread, status), nullptr);
    // Nothing under an error.
    tStatus2 failed;
    failed.setCode(-1);
    EXPECT_EQ(nQVTNX100::terminalName(eTerminalName::kPFI0, failed), nullptr);
    EXPECT_EQ(failed.getCode(), -1);
  }
  // Released: no entry is used.
  tStatus2 status;
  EXPECT_EQ(nQVTNX100::terminalName(eTerminalName::kPFI0, status), nullptr);
  EXPECT_EQ(status.getCode(), -50352);
}

TEST(TerminalNames, AnEntryThatCouldNotBeBuiltIsRefusedWithMinus50352) {
  // Each allocation of the start-up step in turn fails: the object (the entry stays null) or its
  // characters (the entry is flagged); exactly that entry is refused.
  u32 refusedEntries = 0;
  for (u64 n = 1;; ++n) {
    nQVPAL100::memFailAfter(n);
    tBuiltNames names;
    nQVPAL100::memClearFault();
    u32 refused = 0;
    for (u32 i = 0; i < kTerminalNameCount; ++i) {
      tStatus2 status;
      const auto* name = nQVTNX100::terminalName(entry(i), status);
      if (name) continue;
      ++refused;
      EXPECT_EQ(status.getCode(), -50352);
      EXPECT_TRUE(nQVTNX100::kTerminalNames[i] == nullptr || nQVTNX100::kTerminalNames[i]->failed());
    }
    if (refused == 0) break;  // the step made fewer allocations than n
    EXPECT_EQ(refused, 1u) << n;
    ++refusedEntries;
  }
  // One object each, and a character buffer each for the names too long to be kept inline.
  EXPECT_GT(refusedEntries, kTerminalNameCount);
}
}  // namespace
