#pragma once
// The rules shared by the carrier mappers: one module channel of a kind (analog input or output,
// counter, digital line) at a position of its carrier becomes the digitizer's channel and, for
// analog channels, the module with the device expert that serves it.
#include <initializer_list>

#include "framework/hwcf/iParentPhysicalChannelMapper.h"

namespace nQVTNX100 {
class tKCMCarrierParentPhysChanMapper : public virtual nQVMHWCF100::iParentPhysicalChannelMapper {
 public:
  QV_CLASS(nQVTNX100::tKCMCarrierParentPhysChanMapper)
  using tGUID = nQVORB100::tGUID;
  using tConfiguration = nQVMHWCF100::tMHWConfiguration;
  using tList = nQVMHWCF100::tMappedPhysicalChannelList;
  using tStatus = nQVMDBG100::tStatus2;

  enum eChannelKind : u32 { kAnalogInput = 0, kAnalogOutput = 1, kDigitalLine = 2, kCounter = 3 };

  tKCMCarrierParentPhysChanMapper() = default;
  ~tKCMCarrierParentPhysChanMapper() override = default;

  virtual void setAIFT41RecordFlag(u32 value, tStatus& status);
  virtual void fillMappedChannel(nQVMHWCF100::tMappedPhysicalChannel& record, const tGUID& device,
                                 const nQVPAL100::tWString& channel, const nQVPAL100::tString& expertClass,
                                 tStatus& status);
  virtual void mapAIChannel(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer, const tGUID& module,
                            u32 moduleType, u32 position, const nQVPAL100::tWString& moduleChannel, tList& out,
                            tStatus& status);
  virtual void mapAOChannel(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer, const tGUID& module,
                            u32 moduleType, u32 position, const nQVPAL100::tWString& moduleChannel, tList& out,
                            tStatus& status);
  virtual void mapCounterChannel(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer,
                                 const tGUID& module, u32 moduleType, u32 position,
                                 const nQVPAL100::tWString& moduleChannel, tList& out, tStatus& status);
  virtual void mapDigitalLine(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer, const tGUID& module,
                              u32 moduleType, u32 position, const nQVPAL100::tWString& moduleChannel, tList& out,
                              tStatus& status);
  virtual void addDeviceChannel(const tGUID& device, const nQVPAL100::tString& channel, tList& out, tStatus& status);
  virtual void applyConnectorOffset(tConfiguration& config, const tGUID& carrier, const tGUID& module, u32 kind,
                                    u32& channel, tStatus& status);

  u32 aift41RecordFlag() const { return aift41RecordFlag_; }

 protected:
  // What the carrier mappers learn of a module channel from the configuration.
  struct tModuleChannel {
    tGUID module;
    nQVPAL100::tWString channel;  // the last of the child's names
    u32 moduleType = 0;
    tGUID carrier;
    u32 slot = 0;
    tGUID digitizer;
  };
  // Fills `channel` from `child`: a child without a name raises -50004.
  void resolve(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child, tModuleChannel& channel,
               tStatus& status);
  // The product number of a device; 0 under an error.
  static u32 productNumber(tConfiguration& config, const tGUID& device, tStatus& status);
  // Whether `name` is one of `names`, without regard to case.
  static bool nameAmong(const nQVPAL100::tWString& name, std::initializer_list<const char16_t*> names);
  // -200170 at `line` of `source`, with the module (item 1) and the module channel (item 30).
  static void refuse(const char* source, i32 line, const tModuleChannel& channel, tStatus& status);

  // Appends the record {device, channel, expert class}.
  void appendRecord(const tGUID& device, const nQVPAL100::tWString& channel, const char* expertClass, tList& out,
                    tStatus& status);
  // The digitizer's channel `format` of `channel` moved by the connector offset of `kind`.
  void appendDigitizerChannel(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer,
                              const tGUID& module, u32 kind, u32 channel, const char* format, tList& out,
                              tStatus& status);

 private:
  u32 aift41RecordFlag_ = 0;
};
}  // namespace nQVTNX100
