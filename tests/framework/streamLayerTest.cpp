// The stream layer the AI device expert hands its data to: default continuous buffers, stream
// flavors, and the user-mode stream's rate, behaviour and link settings on the wire.
#include <gtest/gtest.h>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/streams/getDefaultContinuousBufferSize.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tStreamFlavorFactory.h"

using nQVMDBG100::tStatus2;

TEST(StreamLayer, DefaultContinuousBufferGrowsWithTheRate) {
  struct tCase {
    f64 rate;
    u64 size;
  };
  for (const tCase& c : {tCase{1.0, 1000}, tCase{100.0, 1000}, tCase{100.5, 10000}, tCase{10000.0, 10000},
                         tCase{10001.0, 100000}, tCase{1e6, 100000}, tCase{1.25e6, 1000000}}) {
    tStatus2 status;
    EXPECT_EQ(nQVMSEL200::getDefaultContinuousBufferSize(c.rate, status), c.size) << c.rate;
  }
  // A status that already carries an error yields 0 instead of the 1000 this rate gets above, so a
  // caller has to check the status before using the result as a length.
  tStatus2 failed;
  failed.setCode(-1);
  EXPECT_EQ(nQVMSEL200::getDefaultContinuousBufferSize(1.0, failed), 0u);
}

TEST(StreamLayer, TheBufferFlavorKeepsItsReadKind) {
  tStatus2 status;
  nQVMSEL200::iStreamFlavor* input = nQVMSEL200::tStreamFlavorFactory::createInputStreamFlavor(status);
  nQVMSEL200::iStreamFlavor* buffer = nQVMSEL200::tStreamFlavorFactory::createBufferInputStreamFlavor(status);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(buffer, nullptr);
  // The plain flavor must not answer to the buffer interface. The cast gives null rather than a
  // pointer, so callers can tell the two flavors apart by casting.
  EXPECT_EQ(nQVORB100::castTo<nQVMSEL200::iBufferInputStreamFlavor>(input), nullptr);
  auto* b = nQVORB100::castTo<nQVMSEL200::iBufferInputStreamFlavor>(buffer);
  ASSERT_NE(b, nullptr);
  b->setBufferReadKind(12578, status);
  EXPECT_EQ(b->getBufferReadKind(), 12578u);
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(input, status);
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(buffer, status);
  EXPECT_EQ(status.getCode(), 0);
  // The fault makes the factory run out of memory: it returns null and sets the status. It is
  // cleared before the last check so that it cannot reach later allocations.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(nQVMSEL200::tStreamFlavorFactory::createBufferInputStreamFlavor(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
}

TEST(StreamLayer, UserModeStreamCarriesRateBehaviourAndLinkChanges) {
  tStatus2 status;
  nQVLMSRL100::tBufferInputStreamUserModeSettings user;
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);
  user.setKernelPrimitiveID(5, status);
  EXPECT_EQ(user.requiresModifiedLinks(), 1u);
  user.acceptChanges(status);
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);
  // The value equals the one accepted above, so no link change is raised. Only a differing ID,
  // such as the first 5 on a fresh record, asks for modified links.
  user.setKernelPrimitiveID(5, status);  // unchanged
  EXPECT_EQ(user.requiresModifiedLinks(), 0u);
  user.setSampleAggregatesPerSecond(2500.5, status);
  user.setBehavior(nQVLMSL100::kBehaviorSleep, status);
  user.setSleepTime(2, status);
  EXPECT_TRUE(user.hasUnacceptedChanges());

  nQVORB100::tBufferObjectWriter writer;
  user.writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  nQVLMSRL100::tBufferInputStreamUserModeSettings read;
  read.readExternal(reader, status);
  EXPECT_EQ(status.getCode(), 0);
  // Nothing left over means the reader takes exactly the bytes the writer produced; a field added
  // to one side only would show up here.
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(read.kernelPrimitiveID, 5u);
  EXPECT_EQ(read.aggregatesPerSecond, 2500.5);
  EXPECT_EQ(read.behavior, 3u);
  EXPECT_EQ(read.sleepTime, 2u);
}
