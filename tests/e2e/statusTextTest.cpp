// What travex says of a status: the code's description and the report items by name, grouped by
// the attribute each group is about, attribute IDs with their names.
#include <gtest/gtest.h>

#include "framework/dbg/reportables.h"
#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "framework/dbg/tStatus2Description.h"
#include "framework/host/statusText.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMDBG100::tStatus2Description;

template <class R, class... A>
void add(tStatus2Description& d, i32 key, const A&... args) {
  tStatus2 status;
  R value(args..., status);
  d.addReportItem(key, value, status);
}

tStatus2 raised(i32 code, const tStatus2Description* d) {
  tStatus2 status;
  status._allocateImplementationObject(code, "qvtnru", "source/x", 12, d);
  return status;
}
}  // namespace

TEST(StatusText, SaysTheCodeAndItsItemsInWords) {
  using nQVMDBG100::tEnumPropertyReportable;
  using nQVMDBG100::tPropertyIDReportable;
  // A range error: the rejected value between its bounds.
  tStatus2Description range;
  add<tPropertyIDReportable>(range, 43, 4880u);
  add<nQVMDBG100::tIntrinsicTypeReportable<u64>>(range, 36, u64{1});
  add<nQVMDBG100::tIntrinsicTypeReportable<u64>>(range, 116, u64{2});
  add<nQVMDBG100::tIntrinsicTypeReportable<u64>>(range, 115, u64{33554432});
  EXPECT_EQ(nQVMHST100::statusLine("acquire", "cannot verify the task", raised(-200077, &range)),
            "travex acquire: cannot verify the task: the value is not supported: attribute 4880 (samples per "
            "channel): 1 is outside [2, 33554432] (-200077 qvtnru source/x:12)");
  // Two attributes that conflict: a group each; an attribute the table does not name is its number.
  tStatus2Description conflict;
  add<tPropertyIDReportable>(conflict, 43, 5145u);
  add<tEnumPropertyReportable>(conflict, 25, 5145u, 10103);
  add<tPropertyIDReportable>(conflict, 43, 6177u);
  add<tEnumPropertyReportable>(conflict, 25, 6177u, 10264);
  EXPECT_EQ(nQVMHST100::statusWords(raised(-200106, &conflict)),
            "the channels of the task disagree on a setting they share: attribute 5145: conflicting value 10103; "
            "attribute 6177 (transfer mechanism): conflicting value 10264");
  // Bounds without a rejected value, a key the catalogue does not name, a code it does not describe.
  tStatus2Description other;
  add<nQVMDBG100::tIntrinsicTypeReportable<f64>>(other, 116, 0.5);
  add<nQVMDBG100::tIntrinsicTypeReportable<f64>>(other, 115, 2.5);
  add<nQVMDBG100::tIntrinsicTypeReportable<u32>>(other, 9999, 7u);
  EXPECT_EQ(nQVMHST100::statusWords(raised(-12345, &other)), "range [0.5, 2.5], item 9999 7");
  EXPECT_EQ(nQVMHST100::statusWords(raised(-12345, nullptr)), "status -12345");
  // The demo's form: the code first.
  EXPECT_EQ(nQVMHST100::statusText(raised(-200077, &range)),
            "-200077 qvtnru source/x:12 attribute 4880 (samples per channel): 1 is outside [2, 33554432]");
  // A warning says so; a plain code carries no source.
  tStatus2 warning;
  warning.setCode(200012);
  EXPECT_EQ(nQVMHST100::statusLine("acquire", "warning", warning),
            "travex acquire: warning: the convert rate is above the converter's highest rate (200012)");
}
