/*
 * Computes a channel's value by pulling: the outermost stage asks its input for a value, and so on
 * down to the data specification, which reads the raw code from the scan. Each stage then applies
 * its own scaling on the way back. A status that is already fatal makes a stage return 0.0 without
 * evaluating its input.
 */
#include "framework/streams/tInputScaleExpressions.h"

#include "framework/mel/melStatus.h"
#include "framework/pal/memory.h"

namespace nQVMSEL200 {
namespace {
// Works from the highest coefficient down, so no powers are computed. For c = {1, 2, 3} and x = 2
// the result goes 3, 8, 17; an empty vector gives 0.0.
f64 polynomial(const nQVPAL100::tVector<f64>& c, f64 x) {
  f64 result = 0.0;
  for (std::size_t i = c.size(); i-- > 0;) result = result * x + c[i];
  return result;
}
// A missing input counts as 0.0, so a polynomial then yields its first coefficient and a linear
// stage its offset.
f64 inputOf(const iInputExpression* input, const u8* scan, nQVMDBG100::tStatus2& status) {
  return input ? input->evaluate(scan, status) : 0.0;
}
}  // namespace

f64 tInputDataSpecification::evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal() || !scan) return 0.0;
  // No length is passed, so the scan must hold two bytes from the offset, or four for the 32-bit
  // types.
  const u8* p = scan + offset_;
  const u32 word16 = u32(p[0]) | u32(p[1]) << 8;
  switch (dataType_) {
    case kDataTypeU16:
      return f64(word16);
    case kDataTypeI16:
      // The cast restores the sign: 0xFFFE becomes -2.0, not 65534.0.
      return f64(static_cast<i16>(word16));
    case kDataTypeU32:
    case kDataTypeI32: {
      const u32 word32 = word16 | u32(p[2]) << 16 | u32(p[3]) << 24;
      return dataType_ == kDataTypeU32 ? f64(word32) : f64(static_cast<i32>(word32));
    }
    default:
      return 0.0;
  }
}

void tInputPolynomialScaleExpression::setScalingValues(const nQVPAL100::tVector<f64>& coefficients,
                                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  coefficients_ = coefficients;
  // The vector keeps an allocation failure as its own state, so it is checked after the
  // assignment.
  if (coefficients_.failed()) QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

f64 tInputPolynomialScaleExpression::evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  return polynomial(coefficients_, inputOf(input_, scan, status));
}

void tInputPieceWisePolynomialScaleExpression::setScalingValues(
    const nQVPAL100::tVector<nQVPAL100::tVector<f64>>& pieces, const nQVPAL100::tVector<f64>& breakpoints,
    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  pieces_ = pieces;
  breakpoints_ = breakpoints;
  if (pieces_.failed() || breakpoints_.failed()) QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

f64 tInputPieceWisePolynomialScaleExpression::evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal() || pieces_.size() == 0) return 0.0;
  const f64 x = inputOf(input_, scan, status);
  std::size_t piece = 0;
  // The last match wins, so breakpoints must ascend. With {0, 10}, an input of 12 selects piece 1
  // and -5 stays with piece 0. The second bound keeps the index within the pieces.
  for (std::size_t i = 0; i < breakpoints_.size() && i < pieces_.size(); ++i)
    if (breakpoints_[i] <= x) piece = i;
  return polynomial(pieces_[piece], x);
}

f64 tInputLinearScaleExpression::evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  return factor_ * inputOf(input_, scan, status) + offset_;
}
}  // namespace nQVMSEL200
