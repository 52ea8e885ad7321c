#pragma once
// The output side of a verified task. Each channel's output expressions turn the user's value into
// a code; the chain ends in the channel's data specification, which names the primitive whose
// sample aggregate takes the code and the channel's byte offset in it. The task's terminals (from
// its experts' terminal providers) give each such primitive's aggregate width. A write fills every
// aggregate and hands it to the primitive's supervisor through its output stream; a value that an
// expression refuses leaves every primitive as it was.
//
// The task runs through tTaskRun (framework/task/tTaskRun.h), as an input task does; the writer
// writes between its start and stop.
#include "framework/streams/iOutputExpression.h"
#include "framework/task/tTask.h"

namespace nQVMSRL100 {
class iOutputStreamPrimitiveSupervisor;
}

namespace nQVMTSK100 {
// A channel without output expressions or data specification, or a primitive without terminal or
// output-stream supervisor.
inline constexpr i32 kStatusNoOutputPath = -50004;
// A value count other than the channel count.
inline constexpr i32 kStatusCannotWrite = -50150;

class QV_FRAMEWORK_API tOutputWriter {
 public:
  // The paths of the task's channels as its last verification left them.
  tOutputWriter(tTask& task, nQVMDBG100::tStatus2& status);
  tOutputWriter(const tOutputWriter&) = delete;
  tOutputWriter& operator=(const tOutputWriter&) = delete;

  // One value per channel, in the task's channel order.
  void write(const f64* values, std::size_t count, nQVMDBG100::tStatus2& status);

  std::size_t getPrimitiveCount() const { return targets_.size(); }
  u32 getPrimitiveID(std::size_t i) const { return targets_[i].primitiveID; }
  // The i-th primitive's aggregate as the last write filled it.
  const nQVPAL100::tVector<u8>& getAggregate(std::size_t i) const { return targets_[i].aggregate; }

 private:
  struct tTarget {
    u32 primitiveID;
    nQVPAL100::tVector<u8> aggregate;
    // The output side of the supervisor last found for the primitive.
    nQVORB100::tCachedCast<nQVMSRL100::iOutputStreamPrimitiveSupervisor> output;
  };
  struct tPath {
    nQVMSEL200::iOutputExpression* head;
    std::size_t target;
  };
  tTask& task_;
  nQVPAL100::tVector<tTarget> targets_;
  nQVPAL100::tVector<tPath> paths_;
};
}  // namespace nQVMTSK100
