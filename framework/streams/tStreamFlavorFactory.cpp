/*
 * Allocates the two stream flavors behind the iStreamFlavor interface and deletes them again. Both
 * create calls go through one template, which leaves an already fatal status alone and returns
 * null; getKind then tells a holder of the interface which flavor it has.
 */
#include "framework/streams/tStreamFlavorFactory.h"

namespace nQVMSEL200 {
namespace {
class tInputStreamFlavor final : public virtual iStreamFlavor {
 public:
  u32 getKind() const override { return kInput; }
};

class tBufferInputStreamFlavor final : public virtual iBufferInputStreamFlavor {
 public:
  u32 getKind() const override { return kBufferInput; }
  // A status that is already fatal leaves the earlier kind in place, 0 if none was set.
  void setBufferReadKind(u32 kind, nQVMDBG100::tStatus2& status) override {
    if (status.isNotFatal()) readKind_ = kind;
  }
  u32 getBufferReadKind() const override { return readKind_; }

 private:
  u32 readKind_ = 0;
};

template <class T>
iStreamFlavor* make(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  T* flavor = new T();
  if (!flavor) status.setCode(nQVPAL100::kStatusMemoryFull);
  return flavor;
}
}  // namespace

iStreamFlavor* tStreamFlavorFactory::createInputStreamFlavor(nQVMDBG100::tStatus2& status) {
  return make<tInputStreamFlavor>(status);
}

iStreamFlavor* tStreamFlavorFactory::createBufferInputStreamFlavor(nQVMDBG100::tStatus2& status) {
  return make<tBufferInputStreamFlavor>(status);
}

void tStreamFlavorFactory::destroyStreamFlavor(iStreamFlavor* flavor, nQVMDBG100::tStatus2&) { delete flavor; }
}  // namespace nQVMSEL200
