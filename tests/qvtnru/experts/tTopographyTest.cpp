// The topography classes created by name in the started library: one inflated image per class, shared
// by reference count under the class's lock.
#include "qvtnru/experts/tTopography.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tClass.h"
#include "framework/routing/tDecompressor.h"
#include "tests/helpers/tStartedLibrary.h"

namespace {
using nQVMRU230::iReferenceCountingTopography;
using nQVMRU230::tDecompressor;

// The order has to follow the topography numbers of nQVTNX100: the tests index this table with
// kPCI, kPXI and kNoSYNKWithOBR as well as with the test parameter, and they use the same numbers
// for the cache and the lock.
constexpr const char* kClassNames[] = {"nNoSYNKTarnSeries::tTopography", "nNoSYNKWithOBRTarnSeries::tTopography",
                                       "nPCITarnSeries::tTopography", "nPXITarnSeries::tTopography"};

// The objects come from a class's newInstance or from clone, so they go back through their class
// rather than by a plain delete. unique_ptr calls this only for a non-null pointer.
struct tDeleteThroughClass {
  void operator()(iReferenceCountingTopography* t) const { nQVMRL100::deleteThroughClass(t); }
};
using tTopographyPtr = std::unique_ptr<iReferenceCountingTopography, tDeleteThroughClass>;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A class that is not
// found is therefore recorded as a failure and the test goes on with a null object.
tTopographyPtr create(const char* name) {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, code);
  EXPECT_NE(c, nullptr) << name;
  nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
  EXPECT_EQ(code, 0);
  return tTopographyPtr(nQVORB100::castTo<iReferenceCountingTopography>(object));
}

// A snapshot: the member initializers read the global counters at construction, and the methods
// give the difference since then. It has to be built just before the calls under test. With the
// counter at 5 at construction and one inflation afterwards, inflated() is 6 - 5 = 1.
struct tCounts {
  u32 decompressions = tDecompressor::decompressionCount();
  u32 cleanups = tDecompressor::cleanupCount();
  u32 inflated() const { return tDecompressor::decompressionCount() - decompressions; }
  u32 freed() const { return tDecompressor::cleanupCount() - cleanups; }
};

// gtest builds a new fixture for each test, so each starts with its own started library. The
// fixture outlives the locals of the test body, so the topography objects are deleted while the
// library still runs.
class Topography : public testing::TestWithParam<u32> {
 protected:
  nTestSupport::tStartedLibrary library;
};
INSTANTIATE_TEST_SUITE_P(All, Topography, testing::Range(0u, u32{nQVTNX100::kTopographyCount}));

TEST_P(Topography, TwoAcquiresInflateOnceAndTheSecondReleaseFrees) {
  tTopographyPtr first = create(kClassNames[GetParam()]);
  tTopographyPtr second = create(kClassNames[GetParam()]);
  ASSERT_TRUE(first && second);
  const tCounts counts;
  EXPECT_EQ(first->getTopographyInformation(), nullptr);
  i32 status = 0;
  first->acquire(status);
  second->acquire(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(counts.inflated(), 1u);
  const nQVMRU210::tTopographyInformation* shared = first->getTopographyInformation();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(second->getTopographyInformation(), shared);  // all state is the class's

  // The count goes from 2 to 1. The object that inflated the image lets go first, and the image
  // must stay for the other one.
  first->release(status);
  EXPECT_EQ(second->getTopographyInformation(), shared);
  EXPECT_EQ(counts.freed(), 0u);
  second->release(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(counts.freed(), 1u);
  EXPECT_EQ(first->getTopographyInformation(), nullptr);

  second->release(status);  // at zero: nothing
  EXPECT_EQ(status, 0);
  EXPECT_EQ(counts.freed(), 1u);

  // Also proves that the extra release left the count at zero: had it wrapped below, this acquire
  // would not be a first reference and would not inflate.
  first->acquire(status);
  EXPECT_EQ(counts.inflated(), 2u);
  EXPECT_NE(first->getTopographyInformation(), nullptr);
  first->release(status);
  EXPECT_EQ(counts.freed(), 2u);
}

// Negative codes are errors and positive ones warnings. An incoming error makes acquire and
// release leave the count alone, while a warning lets them work and comes back unchanged.
TEST_P(Topography, AnErrorAlreadyThereChangesNothingAndAWarningStays) {
  tTopographyPtr t = create(kClassNames[GetParam()]);
  const tCounts counts;
  i32 error = -200;
  t->acquire(error);
  EXPECT_EQ(error, -200);
  EXPECT_EQ(t->getTopographyInformation(), nullptr);
  i32 warning = 12;
  t->acquire(warning);
  EXPECT_EQ(warning, 12);
  EXPECT_NE(t->getTopographyInformation(), nullptr);
  // A release under an error must not drop the reference, so the image is still there until the
  // release with the warning takes the count from 1 to 0.
  error = -200;
  t->release(error);
  EXPECT_NE(t->getTopographyInformation(), nullptr);
  t->release(warning);
  EXPECT_EQ(warning, 12);
  EXPECT_EQ(t->getTopographyInformation(), nullptr);
  EXPECT_EQ(counts.inflated(), 1u);
}

TEST_P(Topography, BrokerPartsAnswerForTheClass) {
  tTopographyPtr t = create(kClassNames[GetParam()]);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->getClass()->getName(), kClassNames[GetParam()]);
  EXPECT_NE(nQVORB100::castTo<nQVMRU210::iTopography>(t.get()), nullptr);
  nQVMDBG100::tStatus2 status;
  tTopographyPtr copy(nQVORB100::castTo<iReferenceCountingTopography>(t->clone(status)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getClass(), t->getClass());
  // The object has no state of its own to stream, so writing it leaves the buffer empty.
  nQVORB100::tBufferObjectWriter writer;
  copy->writeExternal(writer, status);
  EXPECT_EQ(writer.size(), 0u);
  EXPECT_EQ(status.getCode(), 0);

  // The argument 1 makes the next allocation fail. The fault is cleared right after the call,
  // before anything else can run into it.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(t->clone(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);

  i32 code = 0;
  // The class is looked up before the fault is armed, so the allocation that fails belongs to
  // newInstance.
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(kClassNames[GetParam()], code);
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(c->newInstance(code), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(code, nQVPAL100::kStatusMemoryFull);
}

TEST(TopographyInflation, AFailedInflationStillCountsAsAReference) {
  nTestSupport::tStartedLibrary library;
  tTopographyPtr t = create(kClassNames[nQVTNX100::kPCI]);
  const tCounts counts;
  i32 status = 0;
  // The failure hits the inflation inside acquire. The count still rises to 1, which lets every
  // acquire be paired with a release whether or not it succeeded.
  nQVPAL100::memFailAfter(1);
  t->acquire(status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status, nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(t->getTopographyInformation(), nullptr);
  status = 0;
  t->acquire(status);  // the count is 2 now: no second inflation
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t->getTopographyInformation(), nullptr);
  EXPECT_EQ(counts.inflated(), 1u);
  // Both references have to go before a new attempt is possible: the count runs 2, 1, 0, and the
  // next acquire is a first one again and inflates. The cleanup runs once even though there was no
  // image.
  t->release(status);
  t->release(status);
  EXPECT_EQ(counts.freed(), 1u);
  t->acquire(status);
  EXPECT_EQ(counts.inflated(), 2u);
  EXPECT_NE(t->getTopographyInformation(), nullptr);
  t->release(status);
}

TEST(TopographyInflation, ALockThatDidNotOpenIsReportedByEveryCall) {
  nTestSupport::tStartedLibrary library;
  // The started library has already opened this lock, so it is closed and opened again with a
  // fault armed that makes the opening fail with -50351.
  nQVTNX100::closeTopographyLock(nQVTNX100::kPXI);
  nQVPAL100::syncFailAfter(1, -50351);
  nQVTNX100::openTopographyLock(nQVTNX100::kPXI);
  tTopographyPtr t = create(kClassNames[nQVTNX100::kPXI]);
  const tCounts counts;
  // Two rounds show that the code is kept and not used up by the first call that reports it.
  for (int i = 0; i < 2; ++i) {
    i32 status = 0;
    t->acquire(status);
    EXPECT_EQ(status, -50351);
    // Unlike an ordinary warning, which stays, this one is replaced by the lock's error.
    i32 warning = 5;
    t->release(warning);
    EXPECT_EQ(warning, -50351);
  }
  EXPECT_EQ(t->getTopographyInformation(), nullptr);
  EXPECT_EQ(nQVTNX100::topographyCache(nQVTNX100::kPXI).referenceCount, 0u);
  EXPECT_EQ(counts.inflated(), 0u);
  nQVTNX100::topographyCache(nQVTNX100::kPXI).status = 0;
  nQVTNX100::openTopographyLock(nQVTNX100::kPXI);  // as it was, for the teardown
}

TEST(TopographyInflation, UnloadFreesAnImageStillReferenced) {
  // Held by pointer so that the library can be ended in the middle of the test.
  auto library = std::make_unique<nTestSupport::tStartedLibrary>();
  tTopographyPtr t = create(kClassNames[nQVTNX100::kNoSYNKWithOBR]);
  i32 status = 0;
  t->acquire(status);
  t->acquire(status);
  ASSERT_NE(t->getTopographyInformation(), nullptr);
  const tCounts counts;
  // The objects must go before the library, since their deleter works through the class.
  t.reset();  // the objects go; the references stay with the class
  library.reset();
  // Two references were open, yet there is one image and so one cleanup.
  EXPECT_EQ(counts.freed(), 1u);
  EXPECT_EQ(nQVTNX100::topographyInformation(nQVTNX100::kNoSYNKWithOBR), nullptr);
  EXPECT_EQ(nQVTNX100::topographyCache(nQVTNX100::kNoSYNKWithOBR).referenceCount, 0u);
}

TEST(ConcurrencyTopography, ThreadsAcquiringAtOnceInflateOnce) {
  nTestSupport::tStartedLibrary library;
  constexpr int kThreads = 8;
  std::vector<tTopographyPtr> objects;
  for (int i = 0; i < kThreads; ++i) objects.push_back(create(kClassNames[nQVTNX100::kPXI]));
  const tCounts counts;
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::atomic<bool> acquired{false};
  std::vector<std::thread> threads;
  // A reader that holds no reference looks at the information while the others acquire: it sees null
  // or the whole of it.
  std::thread watcher([&] {
    // An object of its own, never acquired, so it reads the class's state without keeping the
    // image alive.
    const tTopographyPtr own = create(kClassNames[nQVTNX100::kPXI]);
    while (!acquired.load()) {
      const nQVMRU210::tTopographyInformation* info = own->getTopographyInformation();
      // 89 is the terminal count of the PXI image; any other number would mean an image published
      // before it was complete.
      if (info && info->terminalCount() != 89) failures.fetch_add(1);
    }
  });
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // A start barrier: each thread reports in and spins until all eight have, so that the
      // acquires really overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      i32 status = 0;
      objects[i]->acquire(status);
      // Holding a reference, the information is there and whole.
      const nQVMRU210::tTopographyInformation* info = objects[i]->getTopographyInformation();
      if (status != 0 || !info || info->terminalCount() != 89) failures.fetch_add(1);
    });
  }
  for (auto& t : threads) t.join();
  // Set only after all acquirers are joined, so the watcher looks on during the whole inflation.
  // It must be joined before the releases below, because without a reference the image could be
  // freed while it reads.
  acquired.store(true);
  watcher.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(counts.inflated(), 1u);
  // The joined threads have to leave the vector, or the second join loop would call join on them
  // again, which throws.
  threads.clear();
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      i32 status = 0;
      objects[i]->release(status);
      if (status != 0) failures.fetch_add(1);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(counts.freed(), 1u);
  EXPECT_EQ(objects[0]->getTopographyInformation(), nullptr);
}
}  // namespace
