// Every allocation of a manager's work can fail: the work then reports -50352 (or the error that
// failure led to), leaves nothing behind and the next attempt succeeds.
#include "calibrationBench.h"
#include "framework/pal/memory.h"
#include "qvtnru/calibration/tAIRuntimeManager.h"
#include "qvtnru/calibration/tAORuntimeManager.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;

namespace {
const tExactInterval kTenVolts{{-10, 0, 1}, {10, 0, 1}};

class AllocationFailure : public nTestSupport::CalibrationBench {
 protected:
  void TearDown() override {
    nQVPAL100::memClearFault();
    CalibrationBench::TearDown();
  }
  // Runs `work` with the n-th allocation failing, n = 1, 2, ... until it runs through.
  template <class F>
  void sweep(F&& work) {
    for (u64 n = 1;; ++n) {
      SCOPED_TRACE(n);
      nQVPAL100::memFailAfter(n);
      tStatus2 status;
      work(status);
      nQVPAL100::memClearFault();
      if (!status.isFatal()) return;
      EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull) << status.getFile() << ":" << status.getLine();
      ASSERT_LT(n, 5000u) << "never runs through";
    }
  }
};
}  // namespace

TEST_F(AllocationFailure, EveryManagerRecovers) {
  ASSERT_TRUE(makeDevice(0x18B0));
  sweep([&](tStatus2& status) {
    tAIRuntimeManager ai(proxy(), board, status);
    ai.configureChannel(261, 257, &kTenVolts, 1, 100, 16, status, 0, 0, 0);
    f64 average = 0;
    ai.readAverages(&average, status);
  });
  sweep([&](tStatus2& status) {
    tAORuntimeManager ao("", guid(), board, status);
    ao.configureChannel(1, 0, 1, 0, 0, 1, status);
    ao.writeCode(1, 0x100, status);
    ao.stopAll(status);
  });
  sweep([&](tStatus2& status) {
    tSerialDACRuntimeManager dacs("", guid(), status);
    dacs.open(status);
    dacs.selectCaldac(47, status);
    dacs.write(3, status);
    dacs.sendCode301ToAllBags(status);
    dacs.close(status);
  });
  // Nothing is left holding the device.
  tStatus2 status;
  tSerialDACRuntimeManager dacs("", guid(), status);
  dacs.open(status);
  tAORuntimeManager ao("", guid(), board, status);
  ao.configureChannel(0, 0, 1, 0, 0, 0, status);
  tAIRuntimeManager ai(proxy(), board, status);
  EXPECT_EQ(status.getCode(), 0);
}
