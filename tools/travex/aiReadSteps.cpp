// travex demo, steps ai-read and ai-read-dma: scans of an emulated board's channels read on demand
// through the library's tap supervisors, created by the names the board's catalogue record gives
// them: from the board's FIFO (with a convert before each read), and from the kernel companion's
// DMA ring while the companion acquires on a thread of its own. Every scan must come, and each
// entry's volts must match what its channel presents within the board's resolution.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIReadRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/pal/tSSTimeAbsolute.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr u32 kScans = 3;
constexpr u32 kReadTimeout = 1000;  // milliseconds
constexpr f64 kRingScanRate = 1000.0;
constexpr u64 kMillisecond = 0x4189374BC6A7F0ull;  // 0.001 s in 64.64

// What the demo measures: three user channels and two internal ones.
const std::vector<nTarnEmu::tScanEntry> kScanList = {
    {0, 10.0}, {1, 10.0}, {2, 10.0}, {nTarnEmu::kChannelGround, 10.0}, {nTarnEmu::kChannelReference, 10.0}};
constexpr f64 kVolts[] = {1.0, -2.5, 4.0};

std::string channelName(u32 channel) {
  switch (channel) {
    case nTarnEmu::kChannelGround:
      return "ground";
    case nTarnEmu::kChannelReference:
      return "reference";
    default:
      return "ai" + std::to_string(channel);
  }
}

struct tAIDemo {
  tLibrary library;
  std::unique_ptr<nTarnEmu::tBoard> board;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;
  nTarnEmu::tCompanionDevice* device = nullptr;
  std::string model;
  const char* supervisorClass = "";

  // Loads the library and brings up the board with its companion; false with the reason in text.
  bool bringUp(tDemoContext& ctx, nQVTNR100::eAIClassName which, std::string& text) {
    model = ctx.model();
    tDemoBoard found;
    if (!findDemoBoard(model, found, text)) return false;
    supervisorClass = found.record && found.record->ai ? found.record->ai->supervisorClasses[which] : "";
    if (!library.load()) {
      text = library.failure();
      return false;
    }
    board = newDemoBoard(found, model, text);
    if (!board) return false;
    board->aiFrontEnd().setScanList(kScanList);
    for (u32 i = 0; i < sizeof kVolts / sizeof kVolts[0]; ++i) board->setInputVoltage(i, kVolts[i]);
    companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    device = &companion->addBoard(*board);
    return true;
  }
  ~tAIDemo() {
    if (companion) companion->removeBoard(*board);
    companion.reset();
    board.reset();
  }

  // Reads kScans scans one read at a time and describes them. Each read is stamped with the
  // interval asked for and a start no earlier than the read before.
  bool readScans(const tAIImmediateTapFields& fields, std::string& text) {
    nQVMDBG100::tStatus2 status;
    tAIReadRoad road(supervisorClass, fields, status);
    road.bringUp(status);
    const u32 perScan = static_cast<u32>(kScanList.size());
    std::string scans, wrong;
    u32 read = 0;
    f64 lastStart = 0.0;
    for (u32 scan = 0; scan < kScans && status.isNotFatal(); ++scan) {
      if (road.read(1, kReadTimeout, status) != 1) break;
      ++read;
      scans += "; scan " + std::to_string(scan + 1) + ":";
      for (u32 i = 0; i < perScan; ++i) {
        const u16 code = road.samples()[i];
        const f64 volts = board->aiFrontEnd().voltsOfCode(code, kScanList[i]);
        const std::string name = channelName(kScanList[i].channel);
        char item[96];
        std::snprintf(item, sizeof item, " %s 0x%04X (%.4f V)", name.c_str(), code, volts);
        scans += item;
        voltsMatch("scan " + std::to_string(scan + 1) + " " + name, volts,
                   board->aiFrontEnd().channelVolts(kScanList[i].channel),
                   aiTolerance(board->model(), kScanList[i].rangeVolts), wrong);
      }
      const f64 t0 = nQVPAL100::toSeconds(road.timestamps()->getStartTime());
      const f64 dt = nQVPAL100::toSeconds(road.timestamps()->getSampleInterval());
      char stamp[96];
      std::snprintf(stamp, sizeof stamp, ", t0 %.6f s dt %.6f s", t0, dt);
      scans += stamp;
      if (wrong.empty() && (dt != nQVPAL100::toSeconds(fields.sampleInterval) || t0 < lastStart))
        wrong = "scan " + std::to_string(scan + 1) + " is stamped" + stamp + " (dt asked " +
                std::to_string(nQVPAL100::toSeconds(fields.sampleInterval)) + " s, the scan before at t0 " +
                std::to_string(lastStart) + " s)";
      lastStart = t0;
    }
    nQVMDBG100::tStatus2 down;
    road.takeDown(down);
    status.merge(down);
    if (status.isFatal()) {
      text = statusText(status);
      return false;
    }
    if (read != kScans) {
      text = model + ": " + std::to_string(read) + " scans read of " + std::to_string(kScans);
      return false;
    }
    text = model + scans + "; through " + supervisorClass + " created by name";
    if (!wrong.empty()) text = model + ": " + wrong;
    return wrong.empty();
  }
};
}  // namespace

bool stepAIRead(tDemoContext& ctx, std::string& text) {
  tAIDemo demo;
  if (!demo.bringUp(ctx, nQVTNR100::kAIImmediateTapSupervisor, text)) return false;
  nTarnEmu::tTapSettings tap;
  tap.counts = {static_cast<u32>(kScanList.size())};
  demo.device->setTapSettings(tap);
  tAIImmediateTapFields fields;
  nQVMDBG100::tStatus2 status;
  fields.identifier = nQVMRL100::tGeneralIdentifier(demo.board->deviceGUID(), "AIImmediateTap", 0, status);
  return demo.readScans(fields, text);
}

bool stepAIReadDMA(tDemoContext& ctx, std::string& text) {
  tAIDemo demo;
  if (!demo.bringUp(ctx, nQVTNR100::kAIImmediateDMATapSupervisor, text)) return false;
  nTarnEmu::tRingSettings ring;
  ring.readMode = 1;  // the newest scan
  ring.waitByEvent = 1;
  ring.slots = 256;
  demo.device->setRingSettings(ring);
  tAIImmediateTapFields fields;
  fields.convertBeforeRead = 0;
  fields.sampleInterval = {kMillisecond, 0};
  nQVMDBG100::tStatus2 status;
  fields.identifier = nQVMRL100::tGeneralIdentifier(demo.board->deviceGUID(), "AIImmediateDMATap", 0, status);
  // The companion acquires from the moment the ring is open until it is closed again.
  demo.device->setRingOpenedHook([](nTarnEmu::tDMARing& r) { r.run(kRingScanRate); });
  return demo.readScans(fields, text);
}
}  // namespace nTravex
