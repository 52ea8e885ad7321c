// The seeds of kernelFuzz and dmaFuzz, from the emulator's kernel companion: the answers it gives
// the timing controller and the FIFO tap for a few of its settings, and rings it formats and fills;
// and three rings a companion must not be trusted with (a header that grows while the tap registers
// its event, a slot area whose size wraps, a ring at an odd address).
#include "emulator/tAIFrontEnd.h"
#include "emulator/tDMARing.h"
#include "emulator/tKernelCompanion.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "tests/fuzz/dmaFuzz.h"
#include "tests/fuzz/fuzzSeeds.h"
#include "tests/fuzz/kernelFuzz.h"

namespace {
struct tKernelCase {
  const char* name;
  nTarnEmu::tTimingReply timing;
  nTarnEmu::tTapSettings tap;
  u8 reads, scans;
};

nTarnEmu::tTapSettings tapSettings(u32 waiter, std::vector<u32> counts, u32 keepUp = 0, u32 drain = 0) {
  nTarnEmu::tTapSettings s;
  s.convertBeforeRead = 0;
  s.waiterKind = waiter;
  s.counts = std::move(counts);
  s.keepUpCheck = keepUp;
  s.drainToNewest = drain;
  s.timeout = 10;
  return s;
}
}  // namespace

void nFuzz::writeKernelSeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "kernelFuzz");
  const tKernelCase cases[] = {
      {"polled", {}, tapSettings(1, {2}), 2, 1},
      {"blocking-counts", {}, tapSettings(2, {1, 3}), 2, 2},
      {"none-waiter", {}, tapSettings(0, {2}), 1, 1},
      {"yield-keepup-drain", {2, 1, 0}, tapSettings(3, {2, 2}, 1, 1), 3, 1},
      {"finite", {3, 1, 2}, tapSettings(1, {1}), 3, 3},
  };
  tKernelBench bench;
  nTarnEmu::tKernelCompanion emulated;
  // Its calls come through the recorder below, entered under the same address.
  nQVPAL100::kernelWithdrawService(nTarnEmu::tKernelCompanion::address());
  nTarnEmu::tCompanionDevice& device = emulated.addBoard(bench.board());
  const tBytes samples = {0x00, 0x40, 0x00, 0xF0, 0x34, 0x12, 0x00, 0x80, 0x01, 0x00, 0xFF, 0x7F};
  for (const tKernelCase& c : cases) {
    device.setTimingReply(c.timing);
    device.setTapSettings(c.tap);
    tBytes input;
    putU8(input, c.reads);
    putU8(input, static_cast<u8>(c.scans - 1));
    putChunk(input, samples);
    {
      tFuzzCompanion recorder([&](const tKernelCall& call) {
        nQVPAL100::iKernelListener* listener = emulated.findListener(call.listener);
        check(listener != nullptr, "a listener the emulator does not have");
        const i32 code = listener->onCall(call.op, call.request, call.requestSize, call.reply, call.replySize,
                                          call.returned);
        putAnswer(input, code, call.reply, *call.returned);
        return code;
      });
      bench.run(samples, c.reads, c.scans);
    }
    seeds.write(c.name, input);
  }
  emulated.removeBoard(bench.board());
}

void nFuzz::writeDMASeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "dmaFuzz");
  struct tRingCase {
    const char* name;
    u32 readMode, keepUp, filled;
  };
  const tRingCase cases[] = {{"in-order", 0, 0, 3}, {"newest-keepup", 1, 1, 2}, {"full", 0, 0, 4}};
  tKernelBench bench;
  bench.board().aiFrontEnd().setScanList({{0, 10.0}, {1, 10.0}});
  for (const tRingCase& c : cases) {
    nTarnEmu::tRingSettings settings;
    settings.readMode = c.readMode;
    settings.keepUpCheck = c.keepUp;
    settings.keepUpReportKind = 1;
    i32 code = 0;
    const auto ring = nTarnEmu::tDMARing::open(bench.board().aiFrontEnd(), settings, 0x5100, &code);
    check(ring != nullptr, "no ring");
    ring->step(c.filled);
    const u8* base = reinterpret_cast<const u8*>(ring->address());
    const tBytes bytes(base, base + ring->size());
    tBytes input;
    putRingOpen(input, kRingInside, static_cast<u16>(ring->size()), 0, bytes);
    putRead(input, 2, 64);
    putWriteSample(input, nTarnEmu::tDMARing::kHeaderBytes, 0x1234);
    putRead(input, 1, 64);
    input.push_back(kStepReopen);
    putRead(input, 4, 2);
    seeds.write(c.name, input);
  }
  tBytes grown;  // the header grows while the tap registers its event
  tBytes header(0x2C + 8, 0);
  header[0x0C] = 1;
  header[0x24] = 2;
  header[0x28] = 2;
  putRingOpen(grown, kRingInside, 0x2C + 8, 0, header, 9, 0x1000);
  putRead(grown, 1, 16);
  seeds.write("grown", grown);
  tBytes wrapped;  // 2 x S x P is 4 modulo 2^64
  tBytes huge(0x30, 0);
  nQVTNP100::putU32(huge.data() + 0x24, 0xFFFE0002);
  nQVTNP100::putU32(huge.data() + 0x28, 0x80010001);
  putRingOpen(wrapped, kRingInside, 0x30, 0, huge);
  putRead(wrapped, 1, 64);
  seeds.write("wrapped", wrapped);
  tBytes odd;
  putRingOpen(odd, kRingInside, 0x100, 1, tBytes(0x2C, 0));
  putWriteWord(odd, 9, 2);
  putRead(odd, 1, 16);
  seeds.write("misplaced", odd);
}
