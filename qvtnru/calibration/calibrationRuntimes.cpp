/*
 * Hands out the runtime managers that calibration works with, from the library's own source unless
 * another has been installed. Each factory method goes through build, which creates the manager
 * and lets its constructor report into the caller's status. When the manager headers are absent at
 * compile time, the same methods compile to a refusal, so callers need no conditional code of
 * their own.
 */
#include "qvtnru/calibration/calibrationRuntimes.h"

#include "qvtnru/support/raise.h"

#if __has_include("qvtnru/calibration/tAIRuntimeManager.h")
#define QVTNR_HAVE_CALIBRATION_RUNTIMES 1
#include "qvtnru/calibration/tAIRuntimeManager.h"
#include "qvtnru/calibration/tAORuntimeManager.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"
#endif

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr i32 kStatusOperationNotOffered = -50256;

template <class T, class... A>
T* build(tStatus2& status, A&&... args) {
  if (status.isFatal()) return nullptr;
  // The status goes last, so a manager built here must take it as its final constructor parameter.
  T* object = new T(args..., status);
  if (!object) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // Returned even when the constructor left an error in the status, so the caller still has an
  // object to delete.
  return object;
}

class tLibraryRuntimes final : public iCalibrationRuntimes {
 public:
  iAIRuntimeManager* newAIManager(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                                  tStatus2& status) override {
#ifdef QVTNR_HAVE_CALIBRATION_RUNTIMES
    return build<tAIRuntimeManager>(status, proxy, board);
#else
    (void)proxy, (void)board;
    return missing(status);
#endif
  }
  iCaldacRuntimeManager* newCaldacManager(const char* host, const nQVORB100::tGUID& device,
                                          tStatus2& status) override {
#ifdef QVTNR_HAVE_CALIBRATION_RUNTIMES
    return build<tSerialDACRuntimeManager>(status, host, device);
#else
    (void)host, (void)device;
    return missing(status);
#endif
  }
  iAORuntimeManager* newAOManager(const char* host, const nQVORB100::tGUID& device, const tBoardDescriptor* board,
                                  tStatus2& status) override {
#ifdef QVTNR_HAVE_CALIBRATION_RUNTIMES
    return build<tAORuntimeManager>(status, host, device, board);
#else
    (void)host, (void)device, (void)board;
    return missing(status);
#endif
  }

 private:
  // The nullptr_t result converts to each of the three interface pointers, so one refusal serves
  // all the factory methods.
  [[maybe_unused]] static std::nullptr_t missing(tStatus2& status) {
    if (status.isNotFatal()) QVTNR_RAISE(status, kStatusOperationNotOffered);
    return nullptr;
  }
};

tLibraryRuntimes gLibraryRuntimes;
// Borrowed: replacing it deletes nothing, so an installed source must outlive its use.
iCalibrationRuntimes* gRuntimes = nullptr;
}  // namespace

iCalibrationRuntimes& calibrationRuntimes() { return gRuntimes ? *gRuntimes : gLibraryRuntimes; }
void setCalibrationRuntimes(iCalibrationRuntimes* runtimes) { gRuntimes = runtimes; }
}  // namespace nQVTNR100
