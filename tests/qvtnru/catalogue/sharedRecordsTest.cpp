// Sub-records that boards share are one object each; readers compare them by address.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qvtnru/catalogue/catalogueTestRows.h"

using namespace nCatalogueTest;

namespace {
using tAccessor = std::function<const void*(const tBoardDescriptor&)>;

// Describes how one kind of sub-record is shared across the table. The accessor returns an untyped
// pointer, so that records of different types fit into one array and only their addresses are
// compared.
struct tSharing {
  const char* record;
  tAccessor get;
  std::vector<std::string> groups;  // row sets that share one record
  const char* nullRows;             // rows without the record
  // Decides about rows found neither in a group nor in nullRows: true means that they all hold one
  // further common record, false that each has its own.
  bool restShared;                  // the rows named nowhere share one record (else one each)
};

// Rows in one group hold the same record, rows in different groups different ones.
void expectSharing(const tSharing& s) {
  // Gives each row a number such that two rows must share a record exactly when their numbers are
  // equal. Listed groups count from 1, the common rest is 0, and a row with a record of its own
  // gets its negated row number, which no other row can have.
  std::map<int, int> groupOf;
  for (std::size_t g = 0; g < s.groups.size(); ++g)
    for (int r : rows(s.groups[g])) groupOf[r] = int(g) + 1;
  // An empty string means that no row lacks the record; it is handled here and never reaches
  // rows().
  const std::set<int> nulls = *s.nullRows ? rows(s.nullRows) : std::set<int>{};
  for (int r = 1; r <= int(kBoardCount); ++r) {
    if (nulls.count(r)) {
      EXPECT_EQ(s.get(row(r)), nullptr) << s.record << " row " << r;
      // Takes the row out of the pairwise comparison below, where two null pointers would count as
      // a shared record.
      groupOf.erase(r);
    } else if (!groupOf.count(r)) {
      groupOf[r] = s.restShared ? 0 : -r;
    }
  }
  // Compares every pair of rows once; the map is sorted, and pairs with a >= b are skipped. Both
  // directions are tested: equal numbers need equal addresses, and different numbers need
  // different ones, so merging two equal-looking records fails too.
  for (const auto& [a, ga] : groupOf) {
    // A null here ends the check of this one kind of record; the calling loop goes on with the
    // next.
    ASSERT_NE(s.get(row(a)), nullptr) << s.record << " row " << a;
    for (const auto& [b, gb] : groupOf) {
      if (a >= b) continue;
      EXPECT_EQ(s.get(row(a)) == s.get(row(b)), ga == gb) << s.record << " rows " << a << " and " << b;
    }
  }
}

// In the first entry rows 4, 10 and 27 share one record and all other rows a second one. In the
// `ai` entry, rows 5, 22, 35, 36 and 37 are named nowhere and restShared is false, so each has its
// own. An empty group list with restShared true, as for `timebase`, means one record for the whole
// table.
const tSharing kSharing[] = {
    {"misc", [](const tBoardDescriptor& b) { return (const void*)b.miscDescriptor; }, {"4,10,27"}, "", true},
    {"ai", [](const tBoardDescriptor& b) { return (const void*)b.ai; },
     {"1-4,34", "6-7", "8-10,27", "11,13,29", "12,21,28", "14-16", "17,31", "18,33", "19,32", "20,30", "23-26"}, "",
     false},
    {"converter", [](const tBoardDescriptor& b) { return (const void*)b.ai->converter; },
     {"1-4,14-16,34,36", "5,20,30", "6-7", "8-10,27,35", "11,13,29", "12,21,28", "17,31", "18,33", "19,32", "23-26"},
     "", false},
    {"fifo", [](const tBoardDescriptor& b) { return (const void*)b.ai->fifo; },
     {"1-4,34", "22,35", "5-21,23-33"}, "", false},
    {"analog trigger", [](const tBoardDescriptor& b) { return (const void*)b.ai->analogTrigger; },
     {"5,18-20,30,32,33,37", "11-13,21,28,29", "17,31"}, "1-4,6-10,14-16,22-27,34-36", false},
    {"transfers", [](const tBoardDescriptor& b) { return (const void*)b.ai->transfers; },
     {"1-4,34", "6-7", "8-10,27", "11,13,29", "12,21,28", "14-16", "17,31", "18,33", "19,32", "20,30", "23-26"}, "",
     false},
    {"ao", [](const tBoardDescriptor& b) { return (const void*)b.ao; },
     {"1-4", "5,20,30", "9,10,27", "11,21,29", "18,19,32,33"}, "6,8,12-14,23-26,34", false},
    {"digital", [](const tBoardDescriptor& b) { return (const void*)b.digital; },
     {"1-3", "5,8,9,11-22,35-37", "6-7", "23-26,28-34"}, "", false},
    {"eeprom", [](const tBoardDescriptor& b) { return (const void*)b.eeprom; },
     {"1-4,7,16,36", "5,18-20,30,32,33", "6,8-10,14,15,23-27,34,35", "11-13,21,28,29", "17,31"}, "", false},
    {"calibration", [](const tBoardDescriptor& b) { return (const void*)b.calibration; },
     {"1-4,7", "5,18-20,30,32,33", "9,10,27,35", "11,21,28,29", "12,13", "16,36", "17,31", "23-26"}, "", false},
    {"channels", [](const tBoardDescriptor& b) { return (const void*)b.channels; },
     {"3,7", "5,9,15-17,19,20", "8,14", "23-26", "30-32", "35-37"}, "", false},
    {"auxiliary", [](const tBoardDescriptor& b) { return (const void*)b.auxiliary; },
     {"1-4,7", "8,12-14,23-26,34", "6"}, "", true},
    {"interface", [](const tBoardDescriptor& b) { return (const void*)b.interface; },
     {"1-4,34", "5,11-13,17-22", "6-10,14-16", "23-27", "28-33"}, "", false},
    {"timebase", [](const tBoardDescriptor& b) { return (const void*)b.timebase; }, {}, "", true},
    {"AI timing controller", [](const tBoardDescriptor& b) { return (const void*)b.ai->timingController; }, {}, "",
     true},
    {"AI class names", [](const tBoardDescriptor& b) { return (const void*)b.ai->supervisorClasses; }, {}, "", true},
};
}  // namespace

TEST(SharedRecords, FollowTheSharingGroups) {
  for (const tSharing& s : kSharing) {
    SCOPED_TRACE(s.record);
    expectSharing(s);
  }
}

// Looks up rows 17 and 31 by product ID, so it doesn't depend on their positions. The channel
// lists differ because the registrar class is held there, and the two boards need different ones.
TEST(SharedRecords, The7432TPairSharesAIEEPROMAndCalibrationButNotChannels) {
  nQVMDBG100::tStatus2 status;
  const tBoardDescriptor* pci = findBoard(0x18B0, status);
  const tBoardDescriptor* pxi = findBoard(0x18C0, status);
  ASSERT_TRUE(pci && pxi);
  EXPECT_EQ(pci->ai, pxi->ai);
  EXPECT_EQ(pci->eeprom, pxi->eeprom);
  EXPECT_EQ(pci->calibration, pxi->calibration);
  EXPECT_NE(pci->channels, pxi->channels);
  EXPECT_STRNE(pci->channels->routableRegistrar, pxi->channels->routableRegistrar);
  // The output records can't be merged: their aoWord11 values are 36000 and 72000, as the
  // AnalogOutput test in subRecordValuesTest.cpp requires.
  EXPECT_NE(pci->ao, pxi->ao);
}

// Rows 1-4 and 34 share their AI, transfer and FIFO records: the QUBX controller carries the
// BenchPod value of the FIFO's ninth word.
TEST(SharedRecords, QUBXCarriesTheBenchPodFIFORecord) {
  EXPECT_EQ(row(34).ai->fifo, row(1).ai->fifo);
  EXPECT_EQ(row(34).ai->fifo->fifoWord8, 1u);
  EXPECT_EQ(row(34).ai->fifo->stream->dmaAttribute6, 28u);
  // The value doesn't follow the sharing alone. Rows 36 and 37 have FIFO records of their own and
  // rows 22 and 35 share another, yet all of them hold 1 like the record of rows 1 to 4 and 34.
  for (int r : rows("1-4,22,34-37")) EXPECT_EQ(row(r).ai->fifo->fifoWord8, 1u) << r;
  for (int r : rows("5-21,23-33")) EXPECT_EQ(row(r).ai->fifo->fifoWord8, 0u) << r;
}

// BenchPod-7525 (Mass Termination) and PCI-7524 share one channel list, so the PCI board carries
// the BenchPod channel-list values.
TEST(SharedRecords, PCI7524CarriesTheBenchPodChannelListWords) {
  // Taken by reference, so that the next line can compare the address of the list itself with that
  // of row 3. Editing these values for one of the two boards changes the other as well.
  const tBoardChannelList& list = *row(7).channels;
  EXPECT_EQ(&list, row(3).channels);
  EXPECT_EQ(list.channelListWord1, 0u);
  EXPECT_EQ(list.channelListWord2, 1u);
  EXPECT_EQ(list.accessoryMap2, nullptr);
  EXPECT_EQ(list.accessoryByModel, 0u);
  EXPECT_STREQ(list.accessoryModel, "");
}
