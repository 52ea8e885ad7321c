#pragma once
// A supervisor that records what its runtime asks of it, registered under a test's class name for
// the lifetime of a tRecordingPrimitiveClass: "add" when its primitive joins the runtime, "change F"
// for new settings with change flag F, "control C" (with " N" for the first u32 of an input block)
// and "finish". It keeps a copy of the latest settings, and every control leaves the scripted code
// and writes the scripted answer as a u32 into an output block.
#include <string>
#include <vector>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nTestSupport {
struct tPrimitiveLog {
  std::vector<std::string> entries;
  i32 controlCode = 0;
  u32 answer = 0;
};
inline tPrimitiveLog& primitiveLog() {
  static tPrimitiveLog log;
  return log;
}

class tRecordingPrimitive final : public nQVMRL110::tSupervisorBase {
 public:
  QV_CLASS(nTestSupport::tRecordingPrimitive)
  ~tRecordingPrimitive() override { nQVMRL100::deleteThroughClass(copy_); }

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    primitiveLog().entries.push_back(attached_ ? "change " + std::to_string(getContext()->changeFlag) : "add");
    attached_ = true;
    nQVMRL100::deleteThroughClass(copy_);
    copy_ = settings ? settings->clone(status) : nullptr;
  }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override {
    std::string entry = "control " + std::to_string(action);
    if (input) entry += " " + std::to_string(nQVMRL100::tDelegatingControlParameterBlock(*input).readU32(status));
    primitiveLog().entries.push_back(entry);
    if (output) nQVMRL100::tDelegatingControlParameterBlock(*output).writeU32(primitiveLog().answer, status);
    if (primitiveLog().controlCode != 0) status.setCode(primitiveLog().controlCode);
  }
  void finish(nQVMDBG100::tStatus2&) override { primitiveLog().entries.push_back("finish"); }

  // The latest settings received, as S; null when they are not one.
  template <class S>
  const S* received() const {
    return nQVORB100::castTo<const S>(static_cast<const nQVORB100::tObject*>(copy_));
  }

 private:
  const char* component() const override { return "test"; }
  bool attached_ = false;
  nQVORB100::iCloneable* copy_ = nullptr;
};

class tRecordingPrimitiveClass {
 public:
  explicit tRecordingPrimitiveClass(const char* name) : class_(name, &create, &destroy, &tRecordingPrimitive::___classID) {
    primitiveLog() = {};
  }

 private:
  static nQVORB100::tObject* create(i32& status) { return status < 0 ? nullptr : new tRecordingPrimitive(); }
  static void destroy(nQVORB100::tObject* object, i32&) { delete object; }
  nQVORB100::tClassImplementation class_;
};

// The runtime's supervisor of `primitiveID` as a recording primitive, or null.
inline tRecordingPrimitive* recordingPrimitive(nQVMRL110::iRuntime& runtime, u32 primitiveID) {
  nQVMDBG100::tStatus2 status;
  return nQVORB100::castTo<tRecordingPrimitive>(runtime.getPrimitiveSupervisor(primitiveID, status));
}
}  // namespace nTestSupport
