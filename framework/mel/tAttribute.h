#pragma once
// Typed attribute objects: three copies of the value (default, user-desired, current), a legal
// range and the static descriptor it was made from. T is one of i32 (enumerations), u32, u64, f64,
// the case-insensitive wide string, a list of doubles or a list of wide strings.
//
// The operations defined here are compiled into the library that uses the template and raise
// under its component. Each copy of a string or list value is checked right after it is made: a
// copy that failed to get memory is -50352.
#include <utility>

#include "framework/mel/iRange.h"
#include "framework/mel/tAttributeBase.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/pal/memory.h"
#include "framework/pal/tVector.h"

namespace nQVMEL200 {
using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
using tF64List = nQVPAL100::tVector<f64>;
using tWideStringList = nQVPAL100::tVector<tWideString>;

inline constexpr const char* kInlineComponentName = "qvtnru";
}  // namespace nQVMEL200

#define QV_MEL_INLINE_RAISE(status, code) \
  (status)._allocateImplementationObject((code), ::nQVMEL200::kInlineComponentName, __FILE__, __LINE__, nullptr)

namespace nQVMEL200 {
// The storage checks raise at the template's own header and line: 445 for a string, 503 for a list.
inline constexpr const char* kAttributeSource = "includes/qvmel/tAttribute";
inline constexpr i32 kStringCheckLine = 445;
inline constexpr i32 kListCheckLine = 503;
inline void raiseStorageFailure(nQVMDBG100::tStatus2& status, i32 line) {
  status._allocateImplementationObject(nQVPAL100::kStatusMemoryFull, kInlineComponentName, kAttributeSource, line,
                                       nullptr);
}
inline void checkStringAllocation(const tWideString& value, nQVMDBG100::tStatus2& status) {
  if (value.failed()) raiseStorageFailure(status, kStringCheckLine);
}
inline void checkVectorAllocation(const tF64List& value, nQVMDBG100::tStatus2& status) {
  if (value.failed()) raiseStorageFailure(status, kListCheckLine);
}
// Each string that failed to get memory, then the list itself.
inline void checkStringVectorAllocation(const tWideStringList& value, nQVMDBG100::tStatus2& status) {
  for (const tWideString& s : value) checkStringAllocation(s, status);
  if (value.failed()) raiseStorageFailure(status, kListCheckLine);
}

namespace nAttributeValue {
template <class T>
void check(const T&, nQVMDBG100::tStatus2&) {}
inline void check(const tWideString& v, nQVMDBG100::tStatus2& s) { checkStringAllocation(v, s); }
inline void check(const tF64List& v, nQVMDBG100::tStatus2& s) { checkVectorAllocation(v, s); }
inline void check(const tWideStringList& v, nQVMDBG100::tStatus2& s) { checkStringVectorAllocation(v, s); }

// Wire forms: the scalar in its width; a string or list as a u32 count, then its elements.
inline void write(nQVORB100::iObjectWriter& w, i32 v, nQVMDBG100::tStatus2& s) { w.writeI32(v, s); }
inline void write(nQVORB100::iObjectWriter& w, u32 v, nQVMDBG100::tStatus2& s) { w.writeU32(v, s); }
inline void write(nQVORB100::iObjectWriter& w, u64 v, nQVMDBG100::tStatus2& s) { w.write64(v, s); }
inline void write(nQVORB100::iObjectWriter& w, f64 v, nQVMDBG100::tStatus2& s) { w.writeF64(v, s); }
inline void write(nQVORB100::iObjectWriter& w, const tWideString& v, nQVMDBG100::tStatus2& s) {
  w.writeU32(static_cast<u32>(v.size()), s);
  for (char16_t c : v.view()) w.writeU16(c, s);
}
template <class E>
void write(nQVORB100::iObjectWriter& w, const nQVPAL100::tVector<E>& v, nQVMDBG100::tStatus2& s) {
  w.writeU32(static_cast<u32>(v.size()), s);
  for (const E& e : v) write(w, e, s);
}

inline void read(nQVORB100::iObjectReader& r, i32& v, nQVMDBG100::tStatus2& s) { v = r.readI32(s); }
inline void read(nQVORB100::iObjectReader& r, u32& v, nQVMDBG100::tStatus2& s) { v = r.readU32(s); }
inline void read(nQVORB100::iObjectReader& r, u64& v, nQVMDBG100::tStatus2& s) { v = r.read64(s); }
inline void read(nQVORB100::iObjectReader& r, f64& v, nQVMDBG100::tStatus2& s) { v = r.readF64(s); }
// Fewest bytes an element takes on the wire.
template <class E>
inline constexpr u64 kWireBytes = sizeof(E);
template <>
inline constexpr u64 kWireBytes<tWideString> = 4;
// A count the remaining input cannot hold is -50175, before anything is allocated for it.
inline bool readCount(nQVORB100::iObjectReader& r, u64 elementBytes, u32& n, nQVMDBG100::tStatus2& s) {
  n = r.readU32(s);
  if (s.isFatal()) return false;
  if (n > r.remaining() / elementBytes) {
    QV_MEL_INLINE_RAISE(s, -50175);
    return false;
  }
  return true;
}
inline void read(nQVORB100::iObjectReader& r, tWideString& v, nQVMDBG100::tStatus2& s) {
  u32 n = 0;
  if (!readCount(r, 2, n, s)) return;
  if (!v.resize(n)) {
    QV_MEL_INLINE_RAISE(s, nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n && s.isNotFatal(); ++i) v[i] = r.readU16(s);
}
template <class E>
void read(nQVORB100::iObjectReader& r, nQVPAL100::tVector<E>& v, nQVMDBG100::tStatus2& s) {
  u32 n = 0;
  if (!readCount(r, kWireBytes<E>, n, s)) return;
  if (!v.resize(n)) {
    QV_MEL_INLINE_RAISE(s, nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n && s.isNotFatal(); ++i) read(r, v[i], s);
}
}  // namespace nAttributeValue

template <class T>
inline constexpr const char* kAttributeClassName = "nQVMEL200::tAttribute";
template <>
inline constexpr const char* kAttributeClassName<i32> = "nQVMEL200::tAttribute<long>";
template <>
inline constexpr const char* kAttributeClassName<u32> = "nQVMEL200::tAttribute<unsigned long>";
template <>
inline constexpr const char* kAttributeClassName<u64> = "nQVMEL200::tAttribute<unsigned __int64>";
template <>
inline constexpr const char* kAttributeClassName<f64> = "nQVMEL200::tAttribute<double>";
template <>
inline constexpr const char* kAttributeClassName<tWideString> =
    "nQVMEL200::tAttribute<nQVTVXS100::tCaseInsensitiveBasicString>";
template <>
inline constexpr const char* kAttributeClassName<tF64List> = "nQVMEL200::tAttribute<vector<double>>";
template <>
inline constexpr const char* kAttributeClassName<tWideStringList> =
    "nQVMEL200::tAttribute<vector<nQVTVXS100::tCaseInsensitiveBasicString>>";

template <class T>
class tAttribute : public tAttributeBase {
 public:
  using value_type = T;
  static inline const nQVORB100::tClassID ___classID{kAttributeClassName<T>, &nQVORB100::castThunk<tAttribute<T>>};

  // State 3, no owner, strategies or range, empty or zero values.
  tAttribute() : tAttribute(0u) {}
  explicit tAttribute(u32 id) : tAttributeBase(id), defaultValue_(), userDesiredValue_(), currentValue_() {}
  // The same, then the storage check.
  tAttribute(u32 id, nQVMDBG100::tStatus2& status) : tAttribute(id) { checkValueStorage(status); }

  const T& getDefaultValue() const { return defaultValue_; }
  const T& getUserDesiredValue() const { return userDesiredValue_; }
  const T& getCurrentValue() const { return currentValue_; }
  const iRange<T>* getRange() const { return range_; }
  void setRange(const iRange<T>* range) { this->change(range_, range); }
  // The static descriptor the range was made from.
  const void* getFlyweight() const { return flyweight_; }
  void setFlyweight(const void* flyweight) { this->change(flyweight_, flyweight); }

  // -50352 when any of the three values failed to get memory.
  void checkValueStorage(nQVMDBG100::tStatus2& status) const {
    nAttributeValue::check(defaultValue_, status);
    nAttributeValue::check(userDesiredValue_, status);
    nAttributeValue::check(currentValue_, status);
  }

  // Both state words 0 and all three values := value. Nothing under an error.
  void setDefaultValue(const T& value, nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) installValues(value, status);
  }
  // The same, also under an error (the checks then report nothing).
  void initializeValues(const T& value, nQVMDBG100::tStatus2& status) { installValues(value, status); }

  // The current value, after the retrieval strategy.
  const T& get(nQVMDBG100::tStatus2& status) {
    _invokeRetrievalStrategy(status);
    return currentValue_;
  }

  // current := value when it differs (strings without regard to case); true when it changed.
  // Neither state word changes.
  bool setValue(const T& value, nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || currentValue_ == value) return false;
    currentValue_ = value;
    tAttributeGeneration::advance();
    nAttributeValue::check(currentValue_, status);
    return true;
  }

  // -200557 while the owner holds the values frozen and there is no committal strategy; false
  // when value is already the user-desired value in state 2; otherwise the range coerces a copy
  // and, without error, state 2, flag 0, user-desired := value, current := the coerced copy.
  bool setUserDesiredValue(const T& value, nQVMDBG100::tStatus2& status) {
    return applyUserValue(value, kStateUserDesired, status);
  }

  // setUserDesiredValue; with a committal strategy, while the owner's control state is non-zero,
  // the change is committed at once, and a commit that fails or answers kChangeNotApplied gives back
  // the earlier state words, user-desired and current values. With a strategy, true when the commit
  // applied the change.
  bool set(const T& value, nQVMDBG100::tStatus2& status) { return commitUserValue(value, kStateUserDesired, status); }

  // The user's value as the task hands it over (state 1, as importUserDesiredValue gives it), under
  // set's committal rules.
  bool setByUser(const T& value, nQVMDBG100::tStatus2& status) {
    return commitUserValue(value, kStateUserSet, status);
  }

  void importUserDesiredValue(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    T value{};
    nAttributeValue::read(reader, value, status);
    if (status.isNotFatal()) applyUserValue(value, kStateUserSet, status);
  }
  void exportUserDesiredValue(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override {
    if (status.isNotFatal()) nAttributeValue::write(writer, userDesiredValue_, status);
  }

 private:
  bool commitUserValue(const T& value, u32 newState, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return false;
    if (!committal_ || getControlState(status) == 0) return applyUserValue(value, newState, status);
    const u32 savedState = state_;
    const u32 savedFlag = flag_;
    T savedUserDesired = userDesiredValue_;
    nAttributeValue::check(savedUserDesired, status);
    T savedCurrent = currentValue_;
    nAttributeValue::check(savedCurrent, status);
    if (status.isFatal()) return false;
    applyUserValue(value, newState, status);
    const u32 committed = _invokeCommittalStrategy(status);
    if (status.isFatal() || committed == kChangeNotApplied) {
      // Moved back, so taking back the old values cannot fail.
      state_ = savedState;
      flag_ = savedFlag;
      userDesiredValue_ = std::move(savedUserDesired);
      currentValue_ = std::move(savedCurrent);
      tAttributeGeneration::advance();
      return false;
    }
    return true;
  }

  void installValues(const T& value, nQVMDBG100::tStatus2& status) {
    state_ = kStateDefault;
    flag_ = 0;
    defaultValue_ = value;
    nAttributeValue::check(defaultValue_, status);
    userDesiredValue_ = value;
    nAttributeValue::check(userDesiredValue_, status);
    currentValue_ = value;
    tAttributeGeneration::advance();
    nAttributeValue::check(currentValue_, status);
  }

  bool applyUserValue(const T& value, u32 newState, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return false;
    if (areValuesFrozen(status) && !committal_) {
      setStatusAndDescription(kStatusValuesFrozen, status);
      return false;
    }
    if (status.isFatal() || (state_ == newState && userDesiredValue_ == value)) return false;
    T coerced = value;
    nAttributeValue::check(coerced, status);
    if (range_ && status.isNotFatal()) range_->coerce(coerced, id_, flyweight_, status);
    if (status.isFatal()) return false;
    state_ = newState;
    flag_ = 0;
    userDesiredValue_ = value;
    nAttributeValue::check(userDesiredValue_, status);
    currentValue_ = std::move(coerced);
    tAttributeGeneration::advance();
    return true;
  }

  T defaultValue_;
  T userDesiredValue_;
  T currentValue_;
  const iRange<T>* range_ = nullptr;
  const void* flyweight_ = nullptr;
};
}  // namespace nQVMEL200
