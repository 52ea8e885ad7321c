// The copy of an input expression chain: it evaluates as the chain did when copied, whatever the
// chain's stages become after, and refuses a chain with a stage it does not know.
#include <gtest/gtest.h>

#include "framework/pal/memory.h"
#include "framework/streams/tInputExpressionCopy.h"

using nQVMDBG100::tStatus2;
using namespace nQVMSEL200;

namespace {
// A stage of another kind.
class tOtherStage final : public virtual iInputExpression {
 public:
  f64 evaluate(const u8*, tStatus2&) const override { return 1.0; }
};

// The stages are joined by the addresses of sibling members, so a tChain has to stay where it was
// built; a copied one would still point into the first.
struct tChain {
  tChain() {
    data.setOffset(2);
    data.setDataType(kDataTypeI16);
    nQVPAL100::tVector<f64> c;
    // Coefficients run from the constant term up, so this stage is 0.5 + 0.25 * x.
    EXPECT_TRUE(c.push_back(0.5) && c.push_back(0.25));
    polynomial.setScalingValues(c, status);
    polynomial.setInputPtr(&data);
    inner.setScalingValues(2.0, 1.0);
    inner.setInputPtr(&polynomial);
    outer.setScalingValues(-1.0, 0.0);
    outer.setInputPtr(&inner);
  }
  tInputDataSpecification data;
  tInputPolynomialScaleExpression polynomial;
  tInputLinearScaleExpression inner, outer;
  tStatus2 status;
};
const u8 kScan[4] = {0, 0, 0xF8, 0xFF};  // -8 at offset 2
}  // namespace

TEST(InputExpressionCopy, EvaluatesAsTheChainDidWhenCopied) {
  tChain chain;
  // Step by step: -8 gives 0.5 - 2 = -1.5, the inner stage makes that 2 * -1.5 + 1 = -2, and the
  // outer one negates it to 2.
  const f64 expected = -(2.0 * (0.5 + 0.25 * -8.0) + 1.0);
  ASSERT_DOUBLE_EQ(chain.outer.evaluate(kScan, chain.status), expected);
  tInputExpressionCopy copy;
  tStatus2 status;
  ASSERT_TRUE(copy.copy(chain.outer, status));
  ASSERT_NE(copy.get(), nullptr);
  // With these changes the chain itself would read 0 at offset 0 and come to -(20 * 9) = -180, so
  // a copy that still leaned on one of the old stages would miss 2.
  chain.inner.setScalingValues(20.0, 0.0);
  chain.data.setOffset(0);
  nQVPAL100::tVector<f64> c;
  ASSERT_TRUE(c.push_back(9.0));
  chain.polynomial.setScalingValues(c, status);
  EXPECT_DOUBLE_EQ(copy.get()->evaluate(kScan, status), expected);
  EXPECT_EQ(status.getCode(), 0);

  // The bare code, and a piece-wise stage.
  tInputExpressionCopy bare;
  // The offset is 0 by now, so the bare code is read from the two zero bytes.
  ASSERT_TRUE(bare.copy(chain.data, status));
  EXPECT_DOUBLE_EQ(bare.get()->evaluate(kScan, status), 0.0);
  tInputPieceWisePolynomialScaleExpression pieceWise;
  nQVPAL100::tVector<nQVPAL100::tVector<f64>> pieces;
  nQVPAL100::tVector<f64> low, high, breakpoints;
  // Two constant pieces: -8 lies between the breakpoints -100 and 0, which selects the first piece
  // and gives -1.
  ASSERT_TRUE(low.push_back(-1.0) && high.push_back(1.0) && pieces.push_back(low) && pieces.push_back(high) &&
              breakpoints.push_back(-100.0) && breakpoints.push_back(0.0));
  pieceWise.setScalingValues(pieces, breakpoints, status);
  // The offset goes back to 2 before the copy is made, since the copy keeps the settings of that
  // moment.
  chain.data.setOffset(2);
  pieceWise.setInputPtr(&chain.data);
  tInputExpressionCopy piecewiseCopy;
  ASSERT_TRUE(piecewiseCopy.copy(pieceWise, status));
  EXPECT_DOUBLE_EQ(piecewiseCopy.get()->evaluate(kScan, status), -1.0);
}

TEST(InputExpressionCopy, AChainItCannotCopyLeavesItEmpty) {
  tStatus2 status;
  tOtherStage other;
  tInputLinearScaleExpression over;
  over.setInputPtr(&other);
  tInputExpressionCopy copy;
  EXPECT_FALSE(copy.copy(over, status));
  EXPECT_EQ(copy.get(), nullptr);

  // Deeper than its linear stages.
  tChain chain;
  // One linear stage more than a copy has room for; the loop hangs each on the one before, and
  // input ends at the outermost.
  tInputLinearScaleExpression stages[tInputExpressionCopy::kMaxLinearStages + 1];
  const iInputExpression* input = &chain.polynomial;
  for (tInputLinearScaleExpression& s : stages) {
    s.setInputPtr(input);
    input = &s;
  }
  EXPECT_FALSE(copy.copy(*input, status));
  // Too deep a chain is told by the return value alone, unlike the storage failure below, which
  // also sets a code.
  EXPECT_EQ(status.getCode(), 0);

  // A copy whose storage fails.
  nQVPAL100::memFailAfter(1);
  tStatus2 failed;
  const bool copied = copy.copy(chain.outer, failed);
  nQVPAL100::memClearFault();
  EXPECT_FALSE(copied);
  EXPECT_EQ(failed.getCode(), nQVPAL100::kStatusMemoryFull);
}
