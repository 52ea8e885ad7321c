#pragma once
// Supervisors that record what the runtime asks of them, registered with the broker under the
// class names a runtime manager names (a registration hides the framework's own supervisor of that
// name while it lives). Every control lands in one log as "class:code"; a control can be made to
// fail; the stand-in of a buffer input stream delivers a scripted read.
#include <memory>
#include <string>
#include <vector>

#include "framework/orb/tClass.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"

namespace nTestSupport {
struct tRecording {
  std::vector<std::string> controls;  // "short name:code"
  std::string failOn;                 // "short name:code" answers `failCode`
  i32 failCode = -7;
  // The stream's read: scans delivered (-1: all asked for), the code it leaves, the byte it fills.
  i32 deliver = -1;
  i32 readCode = 0;
  u8 fill = 0;
};
tRecording& recording();

class tRecordingSupervisors {
 public:
  // Registers a recorder under each class name; `streamClass` (a user-mode stream's) gets one that
  // is a buffer input stream unless `streamIsStream` is false.
  explicit tRecordingSupervisors(const std::vector<std::string>& classNames, const std::string& streamClass = "",
                                 bool streamIsStream = true);
  ~tRecordingSupervisors();

 private:
  std::vector<std::unique_ptr<nQVORB100::tClassImplementation>> registrations_;
};

// The part of a class name after the last "::".
std::string shortName(const std::string& className);
}  // namespace nTestSupport
