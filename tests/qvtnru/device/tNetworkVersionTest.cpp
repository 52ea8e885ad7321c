// The library's network version: both version operations, the component name and the one static
// object that start-up builds.
#include "qvtnru/device/tNetworkVersion.h"

#include "qvtnru/support/brokerGlue.h"
#include "tests/qvtnru/device/deviceTestSupport.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;

namespace {
class NetworkVersion : public nTestSupport::DeviceTest {};
}

TEST_F(NetworkVersion, AnswersTheCurrentVersionAndItsNameUnlessTheStatusHoldsAnError) {
  nQVVXRPCServer100::iNetworkVersion& version = networkVersion();
  tStatus2 status;
  u32 a = 0, b = 0;
  version.getVersion(a, status);
  version.getCompatibleVersion(b, status);
  EXPECT_EQ(a, 0x1300C000u);
  EXPECT_EQ(b, 0x1300C000u);
  nQVPAL100::tString name("old");
  version.getComponentName(name, status);
  EXPECT_TRUE(name == "VA-DAD");
  EXPECT_EQ(status.getCode(), 0);

  // An incoming error has to survive as it is, and the output arguments keep the caller's values;
  // 7 and "kept" are there to show a stray write.
  tStatus2 failed;
  failed.setCode(-5);
  u32 untouched = 7;
  version.getVersion(untouched, failed);
  version.getCompatibleVersion(untouched, failed);
  nQVPAL100::tString kept("kept");
  version.getComponentName(kept, failed);
  EXPECT_EQ(untouched, 7u);
  EXPECT_TRUE(kept == "kept");
  EXPECT_EQ(failed.getCode(), -5);

  // A string that is itself in the failed state cannot take the name; getComponentName must turn
  // that into a status error under this library's component name.
  nQVPAL100::tString broken;
  broken.setFailed();
  tStatus2 report;
  version.getComponentName(broken, report);
  EXPECT_EQ(report.getCode(), -50352);
  EXPECT_STREQ(report.getComponent(), "qvtnru");
}

TEST_F(NetworkVersion, IsRegisteredByNameAndTheStaticObjectIsOne) {
  // Two calls must give one address, since clients hand this object out as shared.
  EXPECT_EQ(&networkVersion(), &networkVersion());
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName("nQVTNR100::tNetworkVersion", code);
  ASSERT_NE(c, nullptr);
  auto* made = newInstanceAs<nQVVXRPCServer100::iNetworkVersion>(*c, code);
  ASSERT_NE(made, nullptr);
  // The object reports the very class it was looked up by. Unlike the static one it belongs to the
  // caller, who returns it through deleteInstance.
  EXPECT_EQ(made->getClass(), c);
  c->deleteInstance(made, code);
  EXPECT_EQ(code, 0);
}
