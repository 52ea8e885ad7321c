// Fuzzes the DMA ring's header and slots as the immediate DMA tap reads them: the companion opens a
// ring of the input's bytes (see dmaFuzz.h), and between the tap's reads it writes the ring as the
// input says, header included, as a companion running beside the reader can. The tap is driven as
// its supervisor drives it.
#include <algorithm>
#include <cstring>

#include "framework/pal/kernelMemory.h"
#include "qvtnru/runtime/tAIImmediateDMATap.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "tests/fuzz/dmaFuzz.h"
#include "tests/fuzz/fuzzCompanion.h"

namespace {
using nQVMDBG100::tStatus2;
constexpr u32 kHeaderWords = 11;

// The companion's side: the mapping and what the ring's opening answers.
struct tRing {
  u8* base = nullptr;
  u32 mapped = 0;
  u32 offset = 0;
  u64 answered = 0;
  i32 code = 0;
  u32 registrationWord = nFuzz::kNoWord;  // written when the tap registers its event
  u32 registrationValue = 0;

  // Bytes from the ring's address on; nothing beyond the mapping.
  void write(u32 position, const void* value, u32 size) {
    if (base && size && offset + static_cast<u64>(position) + size <= mapped)
      std::memcpy(base + offset + position, value, size);
  }
  i32 answer(const nFuzz::tKernelCall& call) {
    if (call.op == 3 && registrationWord < kHeaderWords) write(4 * registrationWord, &registrationValue, 4);
    if (call.op != 1) return 0;
    if (call.replySize >= 12) {
      nQVTNP100::putU64(call.reply, answered);
      nQVTNP100::putU32(call.reply + 8, 0x5100);
    }
    return code;
  }
};

void openRing(nQVTNP100::tAIImmediateDMATap& tap) {
  tStatus2 status;
  tap.openRing(status);
  if (status.isNotFatal()) tap.resetCursors();
  if (status.isFatal() && tap.getRingAddress() != 0) {
    tStatus2 own;
    tap.closeRing(own);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  nFuzz::tInput in(data, size);
  tRing ring;
  ring.code = nFuzz::answerCode(in.takeU8());
  const u8 place = in.takeU8() % nFuzz::kRingPlaceCount;
  ring.mapped = in.takeU16();
  const u16 offset = in.takeU16();
  ring.offset = ring.mapped ? offset % ring.mapped : 0;
  const nFuzz::tBytes contents = in.takeChunk();
  ring.registrationWord = in.takeU8();
  ring.registrationValue = in.takeU32();
  i32 code = 0;
  ring.base = ring.mapped ? static_cast<u8*>(nQVPAL100::kernelMapMemory(ring.mapped, &code)) : nullptr;
  ring.write(0, contents.data(), static_cast<u32>(std::min<std::size_t>(contents.size(), ring.mapped - ring.offset)));
  if (place == nFuzz::kRingInside && ring.base) ring.answered = reinterpret_cast<u64>(ring.base) + ring.offset;
  if (place == nFuzz::kRingUnmapped) ring.answered = 0x1000;  // no mapping holds it

  nFuzz::tFuzzCompanion companion([&](const nFuzz::tKernelCall& call) { return ring.answer(call); });
  {
    nQVTNP100::tAIImmediateDMATap tap;
    tap.setDeviceGUID(nFuzz::kFuzzDevice);
    openRing(tap);
    while (!in.empty()) {
      switch (in.takeU8() % nFuzz::kRingStepCount) {
        case nFuzz::kStepRead: {
          const u32 scans = in.takeU8() % 8;
          nFuzz::tBytes buffer(in.takeU16());
          tStatus2 status;
          u32 bytes = 0;
          tap.readScans(buffer.empty() ? nullptr : buffer.data(), static_cast<u32>(buffer.size()), scans, status,
                        &bytes, 0);
          nFuzz::check(bytes <= buffer.size(), "a read beyond its buffer");
          break;
        }
        case nFuzz::kStepWriteSample: {
          const u32 position = in.takeU16();
          const u16 value = in.takeU16();
          ring.write(position, &value, sizeof value);
          break;
        }
        case nFuzz::kStepWriteWord: {
          const u32 word = in.takeU8() % kHeaderWords;
          const u32 value = in.takeU32();
          ring.write(4 * word, &value, sizeof value);
          break;
        }
        case nFuzz::kStepReopen: {
          tStatus2 own;
          tap.closeRing(own);
          openRing(tap);
          break;
        }
      }
    }
  }
  nQVPAL100::kernelUnmapMemory(ring.base);
  return 0;
}
