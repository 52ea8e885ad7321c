/*
 * Walks a channel's chain from its outermost stage down to the data specification, copies each
 * stage into a member, and relinks the copies from the inside out. The copies point at one
 * another, never at the source chain. The top pointer is set last, so a copy that fails partway
 * leaves the object holding nothing.
 */
#include "framework/streams/tInputExpressionCopy.h"

#include "framework/pal/memory.h"

namespace nQVMSEL200 {
// Being noexcept, it makes a new expression yield null on failure without running the constructor,
// so callers must test the result.
void* tInputExpressionCopy::operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
void tInputExpressionCopy::operator delete(void* p) noexcept { nQVPAL100::memFree(p); }

bool tInputExpressionCopy::copy(const iInputExpression& expression, nQVMDBG100::tStatus2& status) {
  top_ = nullptr;
  if (status.isFatal()) return false;
  const tInputLinearScaleExpression* linears[kMaxLinearStages] = {};
  u32 count = 0;
  const iInputExpression* stage = &expression;
  while (const auto* linear = nQVORB100::castTo<tInputLinearScaleExpression>(stage)) {
    // A fifth linear stage ends the copy with false, without raising a status.
    if (count == kMaxLinearStages) return false;
    linears[count++] = linear;
    stage = linear->getInput();
  }
  const iInputExpression* inner = nullptr;
  const iInputExpression* code = stage;
  if (const auto* polynomial = nQVORB100::castTo<tInputPolynomialScaleExpression>(stage)) {
    polynomial_.setScalingValues(polynomial->getCoefficients(), status);
    polynomial_.setInputPtr(&data_);
    inner = &polynomial_;
    code = polynomial->getInput();
  } else if (const auto* pieceWise = nQVORB100::castTo<tInputPieceWisePolynomialScaleExpression>(stage)) {
    pieceWise_.setScalingValues(pieceWise->getPieces(), pieceWise->getBreakpoints(), status);
    pieceWise_.setInputPtr(&data_);
    inner = &pieceWise_;
    code = pieceWise->getInput();
  }
  const auto* data = nQVORB100::castTo<tInputDataSpecification>(code);
  if (!data || status.isFatal()) return false;
  data_.setPrimitiveID(data->getPrimitiveID());
  data_.setOffset(data->getOffset());
  data_.setDataType(data->getDataType());
  if (!inner) inner = &data_;
  // The source stages were gathered outermost first, so they are relinked backwards. With two,
  // linears[1] goes to linear_[0] over the inner stage, then linears[0] goes to linear_[1] and
  // becomes the top.
  for (u32 k = count; k-- > 0;) {
    tInputLinearScaleExpression& copy = linear_[count - 1 - k];
    copy.setScalingValues(linears[k]->getM(), linears[k]->getB());
    copy.setInputPtr(inner);
    inner = &copy;
  }
  top_ = inner;
  return true;
}
}  // namespace nQVMSEL200
