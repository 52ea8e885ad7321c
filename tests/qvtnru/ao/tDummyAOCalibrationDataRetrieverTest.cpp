// The identity calibration retriever, created by name through the broker.
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include "framework/orb/tClass.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tStartedLibrary.h"

using nQVMDBG100::tStatus2;
using nQVTNX100::iAOCalibrationDataRetriever;
using tCoefficients = nQVPAL100::tVector<f64>;

namespace {
class DummyAOCalibrationDataRetriever : public testing::Test {
 protected:
  void SetUp() override {
    retriever_ = nQVTNR100::createByName<iAOCalibrationDataRetriever>("nQVTNX100::tDummyAOCalibrationDataRetriever",
                                                                      status_);
    ASSERT_NE(retriever_, nullptr);
  }
  void TearDown() override {
    // Disarms the allocation failure one test sets up, so that neither the deletion nor a later
    // test runs with it still pending.
    nQVPAL100::memFailAfter(0);
    tStatus2 s;
    nQVTNR100::deleteObjectByClass(retriever_, s);
  }
  // Declared before the retriever, the library is up before SetUp creates the object and goes down
  // only after TearDown has deleted it.
  nTestSupport::tStartedLibrary library_;
  tStatus2 status_;
  iAOCalibrationDataRetriever* retriever_ = nullptr;
};

TEST_F(DummyAOCalibrationDataRetriever, AnswersTheNominalValuesAndTheIdentityPolynomial) {
  EXPECT_EQ(retriever_->getGain(status_), 0.0);
  EXPECT_EQ(retriever_->nominalOffset, 0.0);
  EXPECT_EQ(retriever_->offsetValue, 0.0);
  retriever_->attach({}, nullptr, status_);  // nothing to release, nothing kept

  retriever_->nominalGain = 3276.8;
  retriever_->nominalOffset = 0.0;
  tCoefficients coefficients;
  // The pair 0.0, 1.0 in ascending powers is 0 + 1·x, which returns x unchanged; the 2 and 1
  // passed here give the same pair as 0 and 0 below.
  retriever_->appendCoefficients(coefficients, 2, 1, status_);
  EXPECT_EQ(retriever_->getGain(status_), 3276.8);
  EXPECT_EQ(retriever_->getOffset(status_), 0.0);
  EXPECT_TRUE(coefficients == (tCoefficients{0.0, 1.0}));

  // Appended behind what the vector holds; the status is not looked at.
  tStatus2 failed;
  // A status already in error must neither stop the calls below nor be overwritten by them.
  failed.setCode(-50004);
  retriever_->nominalOffset = -12.5;
  retriever_->appendCoefficients(coefficients, 0, 0, failed);
  EXPECT_TRUE(coefficients == (tCoefficients{0.0, 1.0, 0.0, 1.0}));
  EXPECT_EQ(retriever_->getOffset(failed), -12.5);
  EXPECT_EQ(failed.getCode(), -50004);
  EXPECT_EQ(status_.getCode(), 0);
}

TEST_F(DummyAOCalibrationDataRetriever, ALostAppendShowsOnlyInTheVectorsFlag) {
  tCoefficients coefficients;
  nQVPAL100::memFailAfter(1);
  retriever_->appendCoefficients(coefficients, 0, 0, status_);
  EXPECT_TRUE(coefficients.failed());
  // The two coefficients are appended one by one: the first allocation fails and loses 0.0, the
  // next succeeds and keeps 1.0. A caller that checks only the status would take the constant 1
  // for the identity.
  EXPECT_TRUE(coefficients == (tCoefficients{1.0}));
  EXPECT_EQ(status_.getCode(), 0);
}

TEST(AOCalibrationDataRetriever, TheInterfaceIsRegisteredAbstract) {
  nTestSupport::tStartedLibrary library;
  tStatus2 status;
  // The name is that of the interface itself, so there is no object to make: the answer is null
  // with a code in the status.
  EXPECT_EQ(nQVTNR100::createByName<iAOCalibrationDataRetriever>("nQVTNX100::iAOCalibrationDataRetriever", status),
            nullptr);
  EXPECT_EQ(status.getCode(), -88306);
}
}  // namespace
