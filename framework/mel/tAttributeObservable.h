#pragma once
// An attribute whose changes are told to observers: every operation of tAttribute<T> that changes
// a value (default, user-desired or current) tells each observer, in the order they were added,
// once the change is made. The wire form is tAttribute<T>'s; a channel name is a wide string.
#include "framework/mel/tAttribute.h"

namespace nQVMEL200 {
class iAttributeObserver {
 public:
  virtual ~iAttributeObserver() = default;
  virtual void attributeChanged(tAttributeBase& attribute, nQVMDBG100::tStatus2& status) = 0;
};

template <class T>
inline constexpr const char* kObservableClassName = "nQVMEL200::tAttributeObservable";
template <>
inline constexpr const char* kObservableClassName<i32> = "nQVMEL200::tAttributeObservable<long>";
template <>
inline constexpr const char* kObservableClassName<f64> = "nQVMEL200::tAttributeObservable<double>";
template <>
inline constexpr const char* kObservableClassName<tWideString> =
    "nQVMEL200::tAttributeObservable<nQVTVXS100::tCaseInsensitiveBasicString>";

template <class T>
class tAttributeObservable : public tAttribute<T> {
 public:
  static inline const nQVORB100::tClassID ___classID{kObservableClassName<T>,
                                                      &nQVORB100::castThunk<tAttributeObservable<T>>};
  using tAttribute<T>::tAttribute;

  // -50352 when the list cannot grow; an observer already there is not added twice.
  void addObserver(iAttributeObserver* observer, nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !observer) return;
    for (iAttributeObserver* o : observers_)
      if (o == observer) return;
    if (!observers_.push_back(observer)) QV_MEL_INLINE_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  void removeObserver(iAttributeObserver* observer) {
    for (std::size_t i = 0; i < observers_.size(); ++i) {
      if (observers_[i] != observer) continue;
      for (std::size_t j = i + 1; j < observers_.size(); ++j) observers_[j - 1] = observers_[j];
      observers_.pop_back();
      return;
    }
  }
  std::size_t getObserverCount() const { return observers_.size(); }

  void setDefaultValue(const T& value, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    tAttribute<T>::setDefaultValue(value, status);
    notify(status);
  }
  void initializeValues(const T& value, nQVMDBG100::tStatus2& status) {
    tAttribute<T>::initializeValues(value, status);
    notify(status);
  }
  bool setValue(const T& value, nQVMDBG100::tStatus2& status) {
    return notifyWhen(tAttribute<T>::setValue(value, status), status);
  }
  bool setUserDesiredValue(const T& value, nQVMDBG100::tStatus2& status) {
    return notifyWhen(tAttribute<T>::setUserDesiredValue(value, status), status);
  }
  bool set(const T& value, nQVMDBG100::tStatus2& status) {
    return notifyWhen(tAttribute<T>::set(value, status), status);
  }
  void importUserDesiredValue(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    tAttribute<T>::importUserDesiredValue(reader, status);
    if (status.isNotFatal()) notify(status);
  }

 private:
  bool notifyWhen(bool changed, nQVMDBG100::tStatus2& status) {
    if (changed) notify(status);
    return changed;
  }
  void notify(nQVMDBG100::tStatus2& status) {
    for (std::size_t i = 0; i < observers_.size() && status.isNotFatal(); ++i) observers_[i]->attributeChanged(*this, status);
  }

  nQVPAL100::tVector<iAttributeObserver*> observers_;
};

// The channel-name form of a source attribute: a wide string with the string's wire form.
using tObservableChannelName = tAttributeObservable<tWideString>;
}  // namespace nQVMEL200
