/*
 * Defines the three constant excitation records; compare their addresses, since a copy would not
 * be recognized by identity.
 */
#include "qvtnru/ai/tExcitationRecord.h"

namespace nQVTNX100 {
const tExcitationRecord kDefaultExcitationRecord = {kExcitationKindNoneChosen, {0, 0, 1}};
const tExcitationRecord kRequestedExcitationRecord = {kExcitationKindRequested, {0, 0, 1}};
const tExcitationRecord kNoExcitationRecord = {kExcitationKindNone, {0, 0, 1}};
}  // namespace nQVTNX100
