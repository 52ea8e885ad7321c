#pragma once
// The output stream's expressions: the limit check at the head, the linear and polynomial scales
// and the data specification that says where a channel's code goes in the stream's samples. Each
// keeps the stage it feeds.
#include "framework/pal/tVector.h"
#include "framework/streams/iOutputExpression.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tOutputDataSpecification : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputDataSpecification)
  void setPrimitiveID(u32 id) { primitiveID_ = id; }
  void setOffset(u32 offset) { offset_ = offset; }
  void setDataType(u32 type) { dataType_ = type; }
  u32 getPrimitiveID() const { return primitiveID_; }
  u32 getOffset() const { return offset_; }
  u32 getDataType() const { return dataType_; }

 private:
  u32 primitiveID_ = 0;
  u32 offset_ = 0;
  u32 dataType_ = 0;
};

// factor x + offset.
class QV_FRAMEWORK_API tOutputLinearScaleExpression : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputLinearScaleExpression)
  void setScalingValues(f64 factor, f64 offset) {
    factor_ = factor;
    offset_ = offset;
  }
  void setOutputPtr(iOutputExpression* output) { output_ = output; }
  f64 getFactor() const { return factor_; }
  f64 getOffset() const { return offset_; }
  iOutputExpression* getOutput() const { return output_; }

 private:
  f64 factor_ = 1.0;
  f64 offset_ = 0.0;
  iOutputExpression* output_ = nullptr;
};

// c0 + c1 x + c2 x^2 ...
class QV_FRAMEWORK_API tOutputPolynomialScaleExpression : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputPolynomialScaleExpression)
  // -50352 when the coefficients cannot be stored; the earlier ones stay.
  void setScalingValues(const nQVPAL100::tVector<f64>& coefficients, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    nQVPAL100::tVector<f64> copy(coefficients);
    if (copy.failed()) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
    coefficients_ = std::move(copy);
  }
  void setOutputPtr(iOutputExpression* output) { output_ = output; }
  const nQVPAL100::tVector<f64>& getCoefficients() const { return coefficients_; }
  iOutputExpression* getOutput() const { return output_; }

 private:
  nQVPAL100::tVector<f64> coefficients_;
  iOutputExpression* output_ = nullptr;
};

// Checks (and with coercion clamps) the user's value against [low, high].
class QV_FRAMEWORK_API tOutputLimitVerifyingExpression : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputLimitVerifyingExpression)
  void setLimits(f64 low, f64 high) {
    low_ = low;
    high_ = high;
  }
  // The limits in the units of the stage it feeds, and those a coerced value is clamped to.
  void setScaledLimits(f64 low, f64 high) { setLimits(low, high); }
  void setCoercedScaledLimits(f64 low, f64 high) {
    coercedLow_ = low;
    coercedHigh_ = high;
  }
  void setOutputPtr(iOutputExpression* output) { output_ = output; }
  f64 getLow() const { return low_; }
  f64 getHigh() const { return high_; }
  f64 getCoercedLow() const { return coercedLow_; }
  f64 getCoercedHigh() const { return coercedHigh_; }
  iOutputExpression* getOutput() const { return output_; }

 private:
  f64 low_ = 0.0;
  f64 high_ = 0.0;
  f64 coercedLow_ = 0.0;
  f64 coercedHigh_ = 0.0;
  iOutputExpression* output_ = nullptr;
};
}  // namespace nQVMSEL200
