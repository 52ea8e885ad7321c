// The 48 range initializers, created by name in the loaded library and run as a channel expert runs
// them; travex lists them as concrete.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/mel/iAttributeRangeInitializer.h"
#include "framework/orb/tClass.h"
#include "framework/os/loader.h"
#include "kAccessoryTables.h"
#include "tests/helpers/runCommand.h"
#include "tools/travex/tCapabilityAttributes.h"

using nQVTNR100::nAccessoryClauses::kInitializers;
using nQVTNR100::nAccessoryClauses::tInitializerClauses;

// Takes each table entry through a whole life: class lookup by name, creation, a cast to the
// initializer interface, one initialize call and deletion through the same class. The library is
// loaded first and freed last, since the objects' code lives in it.
TEST(RangeInitializersLoaded, EachIsCreatedByNameRunsOnItsAttributesAndIsDeleted) {
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  for (const tInitializerClauses& info : kInitializers) {
    // The assertions are shared by all entries, so the trace puts the class name into a failure
    // message.
    SCOPED_TRACE(info.name);
    i32 code = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName(info.name, code);
    ASSERT_NE(c, nullptr);
    nQVORB100::tObject* object = c->newInstance(code);
    ASSERT_NE(object, nullptr);
    auto* initializer = nQVORB100::castTo<nQVMEL200::iAttributeRangeInitializer>(object);
    ASSERT_NE(initializer, nullptr);
    EXPECT_EQ(object->getClass(), c);

    nTravex::tCapabilityAttributes attributes(info.shape);
    nQVMDBG100::tStatus2 status;
    initializer->initialize(&attributes, status);
    EXPECT_EQ(status.getCode(), 0);
    // Its clauses come first in its file's; those after them are left alone.
    EXPECT_EQ(attributes.requested, std::vector<u32>(info.shape.ids, info.shape.ids + info.count));
    // With a count of 2 in a shape of 5, indexes 0 and 1 must have reached the default state while
    // 2 to 4 stay constructed.
    for (u32 i = 0; i < info.shape.count; ++i)
      EXPECT_EQ(attributes.at(i).getState(), i < info.count ? nQVMEL200::kStateDefault : nQVMEL200::kStateConstructed)
          << info.shape.ids[i];

    // Deletion takes the pointer newInstance returned, not the cast interface pointer.
    c->deleteInstance(object, code);
    EXPECT_EQ(code, 0);
  }
  nQVOS::freeLibrary(library);
}

TEST(RangeInitializersLoaded, TravexListsThemAsConcrete) {
  int exitCode = -1;
  std::set<std::string> listed;
  // A set makes the order of the listing irrelevant and folds repeated lines into one.
  for (const std::string& line : nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " classes", exitCode))
    listed.insert(line);
  EXPECT_EQ(exitCode, 0);
  for (const tInitializerClauses& info : kInitializers) EXPECT_EQ(listed.count(std::string(info.name) + " concrete"), 1u) << info.name;
}
