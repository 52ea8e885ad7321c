/*
 * Answers two lookups from constant tables: a module's description by its type ID, and the usage
 * types by channel kind. The kind stored in a module's channel is the key to the second lookup.
 * Both results point into static data, so a caller may keep them and frees nothing.
 */
#include "emulator/kcmModuleTypes.h"

namespace nTarnEmu {
namespace {
using K = tKCMChannelKind;
// Fills the second place of a one-channel module. Its kind is a mere filler, so channelCount, not
// the kind, tells whether a second channel exists.
constexpr tKCMModuleChannel kNone{u"", K::kAnalogInput};
// The two inputs of a module whose inputs share one gain.
struct tInputs {
  tKCMModuleChannel first, second;
};
constexpr tInputs inputs(f64 gain) { return {{u"ai0", K::kAnalogInput, gain}, {u"ai1", K::kAnalogInput, gain}}; }
constexpr tInputs kAI41 = inputs(0.2);    // +-42 V in, +-8.4 V out
// The gain times the input limit gives the voltage on the board's side: 0.5 x 20 V is 10 V here,
// and 200 x 50 mV is 10 V for kAI47.
constexpr tInputs kAI42 = inputs(0.5);    // +-20 V
constexpr tInputs kAI43 = inputs(1.0);    // +-10 V
constexpr tInputs kAI44 = inputs(2.0);    // +-5 V
constexpr tInputs kAI45 = inputs(10.0);   // +-1 V
constexpr tInputs kAI46 = inputs(100.0);  // +-100 mV
constexpr tInputs kAI47 = inputs(200.0);  // +-50 mV
constexpr tInputs kA50 = inputs(0.1);     // +-100 V
constexpr tInputs kStrain = inputs(100.0);
constexpr tInputs kRTD = inputs(25.0);
constexpr tInputs kCurrent = inputs(1.0);  // across its shunt
constexpr tInputs kLowPass = inputs(0.5);
constexpr tInputs kFrequency = inputs(0.1);
constexpr tInputs kIsolated = inputs(1.0);

// The entries are not sorted by type, and a type must appear once, since the lookup stops at its
// first match. An output's gain divides rather than multiplies: the CO60 turns 10 V into 10 / 500
// = 0.02 A.
constexpr tKCMModuleType kTypes[] = {
    // The thermocouple input amplified 100 times, the cold-junction thermistor passed as it is.
    {1202, "TC4X", 2, {{u"ai0", K::kAnalogInput, 100.0}, {u"cjtemp", K::kAnalogInput, 1.0}}},
    {1203, "TC4X", 2, {{u"ai0", K::kAnalogInput, 100.0}, {u"cjtemp", K::kAnalogInput, 1.0}}},
    {1213, "RTD41", 2, {kRTD.first, kRTD.second}},
    {1214, "SG41", 2, {kStrain.first, kStrain.second}},
    {1251, "SG42", 2, {kStrain.first, kStrain.second}},
    {1252, "SG43", 2, {kStrain.first, kStrain.second}},
    {1253, "SG44", 2, {kStrain.first, kStrain.second}},
    {28825, "SG64", 2, {kStrain.first, kStrain.second}},
    {1254, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {1258, "ACC41", 1, {{u"ai0", K::kAnalogInput, 2.0}, kNone}},
    {1242, "AI41", 2, {kAI41.first, kAI41.second}},
    {1243, "AI42", 2, {kAI42.first, kAI42.second}},
    {1244, "AI43", 2, {kAI43.first, kAI43.second}},
    {1245, "AI44", 2, {kAI44.first, kAI44.second}},
    {1246, "AI45", 2, {kAI45.first, kAI45.second}},
    {1247, "AI46", 2, {kAI46.first, kAI46.second}},
    {1248, "AI47", 2, {kAI47.first, kAI47.second}},
    {1249, "AI53", 2, {kAI43.first, kAI43.second}},
    {1250, "AI54", 2, {kAI44.first, kAI44.second}},
    {1196, "A50", 2, {kA50.first, kA50.second}},
    {1197, "CI60", 2, {kCurrent.first, kCurrent.second}},
    {1208, "LP4X", 2, {kLowPass.first, kLowPass.second}},
    {1209, "LP4X", 2, {kLowPass.first, kLowPass.second}},
    {1210, "LP4X", 2, {kLowPass.first, kLowPass.second}},
    {1212, "LP4X", 2, {kLowPass.first, kLowPass.second}},
    {1204, "FV41", 2, {kFrequency.first, kFrequency.second}},
    {1206, "digital input", 1, {{u"di0", K::kDigitalInput}, kNone}},
    {1207, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {1264, "digital output", 1, {{u"do0", K::kDigitalOutput}, kNone}},
    {kKCMModuleAIFT41, "AIFT41", 2, {kIsolated.first, kIsolated.second}},
    {1270, "AO50", 1, {{u"ao0", K::kAnalogOutput, 1.0}, kNone}},
    {1215, "CO60", 1, {{u"ao0", K::kCurrentOutput, 500.0}, kNone}},  // 20 mA at 10 V
    {29294, "counter", 1, {{u"ctr0", K::kCounter}, kNone}},
};

// A kind with a single usage type still gets an array, so that it converts to a span just as the
// eight counter types do.
constexpr u32 kAIUsages[] = {1000010322};
constexpr u32 kAOUsages[] = {1100010322};
constexpr u32 kCurrentOutputUsages[] = {1100010134};
constexpr u32 kDIUsages[] = {1200010420};
constexpr u32 kDOUsages[] = {1300010421};
constexpr u32 kCounterUsages[] = {1400010125, 1400010179, 1400010256, 1400010359,
                                  1400010289, 1500010119, 1500010268, 1500010269};
}  // namespace

const tKCMModuleType* findKCMModuleType(u32 type) {
  // The loop variable has to be a reference: the address returned is that of the table's entry,
  // which outlives the call, while a copy would be gone on return.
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
  // Reached only by a value outside the enumeration, which gets an empty span.
  return {};
}
}  // namespace nTarnEmu
