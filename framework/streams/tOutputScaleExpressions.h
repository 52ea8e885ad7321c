#pragma once
// The output stream's expressions: the limit check at the head, the linear and polynomial scales
// and the data specification that says where a channel's code goes in the stream's samples. Each
// keeps the stage it feeds.
#include <cmath>

#include "framework/pal/memory.h"
#include "framework/pal/tVector.h"
#include "framework/streams/iOutputExpression.h"

namespace nQVMSEL200 {
// A value outside the scaled limits of its channel.
inline constexpr i32 kStatusOutputValueOutOfRange = -200077;
// A stage that feeds nothing, or a code placed outside the sample.
inline constexpr i32 kStatusOutputStageMissing = -50004;
inline constexpr i32 kStatusOutputPlacement = -50003;
// Formats of the sample a channel's last output stage fills: a 16-bit word holding the code.
inline constexpr u32 kDataFormatStraightBinary = 3;
inline constexpr u32 kDataFormatTwosComplement = 4;

namespace nOutputExpression {
inline void pass(iOutputExpression* output, f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!output) {
    status.setCode(kStatusOutputStageMissing);
    return;
  }
  output->write(value, sample, sampleBytes, status);
}
}  // namespace nOutputExpression

// Rounds the value to the nearest code (halves away from zero) and stores it, clamped to the
// word, little-endian at byte `offset` of the sample: two's complement for format 4, straight
// binary for format 3.
class QV_FRAMEWORK_API tOutputDataSpecification : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputDataSpecification)
  void setPrimitiveID(u32 id) { primitiveID_ = id; }
  void setOffset(u32 offset) { offset_ = offset; }
  void setDataType(u32 type) { dataType_ = type; }
  u32 getPrimitiveID() const { return primitiveID_; }
  u32 getOffset() const { return offset_; }
  u32 getDataType() const { return dataType_; }

  void write(f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    if (!sample || offset_ > sampleBytes || sampleBytes - offset_ < 2) {
      status.setCode(kStatusOutputPlacement);
      return;
    }
    f64 code = std::isnan(value) ? 0.0 : std::round(value);
    u16 word = 0;
    if (dataType_ == kDataFormatTwosComplement) {
      code = code < -32768.0 ? -32768.0 : (code > 32767.0 ? 32767.0 : code);
      word = static_cast<u16>(static_cast<i16>(code));
    } else if (dataType_ == kDataFormatStraightBinary) {
      code = code < 0.0 ? 0.0 : (code > 65535.0 ? 65535.0 : code);
      word = static_cast<u16>(code);
    } else {
      status.setCode(kStatusOutputPlacement);
      return;
    }
    sample[offset_] = static_cast<u8>(word & 0xFF);
    sample[offset_ + 1] = static_cast<u8>(word >> 8);
  }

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
  f64 evaluate(f64 x) const { return factor_ * x + offset_; }

  void write(f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) override {
    nOutputExpression::pass(output_, evaluate(value), sample, sampleBytes, status);
  }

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
  // Horner's scheme; 0 without coefficients.
  f64 evaluate(f64 x) const {
    f64 result = 0.0;
    for (std::size_t i = coefficients_.size(); i > 0; --i) result = result * x + coefficients_[i - 1];
    return result;
  }

  void write(f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) override {
    nOutputExpression::pass(output_, evaluate(value), sample, sampleBytes, status);
  }

 private:
  nQVPAL100::tVector<f64> coefficients_;
  iOutputExpression* output_ = nullptr;
};

// Checks the user's value against the scaled limits [low, high]: beyond them by more than 1e-7 of
// their span it is refused; inside them but outside the coerced limits it moves onto the nearer
// coerced limit.
class QV_FRAMEWORK_API tOutputLimitVerifyingExpression : public virtual iOutputExpression {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputLimitVerifyingExpression)
  static constexpr f64 kRelativeTolerance = 1e-7;
  void setLimits(f64 low, f64 high) {
    low_ = low;
    high_ = high;
  }
  // The limits in the units of the stage it feeds, and those a coerced value is clamped to.
  void setScaledLimits(f64 low, f64 high) { setLimits(low, high); }
  void setCoercedScaledLimits(f64 low, f64 high) { setCoercedLimits(low, high); }
  void setCoercedLimits(f64 low, f64 high) {
    coercedLow_ = low;
    coercedHigh_ = high;
  }
  void setOutputPtr(iOutputExpression* output) { output_ = output; }
  f64 getLow() const { return low_; }
  f64 getHigh() const { return high_; }
  f64 getCoercedLow() const { return coercedLow_; }
  f64 getCoercedHigh() const { return coercedHigh_; }
  iOutputExpression* getOutput() const { return output_; }

  void write(f64 value, u8* sample, u32 sampleBytes, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    const f64 slack = std::fabs(high_ - low_) * kRelativeTolerance;
    if (!(value >= low_ - slack && value <= high_ + slack)) {
      status.setCode(kStatusOutputValueOutOfRange);
      return;
    }
    if (value < coercedLow_) value = coercedLow_;
    if (value > coercedHigh_) value = coercedHigh_;
    nOutputExpression::pass(output_, value, sample, sampleBytes, status);
  }

 private:
  f64 low_ = 0.0;
  f64 high_ = 0.0;
  f64 coercedLow_ = 0.0;
  f64 coercedHigh_ = 0.0;
  iOutputExpression* output_ = nullptr;
};
}  // namespace nQVMSEL200
