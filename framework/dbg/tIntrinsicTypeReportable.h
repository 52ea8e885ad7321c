#pragma once
// A report value holding an ordered list of plain values: unsigned 32-bit and 64-bit numbers,
// doubles or wide strings.
#include <type_traits>

#include "framework/dbg/tStatus2Description.h"

namespace nQVMDBG100 {
// Where this template, instantiated for the library, records its allocation failures.
inline constexpr const char* kReportableComponent = "qvtnru";
inline constexpr const char* kIntrinsicReportableSource = "includes/qvmdbg/tIntrinsicTypeReportable";

// Renders `count` values: lead-in, list start, the values with separators, or the empty-container
// text. -50352 at the first append that cannot grow.
template <class F>
void translateValueList(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status,
                        std::size_t count, F&& appendValueAt) {
  if (status.isFatal()) return;
  bool ok = translator.appendLeadIn(out) && translator.appendListStart(out);
  for (std::size_t i = 0; ok && i < count; ++i) ok = (i == 0 || translator.appendSeparator(out)) && appendValueAt(i);
  if (ok && count == 0) {
    if (iReportableTranslatorForEmptyContainers* empty = translator.getEmptyContainerTranslator())
      ok = empty->appendEmptyContainer(out);
  }
  if (!ok) status.setCode(nQVPAL100::kStatusMemoryFull);
}

template <class T>
class QV_FRAMEWORK_API tIntrinsicTypeReportable : public iVariantReportable {
 public:
  QV_CLASS(nQVMDBG100::tIntrinsicTypeReportable<T>)
  // A list of one value; nothing when the status already holds an error.
  tIntrinsicTypeReportable(const T& value, tStatus2& status) {
    if (status.isFatal()) return;
    if (!values_.push_back(value) || copyFailed(values_.back())) {
      values_.clear();
      raiseMemoryFull(status);
    }
  }
  // A copy of the list, made in any case; a failure is reported only into a status without error.
  tIntrinsicTypeReportable(const nQVPAL100::tVector<T>& values, tStatus2& status) : values_(values) {
    if (!listComplete(values_) || values_.size() != values.size()) {
      values_.clear();
      if (status.isNotFatal()) raiseMemoryFull(status);
    }
  }
  tIntrinsicTypeReportable(const tIntrinsicTypeReportable& other)
      : nQVORB100::tObject(), nQVORB100::iCloneable(), nQVORB100::iExternalizable(),
        nQVORB100::iCloneableExternalizable(), iVariantReportable(), values_(other.values_) {}
  tIntrinsicTypeReportable& operator=(const tIntrinsicTypeReportable& other) {
    values_ = other.values_;
    return *this;
  }
  ~tIntrinsicTypeReportable() override = default;

  const nQVPAL100::tVector<T>& getValues() const { return values_; }

  void translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const override {
    translateValueList(translator, out, status, values_.size(),
                       [&](std::size_t i) { return translator.appendValue(values_[i], out); });
  }
  bool equals(const iVariantReportable& other, tStatus2&) const override {
    const auto* o = nQVORB100::castTo<tIntrinsicTypeReportable>(&other);
    return o && o->values_ == values_;
  }
  iVariantReportable* cloneReportable() const override {
    auto* copy = new tIntrinsicTypeReportable(*this);
    if (copy && (!listComplete(copy->values_) || copy->values_.size() != values_.size())) {
      delete copy;
      copy = nullptr;
    }
    return copy;
  }
  // The count (U32), then each value: U32, U64, F64, or a wide string as its length (U32) and units (U16).
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override;
  void readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) override;

 private:
  static bool copyFailed(const T& value) {
    if constexpr (std::is_same_v<T, nQVPAL100::tWString>)
      return value.failed();
    else
      return false;
  }
  static bool listComplete(const nQVPAL100::tVector<T>& values) {
    if (values.failed()) return false;
    for (const T& v : values)
      if (copyFailed(v)) return false;
    return true;
  }
  static void raiseMemoryFull(tStatus2& status) {
    // The named source carries no line.
    status._allocateImplementationObject(nQVPAL100::kStatusMemoryFull, kReportableComponent,
                                         kIntrinsicReportableSource, 0);
  }
  nQVPAL100::tVector<T> values_;
};

extern template class tIntrinsicTypeReportable<u32>;
extern template class tIntrinsicTypeReportable<u64>;
extern template class tIntrinsicTypeReportable<f64>;
extern template class tIntrinsicTypeReportable<nQVPAL100::tWString>;
}  // namespace nQVMDBG100
