// The default AI calibration-data retriever: created by name, attached to a device, and the
// coefficients it appends.
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using nAITest::catalogueBoard;
using nQVMDBG100::tStatus2;
using nQVTNX100::iAICalibrationDataRetriever;
using nQVTNX100::tDummyAICalibrationDataRetriever;

namespace {
using tStorage = nTestSupport::tFakeStoreObject;

// The fake is a local of the test, so nothing may still hold it when the test ends. That is why
// the tests check that its refs count is back at 0 after an attach.
nPRD::tPrdRef<nPRD::IprdObject> refTo(tStorage* storage) { return nPRD::tPrdRef<nPRD::IprdObject>(storage); }
}  // namespace

TEST(AICalibrationDataRetriever, CreatedByNameAndTheAbstractName) {
  nTestSupport::tStartedLibrary library;
  tStatus2 status;
  iAICalibrationDataRetriever* retriever =
      nQVTNR100::createByName<iAICalibrationDataRetriever>("nQVTNX100::tDummyAICalibrationDataRetriever", status);
  ASSERT_NE(retriever, nullptr);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NE(nQVORB100::castTo<tDummyAICalibrationDataRetriever>(retriever), nullptr);
  nQVTNR100::deleteObjectByClass(retriever, status);
  EXPECT_EQ(status.getCode(), 0);

  // The abstract name creates nothing. The status still holds 0 from the calls above, so the
  // -88306 can come only from this lookup.
  EXPECT_EQ(nQVTNR100::createByName<iAICalibrationDataRetriever>("nQVTNX100::iAICalibrationDataRetriever", status),
            nullptr);
  EXPECT_EQ(status.getCode(), -88306);
}

TEST(AICalibrationDataRetriever, AttachKeepsTheFirstBoardAndReadsTheDeviceFlag) {
  struct tCase {
    const char* label;
    bool storage;
    nPRD::HRESULT hr;
    u32 value;
    i32 before;
    u32 flag;
    i32 code;
  };
  // The value 3 must come out as flag 1: the flag says whether the value is nonzero and is not a
  // copy of it. In the last row, the earlier error -7 must survive the attach.
  const tCase cases[] = {
      {"flag set", true, nPRD::kS_OK, 3, 0, 1, 0},
      {"flag clear", true, nPRD::kS_OK, 0, 0, 0, 0},
      {"not found", true, nPRD::kE_NOTFOUND, 0, 0, 0, -50401},
      {"no storage", false, nPRD::kS_OK, 3, 0, 0, -50004},
      {"an error before", true, nPRD::kS_OK, 3, -7, 0, -7},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tStorage storage(c.hr, c.value);
    tDummyAICalibrationDataRetriever retriever;
    // The flag is 1 before an attach, so a 0 in the failing rows shows that attach cleared it and
    // did not merely leave it alone.
    EXPECT_EQ(retriever.getDeviceFlag(), 1u);
    tStatus2 status;
    if (c.before) status.setCode(c.before);
    retriever.attach(c.storage ? refTo(&storage) : nPRD::tPrdRef<nPRD::IprdObject>(), catalogueBoard("PCI-7566T"),
                     status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(retriever.getDeviceFlag(), c.flag);
    // The board is kept even in the rows that end with an error, also when the status had failed
    // before the call.
    EXPECT_EQ(retriever.getBoard(), catalogueBoard("PCI-7566T"));
    EXPECT_EQ(storage.refs, 0u);
  }

  // A second attach, without a board, keeps the first.
  tStorage storage(nPRD::kS_OK, 0);
  tDummyAICalibrationDataRetriever retriever;
  tStatus2 status;
  retriever.attach(refTo(&storage), catalogueBoard("PCI-7432T"), status);
  retriever.attach(refTo(&storage), nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(retriever.getBoard(), catalogueBoard("PCI-7432T"));
  // Two entries: the second attach read the device flag again, although it kept the board.
  EXPECT_EQ(storage.asked, (std::vector<u32>{0x58C00025, 0x58C00025}));

  // A first attach without a board reads nothing.
  tStorage unread(nPRD::kS_OK, 0);
  tDummyAICalibrationDataRetriever first;
  tStatus2 noBoard;
  // The board is checked before the storage is touched, so nothing is asked, no reference stays
  // behind and the flag keeps its initial 1.
  first.attach(refTo(&unread), nullptr, noBoard);
  EXPECT_EQ(noBoard.getCode(), -50150);
  EXPECT_STREQ(noBoard.getFile(), "source/qvmfxx/ai/tDummyAICalibrationDataRetriever");
  EXPECT_EQ(noBoard.getLine(), 41);
  EXPECT_TRUE(unread.asked.empty());
  EXPECT_EQ(unread.refs, 0u);
  EXPECT_EQ(first.getDeviceFlag(), 1u);
}

TEST(AICalibrationDataRetriever, AppendsOffsetThenGain) {
  tDummyAICalibrationDataRetriever retriever;  // never attached
  retriever.gain = 0.5;
  retriever.offset = -2.0;
  nQVPAL100::tVector<f64> coefficients{1.0, 3.0};
  tStatus2 status;
  retriever.appendCoefficients(coefficients, 42, 1, nQVTVXS100::tCaseInsensitiveBasicString(u"ai3 of a long name"),
                               status);
  EXPECT_EQ(status.getCode(), 0);
  // The two values already in the vector stay in front. The retriever adds -2.0 and then 0.5, so
  // the constant term precedes the factor.
  EXPECT_EQ(std::vector<f64>(coefficients.begin(), coefficients.end()), (std::vector<f64>{1.0, 3.0, -2.0, 0.5}));

  tStatus2 failed;
  failed.setCode(-7);
  // With a failed status nothing is appended: the size stays at the 4 that the first call left.
  retriever.appendCoefficients(coefficients, 42, 1, nQVTVXS100::tCaseInsensitiveBasicString(u"ai3 of a long name"),
                               failed);
  EXPECT_EQ(coefficients.size(), 4u);
}
