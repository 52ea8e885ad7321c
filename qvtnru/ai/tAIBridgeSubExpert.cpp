/*
 * Holds the bridge attributes of an AI channel and turns them into three scan entry fields. The
 * class-1 limit record kept by initialize decides whether bridge settings apply, so initialize has
 * to run before resolveBridgeInput. Resolving also reconciles coupling and input source, two
 * attributes that belong to the caller and may be rewritten here.
 */
#include "qvtnru/ai/tAIBridgeSubExpert.h"

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;

constexpr const char* kSource = "source/qvmfxx/ai/tAIBridgeSubExpert";
constexpr i32 kLineDCConflict = 114;
constexpr i32 kLineACConflict = 132;
constexpr i32 kLineUnsupportedCoupling = 148;

constexpr u32 kBridgeTypeID = 2434;
constexpr u32 kConfigurationID = 135;
constexpr u32 kBridgeValueID = 148;
constexpr u32 kShuntSelectID = 8661;
constexpr u32 kNominalResistanceID = 6124;

// The two couplings that resolveBridgeInput accepts, followed by the rows of kTerminalNameTexts it
// compares the input source with.
constexpr i32 kCouplingDC = 10050;
constexpr i32 kCouplingGround = 10066;
constexpr u32 kExternalChannelName = 31;
constexpr u32 kGroundPairName = 33;

bool userSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateUserSet; }
}  // namespace

u32 bridgeConfigurationIndexOf(i32 configuration) {
  switch (configuration) {
    case 10182: return 0;
    case 10187: return 1;
    case 10270: return 2;
    case 10228: return 3;
    default: return 4;
  }
}

tAIBridgeSubExpert::tAIBridgeSubExpert()
    : bridgeType_(kBridgeTypeID),
      configuration_(kConfigurationID),
      bridgeValue_(kBridgeValueID),
      shuntSelect_(kShuntSelectID),
      nominalResistance_(kNominalResistanceID) {}

void tAIBridgeSubExpert::initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board);
  // A null record is a valid outcome: the attributes are still registered, and resolveBridgeInput
  // then returns its fixed results.
  class1Limits_ = frontEnd ? frontEnd->class1Limits : nullptr;
  nQVMEL200::iAttribute* const attributes[] = {&bridgeType_, &configuration_, &bridgeValue_, &shuntSelect_,
                                               &nominalResistance_};
  for (nQVMEL200::iAttribute* a : attributes) map.addAttribute(*a, status);
}

void tAIBridgeSubExpert::resolveBridgeInput(u32* configurationIndex, u32* bridgeValue, u32* inputFlag,
                                            nQVMEL200::tAttribute<nQVTVXS100::tCaseInsensitiveBasicString>& inputSource,
                                            nQVMEL200::tAttribute<i32>& coupling, tStatus2& status) {
  if (status.isFatal()) return;
  if (!class1Limits_) {
    *configurationIndex = 4;
    *bridgeValue = 0;
    *inputFlag = 0;
    // Coupling and input source stay untouched on such a board.
    return;
  }
  *bridgeValue = bridgeValue_.get(status);
  *configurationIndex = status.isFatal() ? 4 : bridgeConfigurationIndexOf(configuration_.getUserDesiredValue());

  const bool dc = coupling.getUserDesiredValue() == kCouplingDC;
  // Past this check, dc being false can only mean 10066, which the two-way choices below rely on.
  if (!dc && coupling.getUserDesiredValue() != kCouplingGround) {
    nQVTNR100::raiseAtLine(status, kStatusIndexOutOfRange, kSource, kLineUnsupportedCoupling);
    return;
  }
  // DC contradicts a source measured against ground, AC one measured against the input.
  const char16_t* contradicting = kTerminalNameTexts[dc ? kGroundPairName : kExternalChannelName];
  const char16_t* following = kTerminalNameTexts[dc ? kExternalChannelName : kGroundPairName];
  // Only the one contradicting name counts. Any other source passes as agreement, even one that
  // matches neither name.
  if (!(inputSource.getUserDesiredValue() == contradicting)) {
    if (status.isNotFatal()) *inputFlag = dc ? 0 : 1;
    return;
  }
  if (userSet(coupling) && userSet(inputSource)) {
    nQVTNR100::raiseAtLine(status, kStatusBridgeInputConflict, kSource, dc ? kLineDCConflict : kLineACConflict);
    return;
  }
  // Only the source is user-set here, so the coupling gives way: 10050 becomes 10066 and the
  // reverse.
  if (userSet(inputSource)) {
    coupling.setValue(dc ? kCouplingGround : kCouplingDC, status);
    if (status.isNotFatal()) *inputFlag = 1;
    return;
  }
  // Reached when the user set the coupling alone or neither of the two; in both cases the source
  // follows the coupling.
  inputSource.setValue(nQVTVXS100::tCaseInsensitiveBasicString(following), status);
  if (status.isNotFatal()) *inputFlag = 0;
}
}  // namespace nQVTNX100
