// The library's life from load to unload, through the loader as the framework drives it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/orb/tClass.h"
#include "framework/os/loader.h"
#include "framework/os/tCriticalSection.h"
#include "framework/pal/eventLog.h"
#include "framework/pal/memory.h"

namespace {
std::vector<std::string> gEvents;
void onRegistration(const char* name, bool registered, void*) {
  gEvents.push_back(std::string(registered ? "+" : "-") + name);
}
void onCriticalSection(const nQVOS::tCriticalSection*, bool created, void*) {
  gEvents.push_back(created ? "+lock" : "-lock");
}

class Load : public testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    nQVPAL100::clearEventLogs();
    nQVORB100::setRegistrationObserver(&onRegistration, nullptr);
    nQVOS::setCriticalSectionObserver(&onCriticalSection, nullptr);
  }
  void TearDown() override {
    nQVORB100::setRegistrationObserver(nullptr, nullptr);
    nQVOS::setCriticalSectionObserver(nullptr, nullptr);
    nQVPAL100::memClearFault();
  }
};
}  // namespace

TEST_F(Load, RegistersBeforeAttachAndWithdrawsAfterDetachInReverse) {
  nQVOS::tModule* m = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(m, nullptr);
  const std::vector<std::string> loaded = gEvents;
  ASSERT_GE(loaded.size(), 18u);
  EXPECT_EQ(loaded.front(), "+lock");  // the critical section first
  // Process attach saw every registration in place.
  const auto attachEvents = nQVPAL100::packageEvents();
  ASSERT_EQ(attachEvents.size(), 2u);
  EXPECT_EQ(attachEvents[0].phase, 0u);
  EXPECT_EQ(attachEvents[1].phase, 2u);
  i32 status = 0;
  EXPECT_NE(nQVORB100::tClass::forName("nQVTNX100::tScalingChannelExpert", status), nullptr);

  gEvents.clear();
  nQVOS::freeLibrary(m);
  const auto detachEvents = nQVPAL100::packageEvents();
  ASSERT_EQ(detachEvents.size(), 4u);
  EXPECT_EQ(detachEvents[2].phase, 3u);
  EXPECT_EQ(detachEvents[3].phase, 1u);

  // Teardown is the exact reverse of start-up, the critical section last.
  std::vector<std::string> expected;
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) expected.push_back("-" + it->substr(1));
  EXPECT_EQ(gEvents, expected);
  EXPECT_EQ(nQVORB100::tClass::forName("nQVTNX100::tScalingChannelExpert", status = 0), nullptr);

  // The library is really gone.
  EXPECT_EQ(dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(Load, ClassNameThatCannotBeAllocatedFailsTheAttach) {
  nQVPAL100::memFailAfter(1);  // the first allocation of start-up is a class name
  const char* error = nullptr;
  nQVOS::tModule* m = nQVOS::loadLibrary(QV_LIBRARY_PATH, &error);
  nQVPAL100::memClearFault();
  EXPECT_EQ(m, nullptr);
  const auto logs = nQVPAL100::loggedEvents();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].message.find("failed with status -50352"), std::string::npos);
  EXPECT_NE(logs[0].message.find("libqvtnru.so"), std::string::npos);
  // Detach undid phase 0 only; every registration made was withdrawn and the library unloaded.
  const auto events = nQVPAL100::packageEvents();
  std::vector<u32> phases;
  for (const auto& e : events) phases.push_back(e.phase);
  EXPECT_EQ(phases, (std::vector<u32>{0, 2, 1}));
  EXPECT_EQ(nQVORB100::tClass::getRegisteredCount(), 0u);
  EXPECT_EQ(dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}
