/*
 * Checks that a class can be found by name just as long as its registration object exists. While
 * it does, the name leads to an instance that can be cast and deleted through the class;
 * afterwards the lookup fails with a status. An observer collects both events in gEvents, so their
 * order is checked too.
 */
#include "framework/orb/tClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class tWidget : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(tWidget)
};

nQVORB100::tObject* createWidget(i32& status) {
  if (status < 0) return nullptr;
  return new tWidget;
}
void destroyWidget(nQVORB100::tObject* o, i32& status) {
  if (status < 0 || !o) return;
  delete o;
}

std::vector<std::string> gEvents;
void observe(const char* name, bool registered, void*) { gEvents.push_back((registered ? "+" : "-") + std::string(name)); }
}  // namespace

TEST(Broker, RegistrationFindsCreatesAndWithdraws) {
  nQVORB100::setRegistrationObserver(&observe, nullptr);
  gEvents.clear();
  {
    nQVORB100::tClassImplementation impl(nQVPAL100::tString("test::tWidget"), &createWidget, &destroyWidget,
                                         &tWidget::___classID);
    i32 status = 0;
    const nQVORB100::tClass* c = nQVORB100::tClass::forName("test::tWidget", status);
    ASSERT_NE(c, nullptr);
    nQVORB100::tObject* o = c->newInstance(status);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getClass(), c);
    EXPECT_NE(nQVORB100::castTo<tWidget>(o), nullptr);
    c->deleteInstance(o, status);
    EXPECT_EQ(status, 0);
  }
  i32 status = 0;
  // The inner scope has ended and destroyed impl, which withdrew the name.
  EXPECT_EQ(nQVORB100::tClass::forName("test::tWidget", status), nullptr);
  EXPECT_EQ(status, nQVORB100::kStatusClassNotFound);
  // Unhooked so that later registrations no longer reach observe.
  nQVORB100::setRegistrationObserver(nullptr, nullptr);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"+test::tWidget", "-test::tWidget"}));
}
