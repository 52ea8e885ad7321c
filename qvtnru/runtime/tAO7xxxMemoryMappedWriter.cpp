/*
 * Maps a device's register window so that codes can go straight to one DAC's data register. The
 * constructor checks the DAC number, acquires node and bus, maps the window and sets state 1 last;
 * create uses that state to tell a usable writer from a failed one. Writers from create go back
 * through destroy.
 */
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"

#include <new>

#include "framework/pal/memory.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"

namespace nQVTNP100 {
namespace {
constexpr u32 kWriterMemoryFlags = 4;
}

tAO7xxxMemoryMappedWriter::tAO7xxxMemoryMappedWriter(u32 deviceNumber, u32 dacNumber, u32 dacCount,
                                                     nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (dacNumber >= dacCount) {
    QVTNR_RAISE(status, -50003);
    return;
  }
  if (!nQVTNRLP100::acquireDeviceBus(deviceNumber, node_, bus_, status, __FILE__, __LINE__)) return;
  i32 code = 0;
  mapping_ = bus_->map(0, 0, 0, 0, &code);
  if (!mapping_) {
    QVTNR_RAISE(status, code < 0 ? code : -50352);
    return;
  }
  // DAC 0 is at offset 0x18 and DAC 1 at 0x1A.
  dataRegister_ = mapping_->base + dataRegisterOffset(dacNumber);
  state_.setState1();
}

tAO7xxxMemoryMappedWriter::~tAO7xxxMemoryMappedWriter() {
  if (bus_) {
    // The mapping goes first because unmapping needs the bus, which is then released to its node.
    bus_->unmap(&mapping_, nullptr);
    if (node_) node_->releaseBus(&bus_, 0);
  }
}

tAO7xxxMemoryMappedWriter* tAO7xxxMemoryMappedWriter::create(u32 deviceNumber, u32 dacNumber, u32 dacCount,
                                                             nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  void* memory = _memNewUsingCRT(sizeof(tAO7xxxMemoryMappedWriter), kWriterMemoryFlags, &code);
  if (!memory) {
    QVTNR_RAISE(status, code < 0 ? code : nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  auto* writer = new (memory) tAO7xxxMemoryMappedWriter(deviceNumber, dacNumber, dacCount, status);
  // A constructor cannot return failure, so the state is tested; destroy then also gives back a
  // bus acquired before the mapping failed.
  if (!writer->isMapped()) {
    destroy(writer);
    return nullptr;
  }
  return writer;
}

void tAO7xxxMemoryMappedWriter::destroy(tAO7xxxMemoryMappedWriter* writer) {
  if (!writer) return;
  // The object was built by placement new, so its destructor is called by hand before the memory
  // returns to the matching allocator.
  writer->~tAO7xxxMemoryMappedWriter();
  _memDeleteUsingCRT(writer);
}
}  // namespace nQVTNP100
