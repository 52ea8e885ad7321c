// Fuzzes readExternal of every settings record. The first byte picks the record, the rest is its
// input. Beyond the sanitizers, what is read whole must write back as the bytes it was read from,
// clone to a record that writes the same, and read the same way again into a record that holds it.
#include <cstdlib>
#include <cstring>

#include "framework/orb/tBufferObjectReader.h"
#include "tests/fuzz/settingsFuzzSupport.h"

namespace {
using settingsFuzz::tStatus2;

void check(bool ok) {
  if (!ok) std::abort();
}

template <class R>
std::vector<u8> bytesOf(const R& record) {
  nQVORB100::tBufferObjectWriter w;
  tStatus2 st;
  record.writeExternal(w, st);
  check(st.getCode() == 0);
  return {w.data(), w.data() + w.size()};
}

template <class R>
void fuzzRecord(const u8* data, std::size_t size) {
  R record;
  nQVORB100::tBufferObjectReader reader(data, size);
  tStatus2 st;
  record.readExternal(reader, st);

  R again;
  tStatus2 first, second;
  nQVORB100::tBufferObjectReader r1(data, size), r2(data, size);
  again.readExternal(r1, first);
  again.readExternal(r2, second);
  check(first.getCode() == st.getCode() && second.getCode() == st.getCode());
  check(r1.position() == reader.position() && r2.position() == reader.position());
  if (st.isFatal()) return;

  const std::vector<u8> written = bytesOf(record);
  check(written.size() == reader.position() && std::memcmp(written.data(), data, written.size()) == 0);
  check(bytesOf(again) == written);

  tStatus2 cs;
  nQVORB100::iCloneable* copy = record.clone(cs);
  check(cs.getCode() == 0 && copy != nullptr);
  check(bytesOf(*nQVORB100::castTo<R>(copy)) == written);
  i32 code = 0;
  copy->getClass()->deleteInstance(copy, code);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size == 0) return 0;
  settingsFuzz::registerRecords();
  settingsTest::withRecordAt<settingsFuzz::tFuzzedRecords>(data[0] % settingsFuzz::kFuzzedRecordCount, [&](auto type) {
    fuzzRecord<typename decltype(type)::type>(data + 1, size - 1);
  });
  return 0;
}
