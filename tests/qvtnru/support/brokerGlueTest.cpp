// Creating by class with a checked cast, and deleting through the object's own class.
#include "qvtnru/support/brokerGlue.h"

#include <gtest/gtest.h>

#include "qvtnru/support/classRegistration.h"

namespace {
class iWidget : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(iWidget)
};
class tWidget : public iWidget {
 public:
  QV_CLASS(tWidget)
  tWidget() { ++live; }
  ~tWidget() override { --live; }
  static inline int live = 0;
};
class tOther : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(tOther)
  tOther() { ++live; }
  ~tOther() override { --live; }
  static inline int live = 0;
};

int destroyed = 0;
void countingDestroy(nQVORB100::tObject* object, i32& status) {
  ++destroyed;
  nQVTNR100::destroyInstance(object, status);
  if (status >= 0) status = 200013;
}
nQVORB100::tObject* failingCreate(i32& status) {
  status = -50352;
  return nullptr;
}

nQVPAL100::tString name(const char* s) { return nQVPAL100::tString(s); }
}  // namespace

TEST(BrokerGlue, NewInstanceAsChecksTheClass) {
  nQVORB100::tClassImplementation widget(name("test::tWidget"), &nQVTNR100::createInstance<tWidget>,
                                         &countingDestroy, &tWidget::___classID);
  nQVORB100::tClassImplementation other(name("test::tOther"), &nQVTNR100::createInstance<tOther>, &countingDestroy,
                                        &tOther::___classID);
  nQVORB100::tClassImplementation broken(name("test::tBroken"), &failingCreate, &countingDestroy,
                                         &iWidget::___classID);
  destroyed = 0;

  nQVMDBG100::tStatus2 status;
  iWidget* w = nQVTNR100::newInstanceAs<iWidget>(widget, status);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(status.getCode(), 0);

  // Not the expected class: -89000, and the object goes through its own class, whose status is
  // merged (the warning does not replace the error).
  EXPECT_EQ(nQVTNR100::newInstanceAs<iWidget>(other, status), nullptr);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(tOther::live, 0);
  EXPECT_EQ(destroyed, 1);

  // A creation error stays; nothing is made, so nothing is deleted.
  nQVMDBG100::tStatus2 failed;
  EXPECT_EQ(nQVTNR100::newInstanceAs<iWidget>(broken, failed), nullptr);
  EXPECT_EQ(failed.getCode(), -50352);
  EXPECT_EQ(destroyed, 1);

  nQVMDBG100::tStatus2 clean;
  nQVTNR100::deleteObjectByClass(w, clean);
  EXPECT_EQ(tWidget::live, 0);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(clean.getCode(), 200013);
  nQVTNR100::deleteObjectByClass(nullptr, clean);
  EXPECT_EQ(destroyed, 2);
}
