/*
 * Stands in for a source of calibration data: attach records the board and a device flag, and
 * appendCoefficients returns the offset and gain already stored in the object.
 */
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ai/tDummyAICalibrationDataRetriever";
constexpr i32 kLineNoBoard = 41;
constexpr u32 kPropertyDeviceFlag = 0x58C00025;
}  // namespace

void tDummyAICalibrationDataRetriever::attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                                              const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status) {
  // Later calls skip this block and only read the flag again. After a call without a board, board_
  // is still null, so the next call can supply one.
  if (!board_) {
    board_ = board;
    if (!board) {
      if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNoBoard);
      return;
    }
  }
  deviceFlag_ = nQVTNR100::getDeviceU32Property(deviceStorage, kPropertyDeviceFlag, status) != 0 ? 1 : 0;
}

void tDummyAICalibrationDataRetriever::appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u64, u32,
                                                          nQVTVXS100::tCaseInsensitiveBasicString,
                                                          nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The short circuit skips the gain when the offset could not be appended.
  if (!coefficients.push_back(offset) || !coefficients.push_back(gain)) status.setCode(nQVPAL100::kStatusMemoryFull);
}
}  // namespace nQVTNX100
