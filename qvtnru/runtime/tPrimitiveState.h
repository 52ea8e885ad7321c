#pragma once
// A primitive's state word. Its owner sets it to 5 while constructing and to 1 once construction
// succeeded; the other values mean what the owner gives them. Stores are atomic, reads plain.
#include "framework/pal/tSyncAtomicU32.h"

namespace nQVTNP100 {
class tPrimitiveState {
 public:
  tPrimitiveState() : word_(5) {}
  virtual ~tPrimitiveState() = default;
  tPrimitiveState(const tPrimitiveState&) = delete;
  tPrimitiveState& operator=(const tPrimitiveState&) = delete;

  virtual void setState0() { word_.set(0); }
  virtual void setState1() { word_.set(1); }
  virtual void setState2() { word_.set(2); }
  virtual void setState3() { word_.set(3); }
  virtual void setState4() { word_.set(4); }
  virtual void setState5() { word_.set(5); }
  virtual bool isState0() const { return word_.get() == 0; }
  virtual bool isState1() const { return word_.get() == 1; }
  virtual bool isState2() const { return word_.get() == 2; }
  virtual bool isState3() const { return word_.get() == 3; }
  virtual bool isState4() const { return word_.get() == 4; }
  virtual bool isState5() const { return word_.get() == 5; }
  virtual u32 getState() const { return word_.get(); }

 private:
  nQVPAL100::tSyncAtomicU32 word_;
};
}  // namespace nQVTNP100
