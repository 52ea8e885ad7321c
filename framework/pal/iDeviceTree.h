#pragma once
// The platform device tree: device nodes by device number (and by device GUID for the driver
// broker). Hardware providers enter their nodes at run time; the tree does not own them.
#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class tDeviceNode;

constexpr i32 kStatusDeviceNotFound = -50002;

class QV_FRAMEWORK_API iDeviceTree {
 public:
  // The process's device tree; null when the platform offers none (see deviceTreeSetAvailable).
  static iDeviceTree* getDeviceTree();
  // The tree itself, whatever getDeviceTree answers: for the providers that enter and withdraw nodes.
  static iDeviceTree& instance();

  // Node by device number; null and kStatusDeviceNotFound into status when there is none.
  virtual tDeviceNode* getDeviceNode(u32 deviceNumber, i32* status) = 0;
  // Node by device GUID; null when none.
  virtual tDeviceNode* findDeviceNode(const nQVORB100::tGUID& device) = 0;
  // The node of the lowest device number above `deviceNumber`; null when none.
  virtual tDeviceNode* nextDeviceNode(u32 deviceNumber) = 0;
  // Enters a node; -50003 when its device number or GUID is already taken.
  virtual void addDeviceNode(tDeviceNode& node, i32* status) = 0;
  virtual void removeDeviceNode(tDeviceNode& node) = 0;

 protected:
  virtual ~iDeviceTree() = default;
};

// Fault injection: with false, getDeviceTree answers null (nodes entered stay entered).
QV_FRAMEWORK_API void deviceTreeSetAvailable(bool available);
}  // namespace nQVPAL100
