#pragma once
// What the settings fuzz programs share: the records registered with the broker (without the
// library's start-up), and the seed inputs: one byte that picks the record, then its bytes.
#include <vector>

#include "framework/orb/tBufferObjectWriter.h"
#include "tests/qvtnru/runtime/settingsRecordList.h"

namespace settingsFuzz {
using nQVMDBG100::tStatus2;

template <class R>
nQVORB100::tObject* createRecord(i32& status) {
  if (status < 0) return nullptr;
  void* mem = nQVPAL100::memAllocate(sizeof(R), &status);
  return mem ? static_cast<nQVORB100::tObject*>(::new (mem) R()) : nullptr;
}
inline void destroyRecord(nQVORB100::tObject* object, i32& status) {
  if (status >= 0) delete object;
}

// Registers every record class once, for the life of the process.
inline void registerRecords() {
  static bool done = false;
  if (done) return;
  done = true;
  settingsTest::forEachRecord([](auto type, std::size_t) {
    using R = typename decltype(type)::type;
    new nQVORB100::tClassImplementation(nQVPAL100::tString(R::___classID.name), &createRecord<R>, &destroyRecord,
                                        &R::___classID);
  });
}

template <class R>
std::vector<u8> inputFor(std::size_t index, const R& record) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  record.writeExternal(w, st);
  std::vector<u8> input{static_cast<u8>(index)};
  input.insert(input.end(), w.data(), w.data() + w.size());
  return input;
}
}  // namespace settingsFuzz
