#pragma once
// What the settings fuzz programs share: the records registered with the broker (without the
// library's start-up), and the seed inputs: one byte that picks the record, then its bytes.
#include <tuple>
#include <utility>
#include <vector>

#include "framework/orb/tBufferObjectWriter.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"
#include "tests/qvtnru/runtime/settingsRecordList.h"

namespace settingsFuzz {
using nQVMDBG100::tStatus2;

// The runtime's records and the remoting calibration settings, which a runtime server reads from
// its peers.
using tFuzzedRecords = decltype(std::tuple_cat(std::declval<settingsTest::tRecordList>(),
                                               std::declval<std::tuple<nQVTNR100::tRemotingCalibrationManagerSettings>>()));
inline constexpr std::size_t kFuzzedRecordCount = std::tuple_size_v<tFuzzedRecords>;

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
  settingsTest::forEachRecord<tFuzzedRecords>([](auto type, std::size_t) {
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
