/*
 * Lets calibrators run against in-memory AI, AO and caldac managers, with the test supplying the
 * analog behaviour. A test sets `circuit`, typically to a lambda that looks at the caldac or AO
 * codes, so a code written by a search changes the next reading and closes the loop. A caldac
 * write goes to the caldac selected last, and a reading uses the AI configuration set last, so the
 * order of calls matters as it does for the calibrator. The public vectors keep the calls in order
 * for the test to compare or clear between phases.
 */
#pragma once
// Recording stand-ins for the calibration runtime managers. Each does nothing under an error, as
// the real managers do, and records only what it did. The AI manager answers readings from a
// circuit function of the present configuration and caldac codes.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nCalibrationFakes {
using nQVMDBG100::tStatus2;
using nQVTNR100::tExactInterval;

// The catalogue's board of that model name, or null.
inline const nQVTNR100::tBoardDescriptor* boardNamed(const char* model) {
  // The match is exact and case-sensitive. The result points at the catalogue's own record, so the
  // caller neither frees nor changes it.
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
    if (std::strcmp(b->modelName, model) == 0) return b;
  return nullptr;
}

// The arguments of one AI configureChannel call. That method fills the struct by position, so the
// field order has to follow its assignment. `range` is a borrowed pointer, which tests compare by
// address.
struct tAIConfig {
  u32 first = 0;
  u32 second = 0;
  const tExactInterval* range = nullptr;
  u32 scanWord = 0;
  u32 divisor = 0;
  u32 samples = 0;
  u32 word7 = 0;
  u32 channel = 0;
  u32 word9 = 0;
};

class tFakeCaldacs : public nQVTNR100::iCaldacRuntimeManager {
 public:
  struct tSelection {
    i32 caldac;
    u32 word1;
    u32 word2;
  };
  struct tWrite {
    i32 caldac;
    u32 code;
    // Needed so that whole write logs can be compared with EXPECT_EQ on vectors.
    bool operator==(const tWrite& o) const { return caldac == o.caldac && code == o.code; }
  };
  void open(tStatus2& status) override { record(status, "open"); }
  void selectCaldac(i32 caldac, tStatus2& status, u32 word1, u32 word2) override {
    if (status.isFatal()) return;
    selected = caldac;
    selections.push_back({caldac, word1, word2});
  }
  void write(u32 value, tStatus2& status) override {
    if (status.isFatal()) return;
    // `codes` keeps the latest code of a caldac, which the circuit sees, while `writes` keeps the
    // full history that shows how the search went.
    codes[selected] = value;
    writes.push_back({selected, value});
  }
  void sendCode301ToAllBags(tStatus2& status) override { record(status, "301 all"); }
  void sendCode301ToAIBag(tStatus2& status) override { record(status, "301 AI"); }
  void sendCode301ToAOBags(tStatus2& status) override { record(status, "301 AO"); }
  void sendCode300ToAllBags(tStatus2& status) override { record(status, "300 all"); }
  void sendCode300ToAIBag(tStatus2& status) override { record(status, "300 AI"); }
  void sendCode300ToAOBags(tStatus2& status) override { record(status, "300 AO"); }
  void close(tStatus2& status) override { record(status, "close"); }

  // Codes of one caldac in write order.
  std::vector<u32> writesTo(i32 caldac) const {
    // Filters out other caldacs, so a search on 20 can be checked even when a sweep of 37 is
    // interleaved with it.
    std::vector<u32> out;
    for (const tWrite& w : writes)
      if (w.caldac == caldac) out.push_back(w.code);
    return out;
  }
  u32 code(i32 caldac) const {
    auto it = codes.find(caldac);
    // A caldac not yet written reads as 128, the middle of an 8-bit code, so a circuit can ask for
    // it before the first write.
    return it == codes.end() ? 128 : it->second;
  }

  // A write made before a selection would be logged under caldac 9.
  i32 selected = 9;
  std::map<i32, u32> codes;
  std::vector<tSelection> selections;
  std::vector<tWrite> writes;
  std::vector<std::string> bagCodes;
  // Runs parallel to `bagCodes`: entry i is the length of `writes` when bag code i was sent. A
  // value of 2 means two caldac writes came before it, which lets a test check their order.
  std::vector<size_t> bagCodeWrites;  // writes made before each bag code

 private:
  void record(tStatus2& status, const char* what) {
    if (status.isFatal()) return;
    bagCodes.push_back(what);
    bagCodeWrites.push_back(writes.size());
  }
};

class tFakeAO : public nQVTNR100::iAORuntimeManager {
 public:
  struct tConfig {
    u32 channel, word2, word3, word4, word5, groundReference;
  };
  struct tWrite {
    u32 channel;
    u16 code;
    bool operator==(const tWrite& o) const { return channel == o.channel && code == o.code; }
  };
  void configureChannel(u32 channel, u32 w2, u32 w3, u32 w4, u32 w5, u32 ground, tStatus2& status) override {
    if (status.isFatal()) return;
    // Stored by position, so the sixth argument `ground` lands in `groundReference`.
    configs.push_back({channel, w2, w3, w4, w5, ground});
  }
  void writeCode(u32 channel, u16 code, tStatus2& status) override {
    if (status.isFatal()) return;
    codes[channel] = code;
    writes.push_back({channel, code});
  }
  void stopAll(tStatus2& status) override {
    if (!status.isFatal()) ++stops;
  }

  std::vector<tConfig> configs;
  std::vector<tWrite> writes;
  // Reading a channel with [] before a write to it inserts and returns 0, so circuits see code 0
  // until the calibrator drives the output.
  std::map<u32, u16> codes;
  u32 stops = 0;
};

// Readings come from `circuit` (the present configuration); a read fails with `failCode` once
// `failAfterReads` readings have succeeded.
class tFakeAI : public nQVTNR100::iAIRuntimeManager {
 public:
  using tCircuit = std::function<f64(const tAIConfig&)>;

  void open(tStatus2&) override {}
  void configureScan(u32, u32, const tExactInterval*, u32, u32, u32, const nQVPAL100::tVector<u32>&, tStatus2& status,
                     u32, u32) override {
    // Scans are just counted; `config` stays as the last configureChannel left it.
    if (!status.isFatal()) ++scans;
  }
  void configureChannel(u32 first, u32 second, const tExactInterval* range, u32 scanWord, u32 divisor, u32 samples,
                        tStatus2& status, u32 word7, u32 channel, u32 word9) override {
    if (status.isFatal()) return;
    config = {first, second, range, scanWord, divisor, samples, word7, channel, word9};
    configs.push_back(config);
  }
  u32 readRaw(u8*, tStatus2&) override { return 0; }
  void readAverages(f64* out, tStatus2& status) override {
    if (status.isFatal()) return;
    // A failure does not advance `reads`, so the condition stays true and later readings on a
    // fresh status fail too. With failAfterReads = 3, readings one to three succeed and the fourth
    // reports `failCode`.
    if (reads == failAfterReads) {
      status._allocateImplementationObject(failCode, "fake", "fakeAI", 1);
      *out = 0.0;
      return;
    }
    ++reads;
    // One entry per successful reading, against one per configuration in `configs`. Configuring
    // once and reading ten times gives sizes 10 and 1.
    readConfigs.push_back(config);
    *out = circuit ? circuit(config) : 0.0;
  }
  void close(tStatus2&) override {}
  void setSampleSize(u32, tStatus2&) override {}
  u32 getSampleSize(tStatus2&) override { return 2; }
  void getBuffer(u8**, tStatus2&) override {}
  void sendADCControl(tStatus2& status) override {
    if (!status.isFatal()) ++adcControls;
  }

  tCircuit circuit;
  tAIConfig config;
  std::vector<tAIConfig> configs;
  std::vector<tAIConfig> readConfigs;
  u32 reads = 0;
  u32 failAfterReads = 0xFFFFFFFF;
  i32 failCode = -50000;
  u32 scans = 0;
  u32 adcControls = 0;
};
}  // namespace nCalibrationFakes
