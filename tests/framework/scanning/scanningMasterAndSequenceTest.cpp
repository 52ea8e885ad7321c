// The accessory-scanning master and control-operation sequence: what they keep and what they add.
#include <gtest/gtest.h>

#include <vector>

#include "framework/scanning/tAccessoryControlOperationSequence.h"
#include "framework/scanning/tSynchronousScanningMaster.h"
#include "framework/scanning/tSynchronousScanningProtocol.h"

using nQVMDBG100::tStatus2;

namespace {
// Checks two objects that mainly store what they are given: a scanning master with pin names and
// protocol pointers, and a sequence that keeps control operations under named points. This
// collector receives the operations that the sequence adds, in order of arrival. One collector is
// used for the whole sequence test, so its contents build up from call to call and the final
// comparison covers them all.
struct tCollector : nQVSCI100::tControlOperationCollector {
  void add(const nQVMRL100::tControlOperation& item, tStatus2&) override { items.push_back(item); }
  std::vector<nQVMRL100::tControlOperation> items;
};
}  // namespace

TEST(ScanningMaster, KeepsPinsAndProtocolsAndRefusesAModeOutsideTheTable) {
  tStatus2 status;
  nQVSCI100::tSynchronousScanningMaster master(status);
  nQVSCI100::tSynchronousScanningProtocol protocol(status);
  master.setCommModeSyncPinName(2, nQVTVXS100::tCaseInsensitiveBasicString(u"PFI7"), status);
  nQVPAL100::tVector<nQVSCI100::iSynchronousScanningProtocol*> protocols;
  // A null entry is kept in its place, so the list has two elements and the real protocol stays at
  // index 1.
  protocols.push_back(nullptr);
  protocols.push_back(&protocol);
  master.setScanningProtocolPtrVtr(protocols, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(master.getPinName(2, nQVSCI100::tSynchronousScanningMaster::kSyncPin) == u"pfi7");
  EXPECT_TRUE(master.getPinName(2, nQVSCI100::tSynchronousScanningMaster::kAdvancePin).empty());
  const nQVSCI100::iSynchronousScanningMaster& m = master;
  ASSERT_EQ(m.getScanningProtocols().size(), 2u);
  EXPECT_EQ(m.getScanningProtocols()[1], &protocol);
  // Mode 2 was accepted above; mode 3 is outside the table and gives -50003. This comes last
  // because it leaves the shared status fatal.
  master.setCommModeAdvancePinName(3, nQVTVXS100::tCaseInsensitiveBasicString(u"PFI0"), status);
  EXPECT_EQ(status.getCode(), -50003);
}

TEST(AccessoryControlOperationSequence, EachPointAddsWhatWasRegisteredForIt) {
  using S = nQVSCI100::tAccessoryControlOperationSequence;
  tStatus2 status;
  S sequence(status);
  tCollector collector;
  sequence.addScanningStartOperations(collector, status);
  EXPECT_TRUE(collector.items.empty());
  ASSERT_TRUE(sequence.registerOperation(S::kScanningStart, {7, 2}));
  ASSERT_TRUE(sequence.registerOperation(S::kScanningStart, {8, 4100}));
  ASSERT_TRUE(sequence.registerOperation(S::kTriggerRoutingUncommit, {9, 4}));
  sequence.addScanningStartOperations(collector, status);
  // Nothing was registered for the stop point, so the result goes straight from {8, 4100} to {9,
  // 4}.
  sequence.addScanningStopOperations(collector, status);
  sequence.addTriggerRoutingUncommitOperations(collector, status);
  EXPECT_EQ(collector.items, (std::vector<nQVMRL100::tControlOperation>{{7, 2}, {8, 4100}, {9, 4}}));
  EXPECT_EQ(sequence.getRequests(S::kScanningStart), 2u);
  sequence.clear(status);
  EXPECT_EQ(sequence.getRequests(S::kScanningStart), 0u);
  EXPECT_EQ(sequence.getClears(), 1u);

  tStatus2 failed;
  failed.setCode(-7);
  // With a fatal status on entry nothing is added, and the three items from before remain.
  sequence.addScanningStartOperations(collector, failed);
  EXPECT_EQ(collector.items.size(), 3u);
}
