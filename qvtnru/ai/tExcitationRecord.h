#pragma once
// The excitation records the AI experts choose from: the board's own (in its excitation
// descriptor) and the three constant records below, each a single object that descriptors list
// and experts compare by identity.
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
using nQVTNR100::tExcitationRecord;

inline constexpr u32 kExcitationKindNoneChosen = 0;
inline constexpr u32 kExcitationKindBoardValue = 1;
inline constexpr u32 kExcitationKindRequested = 2;
inline constexpr u32 kExcitationKindNone = 3;

// {0, 0 V}: none chosen yet.
extern const tExcitationRecord kDefaultExcitationRecord;
// {2, 0 V}: excitation at the requested value (source 10167).
extern const tExcitationRecord kRequestedExcitationRecord;
// {3, 0 V}: no excitation.
extern const tExcitationRecord kNoExcitationRecord;
}  // namespace nQVTNX100
