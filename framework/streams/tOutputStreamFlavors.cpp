// The factory's output flavors.
#include "framework/streams/tOutputStreamFlavors.h"

#include "framework/streams/tStreamFlavorFactory.h"

namespace nQVMSEL200 {
namespace {
// Shared body of the two factory methods: T selects the flavor, which comes back as its
// iStreamFlavor base. With a status that is already fatal nothing is created and the caller gets
// null.
template <class T>
iStreamFlavor* createFlavor(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  T* flavor = new T();
  if (!flavor) status.setCode(nQVPAL100::kStatusMemoryFull);
  return flavor;
}
}  // namespace

iStreamFlavor* tStreamFlavorFactory::createOutputStreamFlavor(nQVMDBG100::tStatus2& status) {
  return createFlavor<tOutputStreamFlavor>(status);
}

iStreamFlavor* tStreamFlavorFactory::createBufferOutputStreamFlavor(nQVMDBG100::tStatus2& status) {
  return createFlavor<tBufferOutputStreamFlavor>(status);
}
}  // namespace nQVMSEL200
