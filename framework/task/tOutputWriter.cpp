/*
 * Writes one value per channel of a task to its output primitives. The constructor resolves each
 * channel, in task order, to the head of its scaling chain and to the aggregate buffer of its
 * primitive, which channels of the same primitive share. write() then runs every value through its
 * chain into the aggregates, and only afterwards hands each aggregate to its primitive, through
 * the remote runtime or the local supervisor's stream.
 */
#include "framework/task/tOutputWriter.h"

#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/mrl/tRemoteRuntime.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tOutputScaleExpressions.h"

namespace nQVMTSK100 {
namespace {
using nQVMDBG100::tStatus2;
// Bounds the walk along a chain, so one that loops back on itself still ends. A data specification
// beyond the sixteenth expression is not found.
constexpr u32 kLongestChain = 16;

// The stage after `e`, or null at the end of the chain.
nQVMSEL200::iOutputExpression* nextStage(nQVMSEL200::iOutputExpression* e) {
  if (auto* limits = nQVORB100::castTo<nQVMSEL200::tOutputLimitVerifyingExpression>(e)) return limits->getOutput();
  if (auto* linear = nQVORB100::castTo<nQVMSEL200::tOutputLinearScaleExpression>(e)) return linear->getOutput();
  if (auto* polynomial = nQVORB100::castTo<nQVMSEL200::tOutputPolynomialScaleExpression>(e))
    return polynomial->getOutput();
  return nullptr;
}

const nQVMSEL200::tOutputDataSpecification* dataSpecificationOf(nQVMSEL200::iOutputExpression* e) {
  for (u32 i = 0; e && i < kLongestChain; ++i, e = nextStage(e))
    if (auto* spec = nQVORB100::castTo<nQVMSEL200::tOutputDataSpecification>(e)) return spec;
  return nullptr;
}
}  // namespace

tOutputWriter::tOutputWriter(tTask& task, tStatus2& status) : task_(task) {
  if (status.isFatal()) return;
  for (std::size_t k = 0; k < task.getChannelCount(); ++k) {
    nQVMEL200::iChannelExpert* expert = task.getChannelExpert(k);
    // A missing expert or one without the interface ends as a null specification, reported below
    // as no output path.
    auto* provider = nQVORB100::castTo<nQVMSEL200::iOutputProviderExpert>(
        expert ? expert->queryInterface(nQVMSEL200::iOutputProviderExpert::staticGetClass(), status) : nullptr);
    u32 stages = 0;
    nQVMSEL200::iOutputExpression* head = provider ? provider->getOutputExpression(stages) : nullptr;
    const nQVMSEL200::tOutputDataSpecification* spec = dataSpecificationOf(head);
    // Tested before the specification so that an error code from queryInterface is kept.
    if (status.isFatal()) return;
    if (!spec) {
      status.setCode(kStatusNoOutputPath);
      return;
    }
    // The primitive's aggregate, sized by its terminal.
    std::size_t target = 0;
    while (target < targets_.size() && targets_[target].primitiveID != spec->getPrimitiveID()) ++target;
    // The first channel of a primitive adds its target and later ones reuse it: channels on
    // primitives 5, 5 and 9 get targets 0, 0 and 1.
    if (target == targets_.size()) {
      const nQVMSEL200::tTerminal* terminal = nullptr;
      for (const nQVMSEL200::tTerminal* t : task.getTerminals())
        if (t && t->getPrimitiveID() == spec->getPrimitiveID()) terminal = t;
      if (!terminal) {
        status.setCode(kStatusNoOutputPath);
        return;
      }
      tTarget added{spec->getPrimitiveID(), {}, {}};
      if (!added.aggregate.resize(terminal->getRawDataWidth(), 0) || !targets_.push_back(std::move(added))) {
        status.setCode(nQVPAL100::kStatusMemoryFull);
        return;
      }
    }
    // The target is kept as an index because targets_ may move its elements as it grows.
    if (!paths_.push_back(tPath{head, target})) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
}

void tOutputWriter::write(const f64* values, std::size_t count, tStatus2& status) {
  if (status.isFatal()) return;
  // Null values are accepted only with a count of 0, which in turn needs a writer without
  // channels.
  if (count != paths_.size() || (count && !values)) {
    status.setCode(kStatusCannotWrite);
    return;
  }
  // Every code first: a refused value reaches no primitive. Each write fills every channel's
  // place, so what a refused write left in the aggregates is overwritten by the next.
  for (std::size_t k = 0; k < count && status.isNotFatal(); ++k) {
    nQVPAL100::tVector<u8>& aggregate = targets_[paths_[k].target].aggregate;
    paths_[k].head->write(values[k], aggregate.data(), static_cast<u32>(aggregate.size()), status);
  }
  if (status.isFatal()) return;
  auto* remote = nQVORB100::castTo<nQVMRL110::tRemoteRuntime>(&task_.getRuntime());
  for (tTarget& target : targets_) {
    // Each code takes two bytes, so an aggregate of 8 bytes carries 4 codes.
    const u32 codes = static_cast<u32>(target.aggregate.size() / 2);
    // The primitives of a task on another host's runtime are written there.
    if (remote) {
      remote->writeStream(target.primitiveID, codes, codes, target.aggregate.data(),
                          static_cast<u32>(target.aggregate.size()), status);
      // A failure ends the loop, but the primitives earlier in the list have already received
      // their codes.
      if (status.isFatal()) return;
      continue;
    }
    nQVMRL100::iPrimitiveSupervisor* supervisor = task_.getRuntime().getPrimitiveSupervisor(target.primitiveID, status);
    // The supervisor is looked up on every write, while the target keeps the cast of the last one
    // found.
    nQVMSRL100::iOutputStreamPrimitiveSupervisor* output = target.output.of(supervisor);
    nQVMSRL100::iOutputStream* stream = output ? output->getStream(status) : nullptr;
    // An error from the lookup or from getStream keeps its own code; a null stream without one is
    // reported as no output path.
    if (status.isFatal()) return;
    if (!stream) {
      status.setCode(kStatusNoOutputPath);
      return;
    }
    stream->write(codes, codes, target.aggregate.data(), nullptr, status);
    if (status.isFatal()) return;
  }
}
}  // namespace nQVMTSK100
