/*
 * Builds recorders on request from the broker and gathers what they are asked into one shared
 * recording. The tRecordingSupervisors constructor fills a table of slots, then registers one
 * create function for each slot; when the broker calls that function, it reads its slot to pick
 * the recorder's name and kind. The recording and the slots are static and are reset by each
 * construction, so only one tRecordingSupervisors should live at a time, and a test scripts its
 * failures after building it.
 */
#include "recordingSupervisors.h"

#include <array>
#include <cstring>
#include <utility>

#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/streams/iBufferInputStream.h"

namespace nTestSupport {
namespace {
using nQVMDBG100::tStatus2;

class tRecorder : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_INTERFACE(nTestSupport::tRecorder)
  explicit tRecorder(std::string name) : name_(std::move(name)) {}
  void attach(const nQVMRL100::iPrimitiveSettings*, nQVORB100::tObject*, tStatus2&) override {}
  void applySettings(const nQVMRL100::iPrimitiveSettings*, tStatus2&) override {}
  void reserve(tStatus2&) override {}
  void commit(tStatus2&) override {}
  void start(tStatus2&) override {}
  void stop(tStatus2&) override {}
  void uncommit(tStatus2&) override {}
  void unreserve(tStatus2&) override {}
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*, nQVMRL100::tFixedSizeControlParameterBlock*,
               tStatus2& status) override {
    // A control that arrives with a fatal status is not logged, so the log shows only controls
    // that could have run.
    if (status.isFatal()) return;
    const std::string entry = name_ + ":" + std::to_string(action);
    // Logged before the scripted failure is raised, so the failing control is in the log too.
    recording().controls.push_back(entry);
    if (entry == recording().failOn) status.setCode(recording().failCode);
  }
  void abort(tStatus2&) override {}
  void finish(tStatus2&) override {}

 private:
  std::string name_;
};

class tStreamRecorder final : public tRecorder,
                              public virtual nQVMSRL100::iBufferInputStreamPrimitiveSupervisor,
                              public virtual nQVMSRL100::iBufferInputStream {
 public:
  QV_INTERFACE(nTestSupport::tStreamRecorder)
  using tRecorder::tRecorder;
  // The recorder is its own stream, so the stream lives just as long as the supervisor.
  nQVMSRL100::iBufferInputStream* getStream(tStatus2& status) override { return status.isFatal() ? nullptr : this; }
  u32 read(u32, u32 aggregates, u32, u32, u32, nQVVXSL100::iWriteable2<u8>* writer, void*, tStatus2& status) override {
    if (status.isFatal()) return 0;
    const tRecording& r = recording();
    const u32 n = r.deliver < 0 ? aggregates : static_cast<u32>(r.deliver);
    // The space left in the writer gives the bytes per scan. With 400 bytes left and 100 scans
    // asked for, a scan is 4 bytes, and a scripted delivery of 25 writes 100 bytes. Zero scans
    // divides by 1 instead.
    const std::vector<u8> bytes(writer->remaining() / (aggregates ? aggregates : 1) * n, r.fill);
    writer->write(bytes.data(), static_cast<u32>(bytes.size()), status);
    // Set after the write, so a scripted error or warning comes together with its data and count.
    if (r.readCode) status.setCode(r.readCode);
    return n;
  }
};

struct tSlot {
  std::string name;
  bool stream = false;
};
std::vector<tSlot>& slots() {
  static std::vector<tSlot> s;
  return s;
}

// A create function is passed nothing but a status, so the slot index has to be compiled into it,
// one instance for each slot.
template <u32 I>
nQVORB100::tObject* create(i32& status) {
  if (status < 0) return nullptr;
  const tSlot& slot = slots()[I];
  if (slot.stream) return new tStreamRecorder(shortName(slot.name));
  return new tRecorder(shortName(slot.name));
}
void destroy(nQVORB100::tObject* o, i32&) { delete o; }

template <std::size_t... I>
constexpr auto makeCreates(std::index_sequence<I...>) {
  return std::array<nQVORB100::tCreateFunction, sizeof...(I)>{&create<static_cast<u32>(I)>...};
}
// The table size is the limit on registrations: the constructor stops at 16, and names beyond that
// get no recorder.
constexpr auto kCreates = makeCreates(std::make_index_sequence<16>{});
}  // namespace

tRecording& recording() {
  static tRecording r;
  return r;
}

std::string shortName(const std::string& className) {
  // "nA::nB::tC" gives "tC"; a name without "::" comes back whole.
  const auto at = className.rfind("::");
  return at == std::string::npos ? className : className.substr(at + 2);
}

tRecordingSupervisors::tRecordingSupervisors(const std::vector<std::string>& classNames, const std::string& streamClass,
                                             bool streamIsStream) {
  recording() = tRecording{};
  slots().clear();
  std::vector<std::string> names = classNames;
  if (!streamClass.empty()) names.push_back(streamClass);
  for (const std::string& name : names) slots().push_back({name, streamIsStream && name == streamClass});
  for (u32 i = 0; i < slots().size() && i < kCreates.size(); ++i) {
    const bool isStream = slots()[i].stream;
    registrations_.push_back(std::make_unique<nQVORB100::tClassImplementation>(
        nQVPAL100::tString(slots()[i].name.c_str()), kCreates[i], &destroy,
        isStream ? &tStreamRecorder::___classID : &tRecorder::___classID));
  }
}

// Only the registrations end here. The recording stays, so the log can still be read afterwards.
tRecordingSupervisors::~tRecordingSupervisors() { registrations_.clear(); }
}  // namespace nTestSupport
