#include "qvtnru/runtime/tPrimitiveState.h"

#include <gtest/gtest.h>

using nQVTNP100::tPrimitiveState;

TEST(PrimitiveState, EachStoreIsSeenByItsOwnTestOnly) {
  tPrimitiveState state;
  EXPECT_EQ(state.getState(), 5u);
  void (tPrimitiveState::*const set[])() = {&tPrimitiveState::setState0, &tPrimitiveState::setState1,
                                            &tPrimitiveState::setState2, &tPrimitiveState::setState3,
                                            &tPrimitiveState::setState4, &tPrimitiveState::setState5};
  bool (tPrimitiveState::*const is[])() const = {&tPrimitiveState::isState0, &tPrimitiveState::isState1,
                                                 &tPrimitiveState::isState2, &tPrimitiveState::isState3,
                                                 &tPrimitiveState::isState4, &tPrimitiveState::isState5};
  for (u32 s = 0; s < 6; ++s) {
    (state.*set[s])();
    EXPECT_EQ(state.getState(), s);
    for (u32 t = 0; t < 6; ++t) EXPECT_EQ((state.*is[t])(), s == t) << "set " << s << ", tested " << t;
  }
}
