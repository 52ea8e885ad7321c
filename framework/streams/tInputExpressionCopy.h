#pragma once
// A copy of a channel's input expression as it stands: its stages copied and linked among
// themselves, so that scans read later keep the scaling they were converted in while the
// channel's own stages change. It copies the stages of tInputScaleExpressions (the data
// specification, a polynomial or piece-wise polynomial over it, then linear stages); a chain with
// any other stage, or with more linear stages than it holds, is not copied.
#include <cstddef>

#include "framework/streams/tInputScaleExpressions.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tInputExpressionCopy {
 public:
  static constexpr u32 kMaxLinearStages = 4;

  tInputExpressionCopy() = default;
  tInputExpressionCopy(const tInputExpressionCopy&) = delete;
  tInputExpressionCopy& operator=(const tInputExpressionCopy&) = delete;
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // False, holding nothing, for a chain it cannot copy; -50352 when the storage of a copied stage
  // fails.
  bool copy(const iInputExpression& expression, nQVMDBG100::tStatus2& status);
  // The outermost stage of the copy; null while it holds nothing.
  const iInputExpression* get() const { return top_; }

 private:
  tInputDataSpecification data_;
  tInputPolynomialScaleExpression polynomial_;
  tInputPieceWisePolynomialScaleExpression pieceWise_;
  tInputLinearScaleExpression linear_[kMaxLinearStages];
  const iInputExpression* top_ = nullptr;
};
}  // namespace nQVMSEL200
