// The per-device AI hardware registry and the AI subsystem's ordered transitions.
#include "qvtnru/runtime/aiHardwareRegistry.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/memory.h"
#include "framework/pal/sync.h"
#include "qvtnru/runtime/tAIADC.h"
#include "qvtnru/runtime/tAIDeviceFIFO.h"
#include "qvtnru/runtime/tAIHardwareHolder.h"
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/support/moduleState.h"
#include "tests/helpers/tFailingAllocation.h"
#include "tests/qvtnru/runtime/aiHardware.h"

using nQVMDBG100::tStatus2;
using nQVTNP100::acquireAIHardware;
using nQVTNP100::aiHardwareRecordCount;
using nQVTNP100::aiHardwareReferenceCount;
using nQVTNP100::releaseAIHardware;
using nQVTNP100::tBaseAIImmediateTap;
using nTarnEmu::tListener;

namespace {
// Lifts the injected memory fault and restores the device tree before the base class tears down,
// so that a test that stops early does not pass its fault on to the registry's teardown or to the
// next test.
class Registry : public nTestSupport::AIHardware {
 protected:
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVPAL100::deviceTreeSetAvailable(true);
    AIHardware::TearDown();
  }
  nQVTNP100::tAIDeviceRecord* acquireWith(tStatus2& status) {
    return acquireAIHardware(kDevice, board->deviceGUID(), status);
  }
};
}  // namespace

TEST_F(Registry, SharedByReferenceCount) {
  tStatus2 status;
  nQVTNP100::tAIDeviceRecord* first = acquireWith(status);
  nQVTNP100::tAIDeviceRecord* second = acquireWith(status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(aiHardwareReferenceCount(kDevice), 2u);
  EXPECT_EQ(first->board->productID, nTestSupport::kPCI7432T);
  EXPECT_TRUE(first->subsystem->isValid());
  // Two references still show only two mappings, so the second acquisition shares the first one's
  // windows instead of mapping its own.
  EXPECT_EQ(board->bus().getLiveMappingCount(), 2u);  // the chip's window and the board's
  releaseAIHardware(kDevice, status);
  EXPECT_EQ(aiHardwareReferenceCount(kDevice), 1u);
  releaseAIHardware(kDevice, status);
  // The record went with the previous release, so this one finds no entry and must neither fail
  // nor drive the count below zero.
  releaseAIHardware(kDevice, status);  // an unknown device is ignored
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(aiHardwareRecordCount(), 0u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(Registry, IncomingErrorLeavesALiveRecordAlone) {
  tStatus2 status;
  ASSERT_NE(acquireWith(status), nullptr);
  tStatus2 failed;
  failed.setCode(-1);
  EXPECT_EQ(acquireWith(failed), nullptr);
  // Release under an incoming error does nothing either, so the count stays at 1 and the record
  // lives on until the fixture tears the registry down.
  releaseAIHardware(kDevice, failed);
  EXPECT_EQ(aiHardwareReferenceCount(kDevice), 1u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 2u);
}

TEST_F(Registry, FailedCreationKeepsNothing) {
  struct tCase {
    const char* what;
    // Called with true to set the fault and with false to lift it again, so that each case starts
    // from a working board.
    std::function<void(bool)> fault;
    i32 code;
  };
  const tCase cases[] = {
      {"no device tree", [](bool on) { nQVPAL100::deviceTreeSetAvailable(!on); }, -50002},
      {"no node", [&](bool on) { board->setFault(nTarnEmu::tFault::kNoDeviceNode, on); }, -50002},
      {"no bus", [&](bool on) { board->setFault(nTarnEmu::tFault::kNoBus, on); }, -50002},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault(true);
    tStatus2 status;
    EXPECT_EQ(acquireWith(status), nullptr);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(aiHardwareRecordCount(), 0u);
    c.fault(false);
    // The creation may fail after part of the hardware has been opened; no window may stay mapped,
    // whichever step it stopped at.
    EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  }
}

TEST_F(Registry, ProductMissingFromTheCatalogueIsRefused) {
  nTarnEmu::tBoardOptions options = nTarnEmu::tBoardOptions::forProduct(nTestSupport::kPCI7432T, 12);
  // Only the product ID is changed. The board can still be found through its GUID, so the refusal
  // comes from the catalogue lookup and not from a missing device.
  options.model.productID = 0x9999;
  std::string error;
  auto unknown = nTarnEmu::tBoard::create(options, error);
  ASSERT_NE(unknown, nullptr) << error;
  tStatus2 status;
  EXPECT_EQ(acquireAIHardware(12, unknown->deviceGUID(), status), nullptr);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_FALSE(status.hasImplementationObject());
  EXPECT_EQ(aiHardwareRecordCount(), 0u);
  EXPECT_EQ(unknown->bus().getLiveMappingCount(), 0u);
}

TEST_F(Registry, EveryAllocationFailureIsReportedKeepsNothingAndDoesNotStick) {
  bool hit = true;
  // Pass n makes the n-th allocation of the call fail, and end() tells whether that allocation was
  // reached. If a call allocates five times, passes 1 to 5 hit the fault and pass 6 runs through
  // and ends the loop.
  for (u64 n = 1; hit; ++n) {
    SCOPED_TRACE(n);
    nTestSupport::tFailingAllocation failing(n);
    tStatus2 status;
    nQVTNP100::tAIDeviceRecord* r = acquireWith(status);
    // Ends the fault before the checks, so that the retry below can allocate normally.
    hit = failing.end();
    if (r) {
      EXPECT_EQ(status.getCode(), 0);
      EXPECT_TRUE(r->subsystem && r->subsystem->isValid());
    } else {
      // A null record has to come with the out-of-memory code; a null with status 0 would hide the
      // failure from the caller.
      EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
      EXPECT_EQ(aiHardwareRecordCount(), 0u);
      EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
      // The failure does not stick: the next call, on the registry as the failed one left it,
      // succeeds.
      tStatus2 retry;
      EXPECT_NE(acquireWith(retry), nullptr);
      EXPECT_EQ(retry.getCode(), 0);
    }
    // One reference is held here on both paths: that of the first call if it succeeded, otherwise
    // that of the retry.
    tStatus2 released;
    releaseAIHardware(kDevice, released);
    // A fresh registry for the next allocation, so that its entries grow in the call again.
    nQVTNP100::tearDownAIHardwareRegistry();
    nQVTNP100::initializeAIHardwareRegistry();
    // Stops at the first n that fails, since the later passes would start from a state that is
    // already wrong.
    if (HasFailure()) break;
  }
}

TEST_F(Registry, LockThatCouldNotOpenFailsEveryAcquisition) {
  // The fixture has already opened the registry with a working lock. It is closed first, so that
  // the armed failure hits the lock of the new initialization.
  nQVTNP100::tearDownAIHardwareRegistry();
  nQVPAL100::syncFailAfter(1, -50351);
  nQVTNP100::initializeAIHardwareRegistry();
  EXPECT_EQ(nQVTNR100::moduleStatusWord(), -50351);  // recorded for the module
  tStatus2 status;
  EXPECT_EQ(acquireWith(status), nullptr);
  EXPECT_EQ(status.getCode(), -50351);
  // The status word belongs to the module and outlives the test, so the error is cleared for the
  // tests that follow.
  nQVTNR100::moduleStatusWord() = 0;
}

TEST_F(Registry, FailedTimingExchangeRollsTheCommitBack) {
  nQVTNP100::tAISubsystem& s = subsystem();
  tStatus2 status;
  // Only a reserved tap is configured by the commit; without this step the rollback would have no
  // tap to undo.
  s.getTap()->reserve(status);
  // Makes operation 1 of the timing controller's listener fail, which is the exchange that commit
  // performs. An error of 0 for the same operation, further down, removes the fault.
  device->setOperationError(tListener::kTimingController, 1, -50601);
  s.commit(status);
  EXPECT_EQ(status.getCode(), -50601);
  // State 1 is where the primitives stand before a commit, so the ADC, the FIFO and the timing
  // controller are all back where they began.
  EXPECT_EQ(s.getADC()->getState(), 1);
  EXPECT_EQ(s.getFIFO()->getState(), 1);
  EXPECT_EQ(s.getTimingController()->getState(), 1u);
  EXPECT_EQ(s.getTap()->getState(), tBaseAIImmediateTap::kStateReserved);  // unconfigured again
  EXPECT_EQ(s.getTap()->getWaiter(), nullptr);

  device->setOperationError(tListener::kTimingController, 1, 0);
  // A new status, because the first still holds -50601 and would hide whether the second attempt
  // succeeds.
  tStatus2 again;
  s.commit(again);
  s.start(again);
  EXPECT_EQ(again.getCode(), 0);
  // The numbers differ by primitive: started is 4 for the ADC but 3 for the FIFO and the timing
  // controller.
  EXPECT_EQ(s.getADC()->getState(), 4);
  EXPECT_EQ(s.getFIFO()->getState(), 3);
  EXPECT_EQ(s.getTimingController()->getState(), 3u);
  EXPECT_EQ(s.getTap()->getState(), tBaseAIImmediateTap::kStateRunning);
  s.stop(again);
  s.uncommit(again);
  // Uncommit takes the tap back to reserved and not to free: the reservation was made separately,
  // before the commit.
  EXPECT_EQ(s.getTap()->getState(), tBaseAIImmediateTap::kStateReserved);
  EXPECT_EQ(s.getADC()->getState(), 1);
}

TEST_F(Registry, UnreservedTapTakesNoPartInTheSubsystem) {
  nQVTNP100::tAISubsystem& s = subsystem();
  tStatus2 status;
  s.commit(status);
  s.start(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(s.isTapInvolved());
  EXPECT_EQ(s.getTap()->getState(), tBaseAIImmediateTap::kStateFree);
  EXPECT_EQ(s.getFIFO()->getState(), 3);
  // Each exchange recorded by the companion must be for the timing controller. A call to another
  // listener would mean that the free tap had been configured or started after all.
  for (const auto& call : device->calls()) EXPECT_EQ(call.listener, tListener::kTimingController);
}
