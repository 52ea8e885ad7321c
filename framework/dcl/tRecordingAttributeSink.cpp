/*
 * Keeps an owned clone of each value it is given until clear or the destructor deletes it.
 */
#include "framework/dcl/tRecordingAttributeSink.h"

namespace nQVDCL100 {
namespace {
constexpr const char* kComponent = "qvdcl";
}

tRecordingAttributeSink::~tRecordingAttributeSink() { clear(); }

void tRecordingAttributeSink::putValue(const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status) {
  nQVAVL100::iValue* copy = value.cloneValue();
  if (!copy || !values_.push_back(copy)) {
    delete copy;
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
  }
}

void tRecordingAttributeSink::clear() {
  for (nQVAVL100::iValue* v : values_) delete v;
  values_.clear();
  // The failed mark is reset separately, so the sink can be filled again after running out of
  // memory.
  values_.clearFailed();
}
}  // namespace nQVDCL100
