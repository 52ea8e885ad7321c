#pragma once
// The four routing topographies, one class per kind of board bus. The objects carry no data: each
// class shares one cache (lock, reference count, inflated image) among all its instances.
#include "framework/orb/tClass.h"
#include "framework/routing/iReferenceCountingTopography.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
template <class Derived, u32 kTopography>
class tTarnSeriesTopography : public virtual nQVMRU230::iReferenceCountingTopography {
 public:
  const nQVMRU210::tTopographyInformation* getTopographyInformation() const override {
    return topographyInformation(kTopography);
  }
  void acquire(i32& status) override { acquireTopography(kTopography, status); }
  void release(i32& status) override { releaseTopography(kTopography, status); }

  // A new instance of the same class; -50352 and null when it cannot be allocated.
  nQVORB100::iCloneable* clone(nQVMDBG100::tStatus2& status) const override {
    if (status.isFatal()) return nullptr;
    Derived* copy = new Derived();
    if (!copy) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return copy;
  }
  // Nothing to write or read: all state is the class's.
  void writeExternal(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) const override {}
  void readExternal(nQVORB100::iObjectReader&, nQVMDBG100::tStatus2&) override {}
};
}  // namespace nQVTNX100

namespace nNoSYNKTarnSeries {
// Boards without the SYNK trigger bus.
class tTopography : public nQVTNX100::tTarnSeriesTopography<tTopography, nQVTNX100::kNoSYNK> {
 public:
  QV_CLASS(nNoSYNKTarnSeries::tTopography)
};
}  // namespace nNoSYNKTarnSeries

namespace nNoSYNKWithOBRTarnSeries {
// Boards without the SYNK trigger bus but with the OBR bus-interface chip.
class tTopography : public nQVTNX100::tTarnSeriesTopography<tTopography, nQVTNX100::kNoSYNKWithOBR> {
 public:
  QV_CLASS(nNoSYNKWithOBRTarnSeries::tTopography)
};
}  // namespace nNoSYNKWithOBRTarnSeries

namespace nPCITarnSeries {
// PCI boards with the SYNK trigger bus.
class tTopography : public nQVTNX100::tTarnSeriesTopography<tTopography, nQVTNX100::kPCI> {
 public:
  QV_CLASS(nPCITarnSeries::tTopography)
};
}  // namespace nPCITarnSeries

namespace nPXITarnSeries {
// PXI boards: the PXI trigger and star lines.
class tTopography : public nQVTNX100::tTarnSeriesTopography<tTopography, nQVTNX100::kPXI> {
 public:
  QV_CLASS(nPXITarnSeries::tTopography)
};
}  // namespace nPXITarnSeries
