/*
 * Runs the six setters of one state object in turn and, after each, compares the stored number and
 * all six predicates. The object is reused throughout, so each setter has to overwrite what the
 * one before it left.
 */
#include "qvtnru/runtime/tPrimitiveState.h"

#include <gtest/gtest.h>

#include <functional>

using nQVTNP100::tPrimitiveState;

TEST(PrimitiveState, EachStoreIsSeenByItsOwnTestOnly) {
  tPrimitiveState state;
  // A new object starts in state 5, not 0.
  EXPECT_EQ(state.getState(), 5u);
  const std::function<void()> set[] = {[&] { state.setState0(); }, [&] { state.setState1(); },
                                       [&] { state.setState2(); }, [&] { state.setState3(); },
                                       [&] { state.setState4(); }, [&] { state.setState5(); }};
  const std::function<bool()> is[] = {[&] { return state.isState0(); }, [&] { return state.isState1(); },
                                      [&] { return state.isState2(); }, [&] { return state.isState3(); },
                                      [&] { return state.isState4(); }, [&] { return state.isState5(); }};
  for (u32 s = 0; s < 6; ++s) {
    set[s]();
    EXPECT_EQ(state.getState(), s);
    for (u32 t = 0; t < 6; ++t) EXPECT_EQ(is[t](), s == t) << "set " << s << ", tested " << t;
  }
}
