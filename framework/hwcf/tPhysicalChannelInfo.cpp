#include "framework/hwcf/tPhysicalChannelInfo.h"

#include <string>

#include "framework/hwcf/tKCMConfiguration.h"

namespace nQVMHWCF100 {
namespace {
constexpr const char* kComponent = "qvmhwcf";


bool listFailed(const tNameList& list) {
  if (list.failed()) return true;
  for (const auto& s : list)
    if (s.failed()) return true;
  return false;
}

template <class T>
bool copyInto(T& target, const T& value) {
  target = value;
  return !(target.failed() || target.size() != value.size());
}
bool copyNames(tNameList& target, const tNameList& value) {
  target = value;
  return target.size() == value.size() && !listFailed(target);
}
}  // namespace

tPhysicalChannelInfo::tPhysicalChannelInfo(nQVMDBG100::tStatus2&) {}

tPhysicalChannelInfo::tPhysicalChannelInfo(const nPRD::IprdObjectEZPtr& channel, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!channel) {
    QV_RAISE(status, -50004, kComponent, nullptr);
    return;
  }
  std::u16string name, usage;
  nPRD::HRESULT hr = channel->getObjectGUID(&prdPhysicalChannel_);
  if (nPRD::succeeded(hr)) hr = readTextProperty(*channel.get(), nPRD::kTextName, name);
  if (nPRD::succeeded(hr)) hr = readTextProperty(*channel.get(), kTextUsageTypes, usage);
  if (nPRD::failed(hr)) {
    QV_RAISE(status, hr == nPRD::kE_NOTFOUND ? -50401 : hr, kComponent, nullptr);
    return;
  }
  tValueList types;
  for (std::size_t at = 0; at < usage.size();) {
    i64 value = 0;
    for (; at < usage.size() && usage[at] >= u'0' && usage[at] <= u'9'; ++at) value = value * 10 + (usage[at] - u'0');
    types.push_back(static_cast<i32>(value));
    ++at;  // the separator
  }
  if (!setName(name) || !setUsageTypes(types)) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}

bool tPhysicalChannelInfo::setName(std::u16string_view name) { return name_.assign(name); }
bool tPhysicalChannelInfo::setSupportedTerminalConfigurationTypes(const tValueList& types) {
  return copyInto(terminalConfigurations_, types);
}
bool tPhysicalChannelInfo::setExpert(const char* className) { return expert_.assign(className); }
bool tPhysicalChannelInfo::setUsageTypes(const tValueList& types) { return copyInto(usageTypes_, types); }
bool tPhysicalChannelInfo::setExpansionList(const tNameList& lines) { return copyNames(expansion_, lines); }
bool tPhysicalChannelInfo::setAliases(const tNameList& aliases) { return copyNames(aliases_, aliases); }

bool tPhysicalChannelInfo::failed() const {
  return name_.failed() || terminalConfigurations_.failed() || expert_.failed() || usageTypes_.failed() ||
         listFailed(expansion_) || listFailed(aliases_);
}

bool appendCopy(tPhysicalChannelInfoList& list, const tPhysicalChannelInfo& channel) {
  if (!list.push_back(channel)) return false;
  if (!list.back().failed()) return true;
  list.pop_back();
  return false;
}

bool anyFailed(const tPhysicalChannelInfoList& list) {
  if (list.failed()) return true;
  for (const tPhysicalChannelInfo& channel : list)
    if (channel.failed()) return true;
  return false;
}
}  // namespace nQVMHWCF100
