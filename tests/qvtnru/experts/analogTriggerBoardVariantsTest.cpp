// The analog-trigger circuit on board records the catalogue does not hold: a chip class of the wrong
// interface, and calibrated codes from a calibration-data retriever created by name.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/qvtnru/experts/analogTriggerTask.h"

namespace {
using namespace nAnalogTriggerTest;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;

constexpr f64k set(f64 v) { return f64k{v, 1}; }
constexpr const char* kRetrieverClass = "tTestAnalogTriggerRetriever";

struct tRetrieverCall {
  u64 key;
  u32 selector;
  u32 high;
};

// Constant gain and offset; records what it is asked.
class tTestRetriever final : public nQVTNX100::iAnalogTriggerCalibrationDataRetriever {
 public:
  QV_INTERFACE(tTestRetriever)
  void attach(nPRD::tPrdRef<nPRD::IprdObject>, const nQVTNR100::tBoardDescriptor* board, tStatus2& status) override {
    if (status.isNotFatal()) attachedTo = board;
  }
  f64 getGain(u64 key, u32 selector, u32 high, tStatus2&) override {
    calls.push_back({key, selector, high});
    return 1.001;
  }
  // Not recorded, so the size of calls counts the gain requests alone.
  f64 getOffset(u64, u32, u32, tStatus2&) override { return 0.002; }
  const nQVTNR100::tBoardDescriptor* attachedTo = nullptr;
  std::vector<tRetrieverCall> calls;
};

// The KLT-7610T's records with some fields changed.
struct tVariantBoard {
  // The initialisers follow the declaration order of the members, so names is copied while
  // trigger.classNames still points at the source record. The body then turns the inner pointers
  // to the copies, and a test can change a field without touching the record it started from. The
  // pointers lead into this same object, so a copied tVariantBoard would still point at the first
  // one's members.
  explicit tVariantBoard(const nQVTNR100::tBoardDescriptor& from)
      : board(from), ai(*from.ai), trigger(*from.ai->analogTrigger), names(*trigger.classNames),
        calibration(*from.calibration) {
    trigger.classNames = &names;
    ai.analogTrigger = &trigger;
    board.ai = &ai;
    board.calibration = &calibration;
  }
  nQVTNR100::tBoardDescriptor board;
  nQVTNR100::tBoardAIDescriptor ai;
  nQVTNR100::tBoardAnalogTriggerDescriptor trigger;
  nQVTNR100::tBoardAnalogTriggerClassNames names;
  nQVTNR100::tBoardCalibrationDescriptor calibration;
};

struct tVariantTask {
  // base comes first because variant copies the board record that base holds.
  tVariantTask() : base(kKLT7610T), variant(*base.board) {}
  // The circuit gets base's manager, utilities and block and the changed board by address, so it
  // must go before this task; in the tests it is declared after t and is destroyed first.
  std::unique_ptr<tAnalogTriggerSubExpert> make(tStatus2& status) {
    return std::make_unique<tAnalogTriggerSubExpert>(&base.manager, nPRD::tPrdRef<nPRD::IprdObject>(), &base.utilities,
                                                     base.device, &base.block, &variant.board, status);
  }
  tAnalogTriggerTask base;
  tVariantBoard variant;
};

TEST(AnalogTriggerBoardVariants, ChipClassOfAnotherInterfaceIs89000) {
  tVariantTask t;
  t.variant.names.chipSubExpertClass = "nQVTNR100::tAnalogTriggerSettings";
  tStatus2 status;
  auto circuit = t.make(status);
  EXPECT_EQ(status.getCode(), -89000);
  // The constructor still yields an object: the refusal shows in the status, the null chip and the
  // settings manager without a primitive ID.
  EXPECT_EQ(circuit->getChip(), nullptr);
  EXPECT_EQ(circuit->getSettingsManager().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
}

TEST(AnalogTriggerBoardVariants, CalibratedCodesComeFromTheRetriever) {
  tTestRetriever* made = nullptr;
  struct tRegistration {
    // The registration takes plain functions, so the new object is handed to the test through the
    // static in last() and not by a capture.
    static nQVORB100::tObject* create(i32& status) { return status < 0 ? nullptr : (last() = new tTestRetriever()); }
    static void destroy(nQVORB100::tObject* object, i32&) { delete object; }
    static tTestRetriever*& last() {
      static tTestRetriever* p = nullptr;
      return p;
    }
  };
  const nQVORB100::tClassImplementation registration(kRetrieverClass, &tRegistration::create, &tRegistration::destroy,
                                                     &tTestRetriever::___classID);
  tVariantTask t;
  t.variant.trigger.calibratedCodes = 1;
  t.variant.calibration.analogTriggerCalibrationDataRetrieverClass = kRetrieverClass;
  tStatus2 status;
  auto circuit = t.make(status);
  ASSERT_EQ(status.getCode(), 0);
  made = tRegistration::last();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(circuit->getRetriever(), made);
  EXPECT_EQ(made->attachedTo, &t.variant.board);

  nQVTNX100::tAnalogTriggerChannelContext channel;
  channel.inputRange = f64kRange(set(-10.0), set(10.0));
  channel.selector = 5;
  channel.calibrationKey = 77;
  f64 achieved = 0.0;
  // Coarse code 115 (1.015625 V) in the high byte; the fine code corrects the error of gain 1.001 and
  // offset 0.002 V in steps of 8 x 0.001171775 V: 126.
  const f64 code = circuit->levelToCode(1.0, channel.inputRange, circuit->getCodeRange(), channel, 1, achieved, status);
  ASSERT_EQ(status.getCode(), 0);
  // Gain and offset add 0.001 x 1.0 + 0.002 = 0.003 V to the coarse 1.015625 V, which leaves
  // 0.018625 V too much. That is 1.99 steps of 0.0093742 V, rounded to 2, and 128 - 2 = 126; the
  // achieved level is about 0.99988 V.
  EXPECT_EQ(code, 115 * 256 + 126);
  EXPECT_NEAR(achieved, 0.003 - 2 * 8 * 0.001171775 + 1.015625, 1e-12);
  ASSERT_EQ(made->calls.size(), 1u);
  EXPECT_EQ(made->calls[0].key, 77u);
  EXPECT_EQ(made->calls[0].selector, 5u);
  EXPECT_EQ(made->calls[0].high, 1u);
  // made and last() dangle after this line.
  circuit.reset();  // deletes the retriever through its class
}
}  // namespace
