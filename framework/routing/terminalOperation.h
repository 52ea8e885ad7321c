#pragma once
// The routing library's terminal operation: something done to one terminal of a device while the
// task runs. Flavor 0 switches the terminal's output driver on (a PFI terminal) at commit and off
// again at uncommit. Compiled into one primitive of the task, served by the device's routable
// registrar; after compile it expects both control operations, after release none.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/routing/tDeviceTopographies.h"
#include "framework/routing/tRoutingPrimitive.h"

namespace nQVMRU230 {
enum class tTerminalOperationFlavor : u32 { kEnableOutputDriver = 0 };

class QV_FRAMEWORK_API tTerminalOperationSpecifier {
 public:
  tTerminalOperationSpecifier() = default;
  ~tTerminalOperationSpecifier() = default;
  tTerminalOperationSpecifier(const tTerminalOperationSpecifier&) = delete;
  tTerminalOperationSpecifier& operator=(const tTerminalOperationSpecifier&) = delete;

  void initialize(nQVMRU220::iPrimitiveSettingsManager& manager, nQVMDBG100::tStatus2& status);
  void setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  // -50150 for a flavor other than 0.
  void setWhatToDo(const tTerminalOperationFlavor& flavor, nQVMDBG100::tStatus2& status);
  // The terminal, bare (on the default device) or qualified; -50352 when it cannot be copied.
  void setTerminal(const nQVPAL100::tWString& terminal, nQVMDBG100::tStatus2& status);
  // -50004 before initialize; -89101 for a terminal the topography lacks, -89104 for one without an
  // output driver; the topography's, hardware configuration's and manager's codes. The empty name
  // compiles to nothing. A failure gives up what was compiled before.
  void compile(nQVMDBG100::tStatus2& status);
  void release(nQVMDBG100::tStatus2& status);
  u32 expectsCommitControlOperation(nQVMDBG100::tStatus2& status) const;
  u32 expectsUncommitControlOperation(nQVMDBG100::tStatus2& status) const;
  nQVMRL100::tControlOperation getCommitControlOperation(nQVMDBG100::tStatus2& status) const;
  nQVMRL100::tControlOperation getUncommitControlOperation(nQVMDBG100::tStatus2& status) const;

  const nQVPAL100::tWString& getTerminal() const { return terminal_; }
  tTerminalOperationFlavor getFlavor() const { return flavor_; }
  // The PFI line compiled last; meaningful while the operation is expected.
  u32 getOutputLine() const { return line_; }
  const nQVMRU220::tRoutingPrimitive& getPrimitive() const { return primitive_; }

 private:
  void drop(nQVMDBG100::tStatus2& status);

  nQVMRU220::tDeviceTopographies topographies_;
  nQVMRU220::tRoutingPrimitive primitive_;
  nQVMRU220::tRoutingSettings settings_;
  nQVORB100::tGUID device_;
  nQVPAL100::tWString terminal_;
  tTerminalOperationFlavor flavor_ = tTerminalOperationFlavor::kEnableOutputDriver;
  u32 line_ = 0;
  bool expects_ = false;
};
}  // namespace nQVMRU230
