#pragma once
// The input stream's data specification and scale expressions: where a channel's raw code lies in
// a raw scan, and the stages from that code to the channel's value.
#include "framework/pal/tVector.h"
#include "framework/streams/iInputExpression.h"

namespace nQVMSEL200 {
// Data types of a raw code.
inline constexpr u32 kDataTypeU16 = 3;
inline constexpr u32 kDataTypeI16 = 4;
inline constexpr u32 kDataTypeU32 = 5;
inline constexpr u32 kDataTypeI32 = 6;

class QV_FRAMEWORK_API tInputDataSpecification : public virtual iInputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tInputDataSpecification)
  void setPrimitiveID(u32 id) { primitiveID_ = id; }
  void setOffset(u32 offset) { offset_ = offset; }
  void setDataType(u32 type) { dataType_ = type; }
  u32 getPrimitiveID() const { return primitiveID_; }
  u32 getOffset() const { return offset_; }
  u32 getDataType() const { return dataType_; }
  // The data format the stream reports: the data type.
  u32 getDataFormat(nQVMDBG100::tStatus2& status) const { return status.isFatal() ? 0 : dataType_; }
  // The raw code at the offset (little-endian); 0.0 for an unknown data type.
  f64 evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const override;

 private:
  u32 primitiveID_ = 0;
  u32 offset_ = 0;
  u32 dataType_ = 0;
};

// c0 + c1 x + c2 x^2 ... of the input.
class QV_FRAMEWORK_API tInputPolynomialScaleExpression : public virtual iInputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tInputPolynomialScaleExpression)
  void setScalingValues(const nQVPAL100::tVector<f64>& coefficients, nQVMDBG100::tStatus2& status);
  void setInputPtr(const iInputExpression* input) { input_ = input; }
  const nQVPAL100::tVector<f64>& getCoefficients() const { return coefficients_; }
  const iInputExpression* getInput() const { return input_; }
  f64 evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const override;

 private:
  nQVPAL100::tVector<f64> coefficients_;
  const iInputExpression* input_ = nullptr;
};

// The polynomial of the last breakpoint at or below the input (the first piece below all).
class QV_FRAMEWORK_API tInputPieceWisePolynomialScaleExpression : public virtual iInputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tInputPieceWisePolynomialScaleExpression)
  void setScalingValues(const nQVPAL100::tVector<nQVPAL100::tVector<f64>>& pieces,
                        const nQVPAL100::tVector<f64>& breakpoints, nQVMDBG100::tStatus2& status);
  void setInputPtr(const iInputExpression* input) { input_ = input; }
  const nQVPAL100::tVector<nQVPAL100::tVector<f64>>& getPieces() const { return pieces_; }
  const nQVPAL100::tVector<f64>& getBreakpoints() const { return breakpoints_; }
  const iInputExpression* getInput() const { return input_; }
  f64 evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const override;

 private:
  nQVPAL100::tVector<nQVPAL100::tVector<f64>> pieces_;
  nQVPAL100::tVector<f64> breakpoints_;
  const iInputExpression* input_ = nullptr;
};

// factor x + offset of the input.
class QV_FRAMEWORK_API tInputLinearScaleExpression : public virtual iInputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tInputLinearScaleExpression)
  void setScalingValues(f64 factor, f64 offset) {
    factor_ = factor;
    offset_ = offset;
  }
  void setInputPtr(const iInputExpression* input) { input_ = input; }
  const iInputExpression* getInput() const { return input_; }
  f64 getM() const { return factor_; }
  f64 getB() const { return offset_; }
  f64 evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const override;

 private:
  f64 factor_ = 1.0;
  f64 offset_ = 0.0;
  const iInputExpression* input_ = nullptr;
};
}  // namespace nQVMSEL200
