// The chains of a task's channels: each board record mapped through the parent-channel mapper, a
// device expert found for every record and the records' configurations linked back to the board.
#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/task/createByName.h"
#include "framework/task/tTask.h"

namespace nQVMTSK100 {
using nQVMDBG100::tStatus2;

namespace {
// The board record as the mapper's child: record 0 of every chain.
bool childOf(const nQVORB100::tGUID& device, const nQVMHWCF100::tPhysicalChannelInfo& record,
             nQVMHWCF100::tMappedPhysicalChannel& child) {
  child.device = device;
  child.expertClass = record.getExpert();
  return !child.expertClass.failed() && child.channels.push_back(nQVPAL100::tWString(record.getName().view())) &&
         !child.channels[0].failed();
}

// The chain of `child`: the mapper's records, or the child alone when the mapper's class is not
// registered.
void mapChild(nQVMHWCF100::tMHWConfiguration& configuration, const nQVMHWCF100::tMappedPhysicalChannel& child,
              nQVMHWCF100::tMappedPhysicalChannelList& records, tStatus2& status) {
  if (status.isFatal()) return;
  i32 lookup = 0;
  if (!nQVORB100::tClass::forName(kParentMapperClass, lookup)) {
    nQVMHWCF100::tMappedPhysicalChannel copy(child);
    if (copy.channels.failed() || copy.expertClass.failed() || !records.push_back(std::move(copy)))
      status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  nQVORB100::tObject* object = nullptr;
  auto* mapper = createAs<nQVMHWCF100::iParentPhysicalChannelMapper>(kParentMapperClass, object, status);
  if (mapper) mapper->map(configuration, child, records, status);
  nQVMRL100::deleteThroughClass(object);
}
}  // namespace

void tTask::buildChain(tChannel& channel, std::size_t device, const nQVMHWCF100::tPhysicalChannelInfo& record,
                       tStatus2& status) {
  if (status.isFatal()) return;
  const tDevice& board = devices_[device];
  nQVMHWCF100::tMappedPhysicalChannel child;
  if (!childOf(board.guid, record, child)) return status.setCode(nQVPAL100::kStatusMemoryFull);
  nQVMHWCF100::tMappedPhysicalChannelList records;
  mapChild(*configuration_, child, records, status);
  if (status.isFatal()) return;
  if (records.empty() || records.size() > kLongestChain) return status.setCode(kStatusInvalidChain);
  nQVMEL200::iDeviceExpert* delegate = nullptr;
  for (std::size_t k = 0; k < records.size() && status.isNotFatal(); ++k) {
    // Record 0 is the board's own, whatever the mapper copied of it.
    const nQVMHWCF100::tMappedPhysicalChannel& r = k == 0 ? child : records[k];
    if (r.channels.empty() || r.expertClass.empty()) return status.setCode(kStatusInvalidChain);
    const std::size_t expert = findExpert(r.device, r.expertClass, k, delegate, status);
    if (expert == kNone) return;
    nQVMEL200::tPhysicalChannelConfiguration& configuration = channel.configurations[k];
    for (const nQVPAL100::tWString& name : r.channels) configuration.addPhysicalChannelName(name.view(), status);
    configuration.setComponentGUID(r.device);
    if (k == 0)
      configuration.setEndpoint(board.identifier.view(), status);
    else
      configuration.setParent(&channel.configurations[k - 1]);
    channel.chain[k] = expert;
    channel.links = k + 1;
    channel.expertIndex = expert;
    delegate = experts_[expert].expert;
  }
}
}  // namespace nQVMTSK100
