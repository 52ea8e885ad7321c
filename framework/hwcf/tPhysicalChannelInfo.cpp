#include "framework/hwcf/tPhysicalChannelInfo.h"

namespace nQVMHWCF100 {
namespace {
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
}  // namespace nQVMHWCF100
