/*
 * Registers one channel's coupling attribute and later translates its current value into the flag
 * for the scan entry.
 */
#include "qvtnru/ai/tAICouplingSubExpert.h"

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ai/tAICouplingSubExpert";
constexpr i32 kLineUnsupportedCoupling = 87;
constexpr u32 kCouplingID = 100;
constexpr i32 kCouplingAC = 10045;
constexpr i32 kCouplingDC = 10050;
}  // namespace

tAICouplingSubExpert::tAICouplingSubExpert() : coupling_(kCouplingID) {}

void tAICouplingSubExpert::initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board,
                                      nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  board_ = board;
  map.addAttribute(coupling_, status);
}

u32 tAICouplingSubExpert::getCouplingFlag(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  switch (coupling_.get(status)) {
    case kCouplingAC: return 1;
    case kCouplingDC: return 0;
    default:
      // Raised only if the read itself succeeded, so an error from `get` is not replaced by the
      // unsupported-case code.
      if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineUnsupportedCoupling);
      // This 0 equals the answer for 10050, so callers must check the status before using the
      // flag.
      return 0;
  }
}
}  // namespace nQVTNX100
