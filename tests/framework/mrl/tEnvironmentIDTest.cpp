/*
 * Checks that an environment identifier starts as zeros with an empty name, keeps the environment
 * and value it was built with, and stays equal to its source through copying, assignment and a
 * cast to an interface.
 */
#include "framework/mrl/tEnvironmentID.h"

#include <gtest/gtest.h>

using nQVMRL100::tEnvironmentID;

TEST(EnvironmentID, BuildsCopiesAndAssigns) {
  const tEnvironmentID none;
  EXPECT_EQ(none.getEnvironment(), 0u);
  EXPECT_EQ(none.getValue(), 0u);
  EXPECT_TRUE(none.getName().empty());

  nQVMDBG100::tStatus2 status;
  const tEnvironmentID kernel(2, 0, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(kernel.getEnvironment(), 2u);

  tEnvironmentID copy(kernel);
  EXPECT_TRUE(copy == kernel);
  tEnvironmentID remote(1, 10, status);
  copy = remote;
  EXPECT_EQ(copy.getValue(), 10u);
  // Assigning the identifier to itself must leave it intact.
  copy = copy;
  EXPECT_TRUE(copy == remote);
  EXPECT_NE(nQVORB100::castTo<nQVORB100::iExternalizable>(&copy), nullptr);
}
