/*
 * Checks a resistance channel's configuration against the values that the board lists for the
 * channel's measurement type. initialize stores the board and registers the attribute; verify then
 * looks up the list and either hands back the value or raises an error.
 */
#include "qvtnru/ai/tAIResistanceSubExpert.h"

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ai/tAIResistanceSubExpert";
constexpr i32 kLineNoList = 81;
constexpr i32 kLineNotAllowed = 104;
constexpr u32 kConfigurationID = 6273;
constexpr u32 kTwoWireMeasurement = 10278;
constexpr u32 kFourWireMeasurement = 10301;
}  // namespace

tAIResistanceSubExpert::tAIResistanceSubExpert() : configuration_(kConfigurationID) {}

void tAIResistanceSubExpert::initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board,
                                        nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  board_ = board;
  map.addAttribute(configuration_, status);
}

void tAIResistanceSubExpert::verify(u32* configuration, u32 measurementType, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  const nQVTNR100::tAIClass0Limits* limits = frontEnd ? frontEnd->class0Limits : nullptr;
  const u32* list = nullptr;
  if (limits && measurementType == kTwoWireMeasurement) list = limits->resistanceConfigurations10278;
  if (limits && measurementType == kFourWireMeasurement) list = limits->resistanceConfigurations10301;
  // Reached for any other measurement type, and when the board has no front end, no limit record
  // or no list for this type.
  if (!list) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNoList);
    return;
  }
  const i32 value = configuration_.getUserDesiredValue();
  // A zero entry ends the list, so a value of 0 can never match, and an empty list leads to the
  // range error below.
  for (const u32* entry = list; *entry; ++entry)
    if (static_cast<i32>(*entry) == value) {
      *configuration = static_cast<u32>(value);
      return;
    }
  // The list is gathered only on failure, to be shown in the error. With entries 2, 3, 0 and a
  // value of 4, the report offers 2 and 3, and *configuration stays untouched.
  nQVPAL100::tVector<i32> allowed;
  for (const u32* entry = list; *entry; ++entry)
    if (!allowed.push_back(static_cast<i32>(*entry))) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
  const nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription<i32> description(value, kConfigurationID, allowed,
                                                                                 status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineNotAllowed, &description);
}
}  // namespace nQVTNX100
