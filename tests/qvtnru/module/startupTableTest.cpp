// Start-up and teardown in the unit-test process (the shared library runs the same table from its
// constructor).
#include "qvtnru/module/startupTable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/orb/tClass.h"
#include "framework/routing/tDecompressor.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "qvtnru/module/kOpenUpperBounds.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/tConfigStoreLoader.h"

TEST(Startup, BuildsEverythingAndTearsDownInReverse) {
  // Teardown leaves the bounds open (start-up only stores them); an earlier start-up of this
  // process may have opened them already, so they are closed again as a fresh load finds them.
  for (const auto& b : nQVTNR100::kOpenUpperBounds) {
    EXPECT_EQ(b.range->minimum, 1e-7);
    b.range->maximum = 0.0;
  }
  const u32 before = nQVORB100::tClass::getRegisteredCount();
  nQVTNR100::runStartup();
  EXPECT_EQ(nQVTNR100::startupStepsRun(), nQVTNR100::kStartupStepCount);
  EXPECT_TRUE(nQVTNR100::configurationStoreLoaderLock().isInitialized());
  EXPECT_TRUE(nQVTNR100::kBus == "");
  EXPECT_TRUE(nQVTNR100::kAITimingController == "AITimingController");
  EXPECT_TRUE(nQVTNR100::primitiveKindName(51) == "4281RouteHandler");
  EXPECT_TRUE(nQVTNR100::digitsString() == u"0123456789");
  ASSERT_NE(nQVTNX100::kTerminalNames[3], nullptr);
  EXPECT_TRUE(*nQVTNX100::kTerminalNames[3] == u"-");
  EXPECT_TRUE(*nQVTNX100::kTerminalNames[44] == u"PFI0OutputLockOut");
  for (const auto& b : nQVTNR100::kOpenUpperBounds) EXPECT_TRUE(std::isinf(b.range->maximum));
  for (u32 t = 0; t < nQVTNX100::kTopographyCount; ++t) {
    EXPECT_EQ(nQVTNX100::topographyCache(t).status, 0);
    EXPECT_NE(nQVTNX100::topographyCache(t).lock, nullptr);
  }
  EXPECT_GE(nQVORB100::tClass::getRegisteredCount(), before + 17);

  // A topography still referenced at unload is released; one never acquired is not.
  i32 code = 0;
  nQVTNX100::acquireTopography(nQVTNX100::kPCI, code);
  ASSERT_EQ(code, 0);
  auto& pci = nQVTNX100::topographyCache(nQVTNX100::kPCI);
  const u32 cleanups = nQVMRU230::tDecompressor::cleanupCount();

  nQVTNR100::runTeardown();
  EXPECT_EQ(nQVMRU230::tDecompressor::cleanupCount(), cleanups + 1);
  EXPECT_EQ(pci.referenceCount, 0u);
  EXPECT_EQ(pci.information.load(), nullptr);
  EXPECT_EQ(pci.scratch, nullptr);
  EXPECT_EQ(nQVTNR100::startupStepsRun(), 0u);
  EXPECT_EQ(nQVORB100::tClass::getRegisteredCount(), before);
  EXPECT_EQ(nQVTNX100::kTerminalNames[0], nullptr);
}

TEST(Startup, TerminalNameThatCannotBeAllocatedStaysNull) {
  nQVPAL100::memFailAfter(1);
  nQVTNX100::initializeTerminalNames();
  nQVPAL100::memClearFault();
  EXPECT_EQ(nQVTNX100::kTerminalNames[0], nullptr);
  ASSERT_NE(nQVTNX100::kTerminalNames[1], nullptr);
  EXPECT_TRUE(*nQVTNX100::kTerminalNames[1] == u"20MHzTimebase");
  nQVTNX100::releaseTerminalNames();
}

TEST(Startup, TopographyLockThatFailsKeepsItsStatus) {
  nQVPAL100::syncFailAfter(1, -50351);
  nQVTNX100::openTopographyLock(nQVTNX100::kPXI);
  auto& pxi = nQVTNX100::topographyCache(nQVTNX100::kPXI);
  EXPECT_EQ(pxi.status, -50351);
  EXPECT_EQ(pxi.lock, nullptr);
  nQVTNX100::closeTopographyLock(nQVTNX100::kPXI);  // does not close what never opened
  EXPECT_EQ(pxi.status, -50351);
  // The next start-up opens it afresh.
  nQVTNX100::openTopographyLock(nQVTNX100::kPXI);
  EXPECT_EQ(pxi.status, 0);
  EXPECT_NE(pxi.lock, nullptr);
  nQVTNX100::closeTopographyLock(nQVTNX100::kPXI);
  pxi.status = 0;
}
