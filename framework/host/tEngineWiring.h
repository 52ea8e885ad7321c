#pragma once
// The wiring of an emulated board's acquisition engine, read from the board's topography: the
// selectors that drive ai/SampleClockTimebase, ai/ConvertClockTimebase and ai/StartTrigger and every
// selector before them, each input named by what its terminal carries (a timebase, the analog
// comparison event, a PFI line, or another selector's output; every selector of the chains, the
// three at their heads too, in the upstream list). The selector bank's registers then
// decide at each arm what the engine runs on; this is only which input is wired to what.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/routing/tDeviceTopographies.h"

namespace nQVMHST100 {
struct tEngineLeaf {
  std::string_view name;
  u64 hertz;
};
// The timebases at the bottom of the chains: the master timebase and its fixed dividers.
inline constexpr std::array<tEngineLeaf, 4> kEngineTimebases{{{"20MHzTimebase", 20'000'000},
                                                             {"ZRK/IN_TIMEBASE_div_2", 10'000'000},
                                                             {"ZRK/IN_TIMEBASE_div_100", 200'000},
                                                             {"100kHzTimebase", 100'000}}};

class tEngineWiring {
 public:
  explicit tEngineWiring(const nQVMRU210::tTopographyInformation& t) : t_(t) {}

  nTarnEmu::tEngineRouting routing() {
    nTarnEmu::tEngineRouting r;
    r.sampleTimebase = head("ai/SampleClockTimebase");
    r.convertTimebase = head("ai/ConvertClockTimebase");
    r.startTrigger = head("ai/StartTrigger");
    r.upstream = std::move(upstream_);
    return r;
  }

 private:
  using tSource = nTarnEmu::tEngineSource;

  // The selector driving `terminal`; none where no selector does.
  std::optional<u32> driver(u32 terminal) const {
    const nQVMRU210::tEdgeList into = t_.edgesInto(terminal);
    if (into.count == 0) return std::nullopt;
    return into.first->selector;
  }
  std::optional<nTarnEmu::tEngineSelector> head(std::string_view name) {
    const u32 terminal = t_.findTerminal(name);
    const std::optional<u32> s = terminal ? driver(terminal) : std::nullopt;
    if (!s) return std::nullopt;
    for (const nTarnEmu::tEngineSelector& known : upstream_)
      if (known.selector == *s) return known;
    return selector(*s);
  }
  nTarnEmu::tEngineSelector selector(u32 index) {
    seen_.push_back(index);
    nTarnEmu::tEngineSelector s{index, {}};
    const nQVMRU210::tSelectorInput* in = t_.inputsOf(index);
    for (u32 k = 0; k < t_.selectors[index].inputCount; ++k) s.inputs.push_back(source(in[k].source));
    upstream_.push_back(s);
    return s;
  }
  // What a terminal carries; a selector's output follows that selector's inputs (each once).
  tSource source(u32 terminal) {
    const std::string_view name = t_.canonicalName(terminal);
    for (const tEngineLeaf& leaf : kEngineTimebases)
      if (name == leaf.name) return {tSource::tKind::kTimebase, leaf.hertz, 0};
    if (name == "AnalogComparisonEvent") return {tSource::tKind::kComparisonEvent, 0, 0};
    if (const std::optional<u32> line = pfiLine(name)) return {tSource::tKind::kPFI, 0, *line};
    const std::optional<u32> s = driver(terminal);
    if (!s) return {};
    bool known = false;
    for (u32 seen : seen_) known = known || seen == *s;
    if (!known) selector(*s);
    return {tSource::tKind::kSelector, 0, *s};
  }
  static std::optional<u32> pfiLine(std::string_view name) {
    if (name.size() < 4 || name.size() > 5 || name.substr(0, 3) != "PFI") return std::nullopt;
    u32 line = 0;
    for (char c : name.substr(3)) {
      if (c < '0' || c > '9') return std::nullopt;
      line = line * 10 + static_cast<u32>(c - '0');
    }
    return line;
  }

  const nQVMRU210::tTopographyInformation& t_;
  std::vector<u32> seen_;
  std::vector<nTarnEmu::tEngineSelector> upstream_;
};

// Installs the engine's wiring from the topography of `device` (in the hardware configuration with
// its registrar); the board keeps its unrouted engine where the device has no topography.
inline void installEngineRouting(nTarnEmu::tBoard& board, const nQVORB100::tGUID& device) {
  nQVMDBG100::tStatus2 status;
  nQVMRU220::tDeviceTopographies topographies;
  const nQVMRU210::tTopographyInformation* t = topographies.forDevice(device, status);
  if (t) board.setEngineRouting(tEngineWiring(*t).routing());
}
}  // namespace nQVMHST100
