// Every allocation of the sub-experts' work made to fail in turn: each failure is -50352 and
// leaves nothing behind (the sanitizer build checks the leaks).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/pal/memory.h"
#include "qvtnru/ai/tAIExcitationSubExpert.h"
#include "qvtnru/ai/tAIIntervalSubExpert.h"
#include "qvtnru/ai/tAIWiringSubExpert.h"
#include "qvtnru/runtime/boardTableLookups.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;

namespace {
const tCaseInsensitiveBasicString kChannelName(u"Dev1/SomeRatherLongChannelName");

// Runs `step` on a fresh `T` with the n-th allocation failing, for n = 1, 2, ... until it ends
// with `finalCode` as it does without failures; every run before must end with -50352. At least
// one allocation must have been made to fail.
template <class T>
void sweep(const std::function<void(T&, tStatus2&)>& step, i32 finalCode = 0) {
  for (u64 n = 1; n < 500; ++n) {
    auto fixture = std::make_unique<T>();
    tStatus2 status;
    nQVPAL100::memFailAfter(n);
    step(*fixture, status);
    nQVPAL100::memClearFault();
    if (status.getCode() == finalCode) {
      EXPECT_GT(n, 1u);
      return;
    }
    ASSERT_EQ(status.getCode(), -50352) << "allocation " << n;
  }
  ADD_FAILURE() << "never succeeded";
}

struct tTerminalRig {
  tTerminalRig() { configure(configuration, u"_aignd_vs_aignd", u"SomeRatherLongDeviceName"); }
  tChannel channel;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nQVTNX100::tAITerminalSubExpert terminal;
  nQVTNX100::tAIWiringSubExpert wiring;
};

struct tExcitationRig {
  tExcitationRig() : fixture("PCI-7566T") {
    offer = {nullptr, nullptr, records, nullptr};
    descriptor = {&offer, 0};
    fixture.frontEnd.excitation = &descriptor;
    tStatus2 status;
    excitation.initialize(channel.map, &fixture.board, status);
    setDefault(excitation.sourceAttribute(), 10200);
    setDefault(excitation.valueAttribute(), 12.0);
    setDefault(excitation.voltageOrCurrentAttribute(), 10322);
  }
  static inline const nQVTNX100::tExcitationRecord kValues[] = {{1, {2500, -3, 1}}, {1, {10, 0, 1}}};
  const nQVTNX100::tExcitationRecord* records[4] = {&kValues[0], &kValues[1], &nQVTNX100::kNoExcitationRecord, nullptr};
  tFixtureBoard fixture;
  nQVTNR100::tAIExcitationOffer offer{};
  nQVTNR100::tAIExcitationDescriptor descriptor{};
  tChannel channel;
  nQVTNX100::tAIExcitationSubExpert excitation;
};
}  // namespace

TEST(AISubExpertAllocationFailures, TerminalAndWiring) {
  sweep<tTerminalRig>([](tTerminalRig& r, tStatus2& status) {
    const u32 flag = 0;
    r.terminal.initialize(r.channel.map, &r.channel.owner, catalogueBoard("PCI-7566T"), r.configuration, nullptr,
                          &kChannelName, &flag, status);
    r.wiring.initialize(r.channel.map, &r.channel.owner, catalogueBoard("PCI-7566T"), status);
  });
}

TEST(AISubExpertAllocationFailures, IntervalSelection) {
  struct tRig {
    tChannel channel;
    nQVTNX100::tAIIntervalSubExpert interval;
  };
  sweep<tRig>([](tRig& r, tStatus2& status) {
    const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7432T");
    tStatus2 setUp;
    r.interval.initialize(&r.channel.map, &r.channel.owner, board, nullptr, &kChannelName, 0, setUp);
    nQVTNR100::f64kRange result, request{{0.0, 1}, {5.0, 1}}, limits{{-10.0, 1}, {10.0, 1}};
    const nQVTNR100::tExactInterval* selected = nullptr;
    r.interval.selectInterval(result, request, selected, limits, status);
  });
}

TEST(AISubExpertAllocationFailures, ExcitationReports) {
  // 12 V is above every offered value: the report lists them.
  sweep<tExcitationRig>(
      [](tExcitationRig& r, tStatus2& status) {
        tStatus2 lookup;
        const nQVTNR100::tChannelDescriptor* d =
            nQVTNRLP100::findPhysicalChannelDescriptor(*r.fixture.board.channels, u"ai3", lookup);
        u32 scale = 0;
        f64 request = 0.0, result = 0.0;
        r.excitation.verify(4, 8, *d, &scale, &request, &result, status);
      },
      -200077);
}
