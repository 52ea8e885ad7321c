// Fuzzes the control blocks of codes 502 to 513 as the remoting calibration manager's supervisor
// reads them on the device's host: a supervisor for an emulated board, committed with the manager
// class the input names, serves the input's controls (see remotingFuzz.h), then is taken down.
#include <memory>

#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSupervisor.h"
#include "tests/fuzz/fuzzPeer.h"
#include "tests/fuzz/remotingFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  using nQVMDBG100::tStatus2;
  static nFuzz::tRemoteBench* bench = new nFuzz::tRemoteBench;
  nFuzz::tInput in(data, size);
  tStatus2 status;
  nQVTNR100::tRemotingCalibrationManagerSettings settings;
  settings.productId = nFuzz::tRemoteBench::kProduct;
  settings.device = bench->device();
  settings.managerClass = nFuzz::kRemotingManagers[in.takeU8() % nFuzz::kRemotingManagerCount];
  settings.setRuntimePrimitiveID(1, status);

  auto supervisor = std::make_unique<nQVTNR100::tRemotingCalibrationManagerSupervisor>();
  supervisor->attach(&settings, nullptr, status);
  supervisor->reserve(status);
  supervisor->commit(status);
  while (!in.empty()) {
    const u32 code = nFuzz::kFirstFuzzedCode + (in.takeU8() & 0x0F);
    const u8 flags = in.takeU8();
    nFuzz::tBytes input = in.takeChunk();
    nFuzz::tBytes output(in.takeU16());
    nQVMRL100::tFixedSizeControlParameterBlock inputBlock(input.data(), static_cast<u32>(input.size()));
    nQVMRL100::tFixedSizeControlParameterBlock outputBlock(output.data(), static_cast<u32>(output.size()));
    tStatus2 control;
    supervisor->control(code, flags & nFuzz::kWithInput ? &inputBlock : nullptr,
                        flags & nFuzz::kWithOutput ? &outputBlock : nullptr, control);
  }
  tStatus2 down;
  supervisor->uncommit(down);
  supervisor->unreserve(down);
  supervisor.reset();
  bench->clearLogs();
  return 0;
}
