#pragma once
// The caldac bags of a device inside a runtime and change list of its user (the serial-DAC runtime
// manager): for each bag its primitive (served by nQVTNR100::tDacBagSupervisor) and the output-stream
// pipeline in front of it, a dispatcher and a proxy, in user and kernel mode on the local host or
// over the network to a remote one. The user applies, reserves, commits and sends the bag controls.
#include "framework/mrl/iRuntime.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/memory.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"
#include "framework/streams/iOutputStream.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
inline constexpr const char* kDacBagSupervisorClass = "nQVTNR100::tDacBagSupervisor";

class tCalDacStreamHelper {
 public:
  // Keeps the runtime and the change list without owning them; -50004 when either is null.
  tCalDacStreamHelper(nQVMRL110::iRuntime* runtime, nQVMRL100::iRuntimeSpecificationChangeList* changeList,
                      const nQVORB100::tGUID& device, const char* hostName, nQVMDBG100::tStatus2& status);
  ~tCalDacStreamHelper();
  tCalDacStreamHelper(const tCalDacStreamHelper&) = delete;
  tCalDacStreamHelper& operator=(const tCalDacStreamHelper&) = delete;

  // The bag and its pipeline into the change list; a bag already held is left alone; -50004
  // without a runtime or change list.
  void addBag(const char* bagName, nQVMDBG100::tStatus2& status);
  // The bag's output stream, fetched from its proxy's supervisor on first use; null and -50004 for
  // a bag not held or a proxy without a stream.
  nQVMSRL100::iOutputStream* getBagStream(const char* bagName, nQVMDBG100::tStatus2& status);
  // The bag primitive's ID; 0xFFFFFFFF for a name not held.
  u32 getBagPrimitiveID(const char* bagName) const;
  // Removes every bag's primitives from the runtime; the records stay, matching no name.
  void removeAll(nQVMDBG100::tStatus2& status);

  // The runtime and change list are gone: every later call finds no runtime.
  void forgetRuntime() {
    runtime_ = nullptr;
    changeList_ = nullptr;
  }
  // A new runtime and change list in place of those close destroyed; the old bags are dropped.
  void useRuntime(nQVMRL110::iRuntime* runtime, nQVMRL100::iRuntimeSpecificationChangeList* changeList);

  // The pipeline name of a bag: "nQVTNR100::tCalDacStreamHelper::" bag "::" device GUID.
  static bool pipelineName(nQVPAL100::tString& name, const char* bagName, const nQVORB100::tGUID& device);

 private:
  struct tBag : tPlatformObject {
    u32 bagID = 0xFFFFFFFF;
    u32 proxyID = 0xFFFFFFFF;
    u32 dispatcherID = 0xFFFFFFFF;
    nQVMSRL100::iOutputStream* stream = nullptr;
    nQVPAL100::tString name;
  };
  tBag* find(const char* bagName) const;
  void addPipeline(const tBag& bag, const nQVPAL100::tString& pipeline, nQVMDBG100::tStatus2& status);

  nQVPAL100::tVector<tBag*> bags_;
  nQVMRL110::iRuntime* runtime_;
  nQVMRL100::iRuntimeSpecificationChangeList* changeList_;
  nQVORB100::tGUID device_;
  nQVPAL100::tString host_;
};
}  // namespace nQVTNR100
