// Where the setup layer finds the runtime and the store's libraries: beside the loaded libtravex.so,
// as in the build tree and an install alike, with QVTNRU_LIBRARY overriding the runtime.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "framework/host/installLocations.h"

namespace {
class InstallLocations : public testing::Test {
 protected:
  void SetUp() override {
    const char* set = ::getenv(nQVMHST100::kRuntimeVariable);
    if (set) saved_ = set;
    had_ = set != nullptr;
    ::unsetenv(nQVMHST100::kRuntimeVariable);
  }
  void TearDown() override {
    if (had_) ::setenv(nQVMHST100::kRuntimeVariable, saved_.c_str(), 1);
    else ::unsetenv(nQVMHST100::kRuntimeVariable);
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(InstallLocations, TheRuntimeAndTheStoreLieBesideTheFrameworkLibrary) {
  const std::string directory = nQVMHST100::frameworkDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_EQ(::access((directory + "libtravex.so").c_str(), R_OK), 0) << directory;
  EXPECT_EQ(nQVMHST100::runtimeLibraryPath(), directory + "libqvtnru.so");
  // The build tree's runtime, by the path the build gives the tests.
  EXPECT_EQ(nQVMHST100::runtimeLibraryPath(), std::string(QV_LIBRARY_PATH));
  EXPECT_EQ(::access((nQVMHST100::storeDirectory() + "prd.dll").c_str(), R_OK), 0) << nQVMHST100::storeDirectory();
}

TEST_F(InstallLocations, TheVariableOverridesTheRuntimeUnlessEmpty) {
  ::setenv(nQVMHST100::kRuntimeVariable, "/elsewhere/libqvtnru.so", 1);
  EXPECT_EQ(nQVMHST100::runtimeLibraryPath(), "/elsewhere/libqvtnru.so");
  ::setenv(nQVMHST100::kRuntimeVariable, "", 1);
  EXPECT_EQ(nQVMHST100::runtimeLibraryPath(), nQVMHST100::frameworkDirectory() + "libqvtnru.so");
}
}  // namespace
