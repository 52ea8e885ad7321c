#include "emulator/kcmModuleTypes.h"

namespace nTarnEmu {
namespace {
using K = tKCMChannelKind;
constexpr tKCMModuleChannel kAI0{u"ai0", K::kAnalogInput};
constexpr tKCMModuleChannel kAI1{u"ai1", K::kAnalogInput};
constexpr tKCMModuleChannel kNone{u"", K::kAnalogInput};

constexpr tKCMModuleType kTypes[] = {
    {1202, "TC4X", 2, {kAI0, {u"cjtemp", K::kAnalogInput}}},
    {1203, "TC4X", 2, {kAI0, {u"cjtemp", K::kAnalogInput}}},
    {1213, "RTD41", 2, {kAI0, kAI1}},
    {1214, "SG41", 2, {kAI0, kAI1}},
    {1251, "SG42", 2, {kAI0, kAI1}},
    {1252, "SG43", 2, {kAI0, kAI1}},
    {1253, "SG44", 2, {kAI0, kAI1}},
    {28825, "SG64", 2, {kAI0, kAI1}},
    {1254, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {1258, "ACC41", 1, {kAI0, kNone}},
    {1242, "AI41", 2, {kAI0, kAI1}},
    {1243, "AI42", 2, {kAI0, kAI1}},
    {1244, "AI43", 2, {kAI0, kAI1}},
    {1245, "AI44", 2, {kAI0, kAI1}},
    {1246, "AI45", 2, {kAI0, kAI1}},
    {1247, "AI46", 2, {kAI0, kAI1}},
    {1248, "AI47", 2, {kAI0, kAI1}},
    {1249, "AI53", 2, {kAI0, kAI1}},
    {1250, "AI54", 2, {kAI0, kAI1}},
    {1196, "A50", 2, {kAI0, kAI1}},
    {1197, "CI60", 2, {kAI0, kAI1}},
    {1208, "LP4X", 2, {kAI0, kAI1}},
    {1209, "LP4X", 2, {kAI0, kAI1}},
    {1210, "LP4X", 2, {kAI0, kAI1}},
    {1212, "LP4X", 2, {kAI0, kAI1}},
    {1204, "FV41", 2, {kAI0, kAI1}},
    {1206, "digital input", 1, {{u"di0", K::kDigitalInput}, kNone}},
    {1207, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {1264, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {kKCMModuleAIFT41, "AIFT41", 2, {kAI0, kAI1}},
    {1270, "AO50", 1, {{u"ao0", K::kAnalogOutput}, kNone}},
    {1215, "CO60", 1, {{u"ao0", K::kCurrentOutput}, kNone}},
    {29294, "counter", 1, {{u"ctr0", K::kCounter}, kNone}},
};

constexpr u32 kAIUsages[] = {1000010322};
constexpr u32 kAOUsages[] = {1100010322};
constexpr u32 kCurrentOutputUsages[] = {1100010134};
constexpr u32 kDIUsages[] = {1200010420};
constexpr u32 kDOUsages[] = {1300010421};
constexpr u32 kCounterUsages[] = {1400010125, 1400010179, 1400010256, 1400010359,
                                  1400010289, 1500010119, 1500010268, 1500010269};
}  // namespace

const tKCMModuleType* findKCMModuleType(u32 type) {
  for (const tKCMModuleType& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}

std::span<const u32> kcmUsageTypes(tKCMChannelKind kind) {
  switch (kind) {
    case K::kAnalogInput: return kAIUsages;
    case K::kAnalogOutput: return kAOUsages;
    case K::kCurrentOutput: return kCurrentOutputUsages;
    case K::kDigitalInput: return kDIUsages;
    case K::kDigitalOutput: return kDOUsages;
    case K::kCounter: return kCounterUsages;
  }
  return {};
}
}  // namespace nTarnEmu
