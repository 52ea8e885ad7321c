#pragma once
// One physical channel of a device as a physical-channel supplier describes it: its name, terminal
// configurations, usage types, the class of its device expert and, for digital ports and lines,
// their indexes, the lines a port expands to and the line's aliases.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"
#include "framework/store/tPrdRef.h"

namespace nQVMHWCF100 {
using tNameList = nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>;
using tValueList = nQVPAL100::tVector<i32>;

class QV_FRAMEWORK_API tPhysicalChannelInfo {
 public:
  // An empty record: no name, empty lists, every word 0.
  explicit tPhysicalChannelInfo(nQVMDBG100::tStatus2& status);
  // The record of a channel object of the store: its name, its usage types and its GUID as the
  // store channel. A failed store call raises its code (0x80040309: -50401); no object -50004.
  tPhysicalChannelInfo(const nPRD::IprdObjectEZPtr& channel, nQVMDBG100::tStatus2& status);
  tPhysicalChannelInfo(const tPhysicalChannelInfo& other) = default;
  tPhysicalChannelInfo& operator=(const tPhysicalChannelInfo& other) = default;
  tPhysicalChannelInfo(tPhysicalChannelInfo&& other) noexcept = default;
  tPhysicalChannelInfo& operator=(tPhysicalChannelInfo&& other) noexcept = default;

  // Each setter replaces its value with a copy; false when the copy could not get memory.
  bool setName(std::u16string_view name);
  bool setSupportedTerminalConfigurationTypes(const tValueList& types);
  bool setExpert(const char* className);
  bool setUsageTypes(const tValueList& types);
  bool setExpansionList(const tNameList& lines);
  bool setAliases(const tNameList& aliases);
  void setPRDPhysicalChannel(const nQVORB100::tGUID& channel) { prdPhysicalChannel_ = channel; }

  const nQVTVXS100::tCaseInsensitiveBasicString& getName() const { return name_; }
  const tValueList& getSupportedTerminalConfigurationTypes() const { return terminalConfigurations_; }
  const nQVPAL100::tString& getExpert() const { return expert_; }
  const tValueList& getUsageTypes() const { return usageTypes_; }
  const tNameList& getExpansionList() const { return expansion_; }
  const tNameList& getAliases() const { return aliases_; }
  const nQVORB100::tGUID& getPRDPhysicalChannel() const { return prdPhysicalChannel_; }
  // True when any value of the record failed to get memory.
  bool failed() const;

  nQVORB100::tGUID device;
  u32 lineEntryWord = 0;
  u32 channelClass = 0;  // 0 a user channel, 1 or 2 an internal one
  u32 lineFlag = 0;      // 1 on a digital line
  u32 portIndex = 0;
  u32 lineIndex = 0;
  u32 reservedWords[4] = {};
  u32 portFlag = 0;  // 1 on a digital port

 private:
  nQVTVXS100::tCaseInsensitiveBasicString name_;
  tValueList terminalConfigurations_;
  nQVPAL100::tString expert_;
  tValueList usageTypes_;
  tNameList expansion_;
  tNameList aliases_;
  nQVORB100::tGUID prdPhysicalChannel_;
};
using tPhysicalChannelInfoList = nQVPAL100::tVector<tPhysicalChannelInfo>;

// Appends a copy of `channel`; false, with the list as it was, when the list cannot grow or the copy
// of any of the record's values could not get memory.
QV_FRAMEWORK_API bool appendCopy(tPhysicalChannelInfoList& list, const tPhysicalChannelInfo& channel);
// True when the list or any of its records failed to get memory.
QV_FRAMEWORK_API bool anyFailed(const tPhysicalChannelInfoList& list);
}  // namespace nQVMHWCF100
