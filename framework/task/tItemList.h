#pragma once
// A collector the task hands to its experts: keeps each item in the order added; -50352 when the
// list cannot grow.
#include "framework/mel/iItemAdder.h"
#include "framework/pal/tVector.h"

namespace nQVMTSK100 {
template <class T>
class tItemList final : public nQVMEL200::iItemAdder<T> {
 public:
  void add(const T& item, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    if (!items_.push_back(item)) status.setCode(nQVPAL100::kStatusMemoryFull);
  }
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + items_.size(); }

 private:
  nQVPAL100::tVector<T> items_;
};
}  // namespace nQVMTSK100
