// The chains of a task's channels: each board record mapped through the parent-channel mapper, a
// device expert found for every record and the records' configurations linked back to the board.
#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/task/createByName.h"
#include "framework/task/tTask.h"

namespace nQVMTSK100 {
using nQVMDBG100::tStatus2;

namespace {
// The board record as the mapper's child: record 0 of every chain.
bool childOf(const nQVORB100::tGUID& device, const nQVMHWCF100::tPhysicalChannelInfo& record,
             nQVMHWCF100::tMappedPhysicalChannel& child) {
  // The copies are tested here because these types report lost storage through failed(). The
  // push_back is tested first, so channels[0] is read only when it exists.
  child.device = device;
  child.expertClass = record.getExpert();
  return !child.expertClass.failed() && child.channels.push_back(nQVPAL100::tWString(record.getName().view())) &&
         !child.channels[0].failed();
}

// The chain of `child` from the mapper of `className`; the child alone when that class is not
// registered and `optional` holds.
void mapChild(const char* className, bool optional, nQVMHWCF100::tMHWConfiguration& configuration,
              const nQVMHWCF100::tMappedPhysicalChannel& child, nQVMHWCF100::tMappedPhysicalChannelList& records,
              tStatus2& status) {
  if (status.isFatal()) return;
  i32 lookup = 0;
  // Asking for the class first keeps an unregistered optional mapper from being an error: the
  // channel's chain is then its board record alone.
  if (optional && !nQVORB100::tClass::forName(className, lookup)) {
    nQVMHWCF100::tMappedPhysicalChannel copy(child);
    if (copy.channels.failed() || copy.expertClass.failed() || !records.push_back(std::move(copy)))
      status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  nQVORB100::tObject* object = nullptr;
  auto* mapper = createAs<nQVMHWCF100::iParentPhysicalChannelMapper>(className, object, status);
  if (mapper) mapper->map(configuration, child, records, status);
  // The mapper serves this one call; the chain lives on in `records`.
  nQVMRL100::deleteThroughClass(object);
}
}  // namespace

// Maps the board record and links the outcome. Failures are left in the status, and the channel
// may then be partly filled; place deletes it.
void tTask::buildChain(tChannel& channel, std::size_t device, const nQVMHWCF100::tPhysicalChannelInfo& record,
                       tStatus2& status) {
  if (status.isFatal()) return;
  nQVMHWCF100::tMappedPhysicalChannel child;
  if (!childOf(devices_[device].guid, record, child)) return status.setCode(nQVPAL100::kStatusMemoryFull);
  nQVMHWCF100::tMappedPhysicalChannelList records;
  mapChild(kParentMapperClass, true, *configuration_, child, records, status);
  linkChain(channel, device, record.getExpert(), records, status);
}

// Walks from the board to the front. With two records, step 0 finds the board's expert and fills
// configurations[0]; step 1 finds the second record's expert with the first as its delegate and
// makes configurations[0] the parent of configurations[1]. The channel ends with links 2 and
// expertIndex equal to chain[1], which is where place starts.
void tTask::linkChain(tChannel& channel, std::size_t device, const nQVPAL100::tString& boardClass,
                      const nQVMHWCF100::tMappedPhysicalChannelList& records, tStatus2& status) {
  if (status.isFatal()) return;
  if (records.empty() || records.size() > kLongestChain) return status.setCode(kStatusInvalidChain);
  // This reference holds because findExpert extends the expert list, not the device list.
  const tDevice& board = devices_[device];
  nQVMEL200::iDeviceExpert* delegate = nullptr;
  for (std::size_t k = 0; k < records.size() && status.isNotFatal(); ++k) {
    const nQVMHWCF100::tMappedPhysicalChannel& r = records[k];
    // Record 0 takes its class from the board's own record, whatever class the mapper gave it.
    const nQVPAL100::tString& className = k == 0 ? boardClass : r.expertClass;
    // A record whose copies did not get their storage is not a fault of the chain.
    bool failed = r.channels.failed() || className.failed();
    for (const nQVPAL100::tWString& name : r.channels) failed = failed || name.failed();
    if (failed) return status.setCode(nQVPAL100::kStatusMemoryFull);
    if (r.channels.empty() || className.empty()) return status.setCode(kStatusInvalidChain);
    const std::size_t expert = findExpert(k == 0 ? board.guid : r.device, className, k, delegate, status);
    if (expert == kNone) return;
    nQVMEL200::tPhysicalChannelConfiguration& configuration = channel.configurations[k];
    for (const nQVPAL100::tWString& name : r.channels) configuration.addPhysicalChannelName(name.view(), status);
    if (k == 0) {
      configuration.setComponentGUID(board.guid);
      // Only the board's configuration carries an endpoint, the device identifier; the later ones
      // have a parent instead.
      configuration.setEndpoint(board.identifier.view(), status);
    } else {
      configuration.setComponentGUID(r.device);
      configuration.setParent(&channel.configurations[k - 1]);
    }
    channel.chain[k] = expert;
    // Kept up to date at each step, so a failure midway leaves a shorter count. That does no harm,
    // since place looks at the status before it uses the chain.
    channel.links = k + 1;
    channel.expertIndex = expert;
    // The expert's own pointer is copied, not the address of its list entry, so the list may grow
    // in the next step.
    delegate = experts_[expert].expert;
  }
}

// Works from the module towards the board: the mapper names the board's record, the board is
// entered like any other device, and linkChain then builds forward again. The channel name is not
// split at a slash here; it only has to be new to the task.
nQVMEL200::iChannelExpert* tTask::addModuleChannel(const tName& name, const nQVORB100::tGUID& module,
                                                   std::u16string_view physical, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (!configuration_ || name.failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  nQVMHWCF100::tMappedPhysicalChannel child;
  child.device = module;
  // The child's expert class stays empty, as the caller knows only the module and its channel.
  if (!child.channels.push_back(nQVPAL100::tWString(physical)) || child.channels[0].failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  nQVMHWCF100::tMappedPhysicalChannelList records;
  // Not optional, unlike in buildChain: without this mapper there is no way to learn which board
  // is behind the module.
  mapChild(kModuleMapperClass, false, *configuration_, child, records, status);
  // The code below reads records[0] and its first channel name, so both must exist.
  if (status.isNotFatal() && (records.empty() || records[0].channels.empty())) status.setCode(kStatusInvalidChain);
  if (status.isFatal()) return nullptr;
  // The board behind the module, entered by its identifier, and its record of the channel.
  nQVPAL100::tWString identifier;
  nQVMHWCF100::tDeviceConfiguration* devices = configuration_->getDeviceConfiguration(status);
  if (devices) devices->getDeviceIdentifier(records[0].device, identifier, status);
  if (status.isFatal()) return nullptr;
  // Going through the identifier lets a board already entered by addChannel be shared, along with
  // its experts.
  const std::size_t device = findDevice(tName(identifier), status);
  if (device == kNone) return nullptr;
  const nQVMHWCF100::tPhysicalChannelInfo* record = nullptr;
  for (const nQVMHWCF100::tPhysicalChannelInfo& r : devices_[device].records)
    if (r.getName() == records[0].channels[0].view()) record = &r;
  if (!record || record->getExpert().empty()) {
    status.setCode(kStatusNotFound);
    return nullptr;
  }
  // A name already in use is refused only here, after the mapping and the device lookup, so the
  // board may have been entered by then.
  tChannel* channel = newChannel(name, status);
  if (channel) linkChain(*channel, device, record->getExpert(), records, status);
  return place(channel, status);
}
}  // namespace nQVMTSK100
