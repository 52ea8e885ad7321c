// travex demo, step ao-write: codes written to each DAC of an emulated board through the library's
// memory-mapped AO supervisor, created by the name the board's catalogue record gives it; skipped
// on a board whose record names none.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tSoftwareActionStream.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
// The volts written to ao0 and ao1: the first two in one write, the last on its own.
constexpr u32 kCodesPerDAC = 3;
constexpr f64 kVolts[nTarnEmu::kMaxDACCount][kCodesPerDAC] = {{5.0, -2.5, 1.0}, {-5.0, 2.5, 0.0}};

// One DAC's supervisor from attach to finish; the codes written are in `codes`.
bool writeDAC(nTarnEmu::tBoard& board, const char* supervisorClass, u32 dac, std::vector<i16>& codes,
              std::string& failure) {
  for (f64 v : kVolts[dac]) codes.push_back(dacCodeFor(v, board.model()));
  nQVMDBG100::tStatus2 status;
  nQVMRL110::tSoftwareActionStream stream;
  runMemoryMappedDAC(
      board.deviceGUID(), supervisorClass, dac, stream,
      [&](nQVMSRL100::iOutputStream& out) {
        out.write(kCodesPerDAC - 1, 1, codes.data(), nullptr, status);
        out.write(1, 1, codes.data() + kCodesPerDAC - 1, nullptr, status);
      },
      status);
  if (status.isNotFatal() && stream.getIsDoneCount() != 1) failure = "ao" + std::to_string(dac) + ": no is-done event";
  if (status.isFatal()) failure = "ao" + std::to_string(dac) + ": " + statusText(status);
  return failure.empty();
}
}  // namespace

bool stepAOWrite(tDemoContext& ctx, std::string& text) {
  const std::string model = ctx.model();
  tDemoBoard found;
  if (!findDemoBoard(model, found, text)) return false;
  const nTarnEmu::tBoardModel* emulated = found.emulated;
  const nQVTNR100::tBoardDescriptor* record = found.record;
  const char* supervisorClass =
      record && record->ao ? record->ao->supervisorClasses[nQVTNR100::kAOMemoryMappedSupervisor] : "";
  if (!*supervisorClass) {
    ctx.skipped = model + " has no memory-mapped analog output";
    return true;
  }

  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  std::unique_ptr<nTarnEmu::tBoard> board = newDemoBoard(found, model, text);
  if (!board) return false;

  text = model;
  for (u32 dac = 0; dac < emulated->dacCount; ++dac) {
    board->clearDACLog();
    std::vector<i16> codes;
    std::string failure;
    if (!writeDAC(*board, supervisorClass, dac, codes, failure)) {
      text = failure;
      return false;
    }
    const std::vector<nTarnEmu::tDACWrite> received = board->dacLog();
    text += (dac ? "; ao" : " ao") + std::to_string(dac) + " received";
    std::string volts;
    for (u32 i = 0; i < received.size(); ++i) {
      char line[64];
      std::snprintf(line, sizeof(line), " 0x%04X", received[i].code);
      text += line;
      std::snprintf(line, sizeof(line), "%s%.4f V", i ? ", " : "",
                    nTarnEmu::dacVoltage(received[i].code, emulated->dacBits, emulated->dacCoding,
                                         emulated->aoFullScale, nTarnEmu::tConverterErrors{}));
      volts += line;
      if (received[i].dac != dac || received[i].code != static_cast<u16>(codes[i])) {
        text = "ao" + std::to_string(dac) + " received other codes than were written";
        return false;
      }
      // The code written is the one for the volts asked, to a DAC code.
      const f64 out = nTarnEmu::dacVoltage(received[i].code, emulated->dacBits, emulated->dacCoding,
                                           emulated->aoFullScale, nTarnEmu::tConverterErrors{});
      if (i < kCodesPerDAC && std::fabs(out - kVolts[dac][i]) > dacStep(*emulated)) {
        text = "ao" + std::to_string(dac) + " received" + line + " for " + std::to_string(kVolts[dac][i]) + " V";
        return false;
      }
    }
    if (received.size() != codes.size()) {
      text = "ao" + std::to_string(dac) + " received " + std::to_string(received.size()) + " of " +
             std::to_string(codes.size()) + " codes";
      return false;
    }
    text += " (" + volts + ")";
  }
  text += ", through " + std::string(supervisorClass) + " created by name";
  return true;
}
}  // namespace nTravex
