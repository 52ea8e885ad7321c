/*
 * Keeps the channel experts of one device's analog input and turns them into the settings that its
 * front-end and ADC primitives are published with. Channels are added first, then ordered by their
 * scanning protocols or by physical name. buildScanList walks the channels in that order, lets
 * each one fill a shared description, and adds one scan list entry per group of channels. It also
 * stores the group size in channelsPerEntry_, which later running changes need to get from a
 * channel name to its entry. The order of channels_ is therefore shared state: list positions,
 * groups, sample times and trigger checks all rest on it.
 */
#include "qvtnru/ai/tAIDigitizerSubExpert.h"

#include <cmath>

#include "framework/dbg/reportables.h"
#include "framework/scanning/tSynchronousScanningMaster.h"
#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/runtime/boardTableLookups.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::raiseAtLine;
using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;
using tNameAttribute = nQVMEL200::tAttribute<tWideString>;

constexpr const char* kSource = "source/qvmfxx/ai/tAIDigitizerSubExpert";
constexpr const char* kFrontEndSettingsSource = "source/qvmfxr/ai/tAIScanningFrontEndSettings";
constexpr i32 kLineChannelName = 232;
constexpr i32 kLineListNode = 262;
constexpr i32 kLineTriggerSource = 593;
constexpr i32 kLineChannelNameList = 610;
constexpr i32 kLineTerminalNameList = 623;
constexpr i32 kLineDuplicatePhysicalChannel = 652;
constexpr i32 kLineCouplingsDiffer = 727;
constexpr i32 kLineFrontEndInput = 818;
constexpr i32 kLineNothingConverted = 915;
constexpr i32 kLineTooManyEntries = 1182;
constexpr i32 kLineChannelNotInTask = 1246;
constexpr i32 kLineEntryList = 212;

constexpr i32 kStatusNotExpectedClass = -89000;
constexpr i32 kStatusValueTooLarge = -50175;
constexpr i32 kStatusStorageNotFound = -50401;
constexpr i32 kStatusDuplicatePhysicalChannel = -200072;
constexpr i32 kStatusCouplingsDiffer = -200128;
constexpr i32 kStatusStartTriggerNotFirstChannel = -200131;
constexpr i32 kStatusTooManyScanEntries = -200168;
constexpr i32 kStatusPauseTriggerSeveralChannels = -200263;
constexpr i32 kStatusReferenceTriggerSeveralChannels = -200264;
constexpr i32 kStatusTriggerSourceNotInTask = -200265;
constexpr i32 kStatusChannelNotInTask = -200486;
constexpr i32 kStatusNothingConverted = -213705;

constexpr u32 kPropertyDeviceFlag = 0x58C00025;
constexpr u32 kEnvironmentKernel = 2;
constexpr u32 kAdvanceOutputTermAttribute = 6381;
constexpr u32 kAdvancePulsePolarityAttribute = 6382;
constexpr u32 kCouplingAttribute = 100;
constexpr u32 kMechanismDMA = 10054;
constexpr u32 kAutoZeroOnce = 2;
constexpr u32 kRepeatedChannelMode = 3;
// Control codes of the two running changes. Both payloads start with the u32 entry index that
// beginRunningChange writes; the range change then carries two interval ends, the codes change two
// u32 values.
constexpr u32 kControlRangeChange = 4103;
constexpr u32 kControlCodesChange = 4104;

constexpr i32 kKeyChannelName = 0;
constexpr i32 kKeyDevice = 1;
constexpr i32 kKeyNewChannelName = 31;
constexpr i32 kKeyAllowedTriggerSources = 42;
constexpr i32 kKeyChannelCount = 51;
constexpr i32 kKeyNumberOfChannels = 67;
constexpr i32 kKeyScanListDepth = 68;
constexpr i32 kKeyPhysicalChannel = 108;
constexpr i32 kHeaderCouplingsDiffer = 304;

// Advance, sync and track-and-hold pins of communication modes 0, 1 and 2.
constexpr eTerminalName kModePins[3][3] = {
    {eTerminalName::kAIHoldComplete, eTerminalName::kPFI7, eTerminalName::kPFI7},
    {eTerminalName::kQubxPxiTrig0, eTerminalName::kQubxPxiTrig1, eTerminalName::kQubxPxiTrig1},
    {eTerminalName::kAIHoldComplete, eTerminalName::kQubxPxiTrig1, eTerminalName::kQubxPxiTrig1},
};

// The storage's device GUID; -50004 without storage, -50401 for a GUID not found, else the store's
// own code. Nothing is stored over an error.
void readDeviceGUID(const nPRD::tPrdRef<nPRD::IprdObject>& storage, nQVORB100::tGUID& guid, tStatus2& status) {
  if (status.isFatal()) return;
  if (!storage) {
    status.setCode(kStatusMissingObject);
    return;
  }
  const nPRD::HRESULT hr = storage->getObjectGUID(&guid);
  if (nPRD::failed(hr)) status.setCode(hr == nPRD::kE_NOTFOUND ? kStatusStorageNotFound : hr);
}

bool sameKey(const tWideString& a, const tWideString& b) { return a.view() == b.view(); }

// The attribute names the channel (its retrieval strategy first); a null attribute names none.
bool names(tNameAttribute* attribute, const tWideString& channel, tStatus2& status) {
  // The null test comes first, so an absent trigger source is never read and simply matches no
  // channel.
  return attribute && nQVTNR100::equalsCaseInsensitive(channel.view(), attribute->get(status).view());
}

// Euclid's algorithm: for 4 and 6 the pair goes (4,6), (6,4), (4,2), (2,0) and the result is 2.
// With b equal to 0 the result is a.
u32 greatestCommonDivisor(u32 a, u32 b) {
  while (b != 0) {
    const u32 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

nQVMEL200::tAttribute<i32>* couplingAttribute(tAIChannelExpert& channel, tStatus2& status) {
  nQVMEL200::iAttribute* attribute = channel.getAttribute(kCouplingAttribute, status);
  // An attribute that is absent and one of another type end the same way: null is returned with
  // kStatusNotExpectedClass set, so callers only need to test the pointer.
  auto* coupling = attribute ? nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(attribute) : nullptr;
  if (!coupling) status.setCode(kStatusNotExpectedClass);
  return coupling;
}

// The entry of the scan list that the first channel of a group described.
nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry makeEntry(const tAIChannelScanDescription& d, u32 last,
                                                                  const tStatus2& status) {
  // Stands in for the range when the description carries no interval or the status is already
  // fatal.
  static constexpr nQVTNR100::tExactInterval kEmptyInterval{{0, 0, 1}, {0, 0, 1}};
  // After an error the description may be unfilled or still hold the pointers of an earlier group,
  // so they are followed only while the status is not fatal.
  const bool usable = status.isNotFatal();
  const tExcitationRecord& excitation = usable && d.excitation ? *d.excitation : kDefaultExcitationRecord;
  nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry e;
  // 1 only for the final group of the list, 0 for the others; buildScanList works this out from
  // the group index.
  e.value1 = last;
  e.value2 = 0;
  e.value3 = d.value104;
  e.range = usable && d.interval ? *d.interval : kEmptyInterval;
  // value5 takes the negative code and value6 the positive one. inputCodesChanged overwrites the
  // same two fields, its first code going to value6, so the pairing must stay the same in both
  // places.
  e.value5 = static_cast<i32>(d.negativeCode);
  e.value6 = static_cast<i32>(d.positiveCode);
  e.value7 = static_cast<i32>(d.couplingFlag);
  e.channelNumber = d.thirdCode;
  e.value9 = d.filterCode;
  e.value10 = d.autoZeroCode;
  e.value11 = 0;
  e.value12 = static_cast<i32>(d.bridgeConfigurationIndex);
  e.value13 = d.bridgeValue;
  e.value14 = d.bridgeInputFlag;
  e.value15 = static_cast<i32>(excitation.kind);
  e.value16 = excitation.value;
  e.value17 = static_cast<i32>(d.measurementIndex);
  e.value18 = static_cast<i32>(d.resistanceConfiguration);
  return e;
}
}  // namespace

tAIDigitizerSubExpert::tAIDigitizerSubExpert(nQVMRU220::iPrimitiveSettingsManager* manager,
                                             nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                                             const nQVTNR100::tBoardDescriptor* board,
                                             const tWideString* deviceIdentifier, tStatus2& status)
    : board_(board), deviceIdentifier_(deviceIdentifier) {
  // The subsystem and the front-end kind are set before the status is tested, so they reflect the
  // board even when construction stops early. Without a board descriptor or a front end,
  // frontEndKind_ keeps its default.
  if (board_ && board_->ai) subsystem_ = board_->ai->converter;
  if (const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEndDescriptor()) frontEndKind_ = fe->kind;
  if (status.isFatal()) return;

  nQVORB100::tGUID device{};
  readDeviceGUID(deviceStorage, device, status);
  manager_ = manager;
  // Any nonzero property value is reduced to 1; every channel expert created later receives this
  // flag.
  deviceFlag_ = nQVTNR100::getDeviceU32Property(deviceStorage, kPropertyDeviceFlag, status) != 0 ? 1 : 0;
  master_ = nQVTNR100::newPlatformObject<nQVSCI100::tSynchronousScanningMaster>(status, status);
  // The code below dereferences master_, so a failed allocation has to end the constructor here.
  if (status.isFatal()) return;

  readDeviceGUID(deviceStorage, device, status);
  master_->initialize(device, status);
  master_->setAccessoryAdvanceOutputTermID(kAdvanceOutputTermAttribute, status);
  master_->setAccessoryAdvancePulsePolarityID(kAdvancePulsePolarityAttribute, status);
  // The mode number is the row of kModePins and the columns are advance, sync and track-and-hold.
  // A terminal for which no name is found is skipped, leaving that pin of the mode unset while the
  // others are still set.
  for (i32 mode = 0; mode < 3; ++mode) {
    const tWideString* advance = terminalName(kModePins[mode][0], status);
    if (advance) master_->setCommModeAdvancePinName(mode, *advance, status);
    const tWideString* sync = terminalName(kModePins[mode][1], status);
    if (sync) master_->setCommModeSyncPinName(mode, *sync, status);
    const tWideString* trackHold = terminalName(kModePins[mode][2], status);
    if (trackHold) master_->setCommModeTrackHoldPinName(mode, *trackHold, status);
  }

  const nQVMRL100::tEnvironmentID environment(kEnvironmentKernel, 0, status);
  const char* const* classes = board_ && board_->ai ? board_->ai->supervisorClasses : nullptr;
  // Without a table of supervisor classes neither primitive can be initialized, so both are left
  // as they are.
  if (isMissing(classes, status)) return;
  // Both primitives are identified by the same device GUID and differ only in the kind name, so
  // the GUID read above must be valid before this point.
  const nQVMRL100::tGeneralIdentifier frontEndIdentifier(
      device, nQVTNR100::primitiveKindName(nQVTNR100::kKindAIScanningFrontEnd).c_str(), 0, status);
  if (status.isNotFatal())
    frontEnd_.initialize(manager_, environment, frontEndIdentifier,
                         nQVPAL100::tString(classes[nQVTNR100::kAIScanningFrontEndSupervisor]), status);
  const nQVMRL100::tGeneralIdentifier adcIdentifier(device, nQVTNR100::primitiveKindName(nQVTNR100::kKindAIADC).c_str(),
                                                    0, status);
  if (status.isNotFatal())
    adc_.initialize(manager_, environment, adcIdentifier, nQVPAL100::tString(classes[nQVTNR100::kAIADCSupervisor]),
                    status);
}

// The channel experts and the master are owned here, and the channels are deleted before the
// master.
tAIDigitizerSubExpert::~tAIDigitizerSubExpert() {
  for (tAIChannelExpert*& channel : channels_) nQVTNR100::deletePlatformObject(channel);
  channels_.clear();
  nQVTNR100::deletePlatformObject(master_);
}

// Null both without a converter subsystem and for a subsystem without a front end, so callers test
// the result before using it.
const nQVTNR100::tBoardAIFrontEndDescriptor* tAIDigitizerSubExpert::frontEndDescriptor() const {
  return subsystem_ ? subsystem_->frontEnd : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Channels

tAIChannelExpert* tAIDigitizerSubExpert::createChannelExpert(const tWideString& channelName,
                                                             const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                                                             iAICalibrationDataRetriever* retriever,
                                                             nQVMEL200::iChannelExpert* next, tStatus2& status) {
  // Returns an expert that stays owned by channels_; the caller must not delete it. On any failure
  // the result is null and the list is unchanged.
  if (status.isFatal()) return nullptr;
  if (channelName.failed()) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineChannelName);
    return nullptr;
  }
  const auto& physicalNames = configuration.getPhysicalChannelNameVtrRef();
  if (physicalNames.empty()) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return nullptr;
  }
  // Only the first physical channel of the configuration is looked at for the duplicate test.
  const tWideString& physical = physicalNames[0];
  // With front-end kind 0 a physical channel may occur once only, compared without regard to case.
  // Other kinds accept repeats, whose couplings checkRepeatedChannelCoupling compares later.
  if (frontEndKind_ == 0) {
    for (tAIChannelExpert* channel : channels_) {
      const tWideString& existing = channel->terminal().getPhysicalChannelName();
      if (!nQVTNR100::equalsCaseInsensitive(existing.view(), physical.view())) continue;
      nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
      // Problems while filling the description go to a status of their own, so they cannot replace
      // the duplicate error that is about to be raised.
      tStatus2 filling;
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kKeyChannelName, channel->getName(), description, filling);
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kKeyNewChannelName, channelName, description, filling);
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kKeyPhysicalChannel, physical, description, filling);
      description.addGUIDItem(kKeyDevice, configuration.getComponentGUIDRef());
      raiseAtLine(status, kStatusDuplicatePhysicalChannel, kSource, kLineDuplicatePhysicalChannel, &description);
      return nullptr;
    }
  }

  nQVMEL200::iAttributeOwner* owner = manager_ ? nQVORB100::castTo<nQVMEL200::iAttributeOwner>(manager_) : nullptr;
  // The oldest channel still at the front of the list serves as the template for a new one; the
  // very first channel gets none.
  tAIChannelExpert* templateExpert = channels_.empty() ? nullptr : channels_[0];
  tAIChannelExpert* result = nQVTNR100::newPlatformObject<tAIChannelExpert>(
      status, owner, static_cast<iCommittedAttributeChangeHandler*>(this), next, templateExpert, channelName,
      configuration, board_, retriever, deviceFlag_, deviceIdentifier_, status);
  // The append is tried only while the status is good, and a failed append raises an error. A
  // fatal status below thus means that the expert never entered the list, and deleting it leaves
  // no dangling pointer there.
  if (result && status.isNotFatal() && !channels_.push_back(result))
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineListNode);
  if (status.isFatal()) {
    nQVTNR100::deletePlatformObject(result);
    return nullptr;
  }
  // The link back is set only once the new expert is certain to stay, so next never points to a
  // deleted parent.
  if (next) next->setParentExpert(result);
  return result;
}

// Deletes the expert as well as its list slot, so pointers to it held elsewhere end here. Later
// channels move up one position, which changes the positions findChannelIndex reports. An unknown
// name gives false and no error.
bool tAIDigitizerSubExpert::removeChannelExpert(const tWideString& channelName) {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (!nQVTNR100::equalsCaseInsensitive(channels_[i]->getName().view(), channelName.view())) continue;
    nQVTNR100::deletePlatformObject(channels_[i]);
    channels_.erase(i);
    return true;
  }
  return false;
}

nQVMEL200::iAttribute* tAIDigitizerSubExpert::getChannelAttribute(u32 id, const tWideString& channelName,
                                                                  tStatus2& status) {
  // An unknown channel gives null and leaves the status untouched, unlike findChannelIndex, which
  // raises an error.
  for (tAIChannelExpert* channel : channels_)
    if (nQVTNR100::equalsCaseInsensitive(channel->getName().view(), channelName.view()))
      return channel->getAttribute(id, status);
  return nullptr;
}

// On failure the result is the channel count, which is one past the last valid index, so callers
// must test the status before they index channels_ with it.
u32 tAIDigitizerSubExpert::findChannelIndex(const tWideString& channelName, tStatus2& status) {
  const u32 count = getChannelCount();
  if (status.isFatal()) return count;
  for (u32 i = 0; i < count; ++i)
    if (nQVTNR100::equalsCaseInsensitive(channels_[i]->getName().view(), channelName.view())) return i;
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  tStatus2 filling;
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kKeyChannelName, channelName, description, filling);
  raiseAtLine(status, kStatusChannelNotInTask, kSource, kLineChannelNotInTask, &description);
  return count;
}

// ---------------------------------------------------------------------------------------------
// Scanning protocols

void tAIDigitizerSubExpert::prepareScanningProtocols(tStatus2& status) {
  if (status.isFatal()) return;
  // Kind 0 keeps the channel order and gives the master one slot per channel. Other kinds first
  // reorder the channels along their protocol chain, and the master is given protocols only if at
  // least one channel has one.
  if (frontEndKind_ == 0) {
    handProtocolsToMaster(status);
  } else {
    bool anyProtocol = false;
    for (tAIChannelExpert* channel : channels_) anyProtocol = anyProtocol || channel->getScanningProtocol();
    if (anyProtocol) orderChannelsByProtocolChain(status);
  }
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEndDescriptor();
  // The sort comes last, so where the flag is set the physical names decide the final order of
  // channels_, whatever the chain had arranged.
  if (fe && fe->sortFlag) sortByPhysicalChannelName();
}

void tAIDigitizerSubExpert::handProtocolsToMaster(tStatus2& status) {
  nQVPAL100::tVector<nQVSCI100::iSynchronousScanningProtocol*> protocols;
  // Reserving once up front is what lets the loop ignore the results of push_back.
  if (!protocols.reserve(channels_.size())) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (tAIChannelExpert* channel : channels_) {
    // A channel without a protocol still takes a slot, as null, so that slot i belongs to channel
    // i. Code that walks the master's protocols has to skip nulls, as computeAccessoryTiming does.
    nQVSCI100::tSynchronousScanningProtocol* protocol = status.isFatal() ? nullptr : channel->getScanningProtocol();
    protocols.push_back(protocol);  // storage reserved above
  }
  if (isMissing(master_, status)) return;
  master_->setScanningProtocolPtrVtr(protocols, status);
}

// Every channel whose protocol names a predecessor goes directly behind the channel whose protocol
// carries that key: first the channels out of order are moved to the end, then each is taken back
// behind its predecessor. Channels whose predecessor is never found stay at the end.
void tAIDigitizerSubExpert::orderChannelsByProtocolChain(tStatus2& status) {
  // All work is done on these two lists, and channels_ is replaced only at the end, so an early
  // return on an error leaves the old order whole.
  tChannelList kept;
  tChannelList moved;
  if (!kept.reserve(channels_.size()) || !moved.reserve(channels_.size())) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Key of the last kept channel. A channel without a protocol resets it to null, so the next
  // channel that names a predecessor cannot count as following.
  const tWideString* currentKey = nullptr;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    tAIChannelExpert* channel = channels_[i];
    nQVSCI100::tSynchronousScanningProtocol* protocol = channel->getScanningProtocol();
    if (!protocol) {
      kept.push_back(channel);
      currentKey = nullptr;
      continue;
    }
    const tWideString& predecessor = protocol->getPredecessorKey(status);
    if (status.isFatal()) return;
    // An empty predecessor key starts a new chain and is kept wherever it stands.
    const bool follows = predecessor.empty() || (currentKey ? sameKey(predecessor, *currentKey) : false);
    const bool lastOfList = i + 1 == channels_.size() && moved.empty();
    if (follows || lastOfList) {
      kept.push_back(channel);
      currentKey = &protocol->getKey(status);
      if (status.isFatal()) return;
    } else {
      moved.push_back(channel);
    }
  }
  std::size_t movedStart = kept.size();
  for (tAIChannelExpert* channel : moved) kept.push_back(channel);  // storage reserved above
  tChannelList& list = kept;

  // movedStart grows with each channel taken back, so that channel is visited next and can draw
  // its own follower. Take C (after B), B (after A) and A: the first pass gives A, C, B with
  // movedStart 1. Key A pulls B to index 1, then key B finds C at index 2, and the order ends as
  // A, B, C.
  for (std::size_t c = 0; c < movedStart; ++c) {
    nQVSCI100::tSynchronousScanningProtocol* protocol = list[c]->getScanningProtocol();
    if (!protocol) continue;
    const tWideString& key = protocol->getKey(status);
    if (status.isFatal()) return;
    for (std::size_t m = movedStart; m < list.size(); ++m) {
      // Only channels with a protocol were put in the moved list, so the pointer needs no test
      // here.
      const tWideString& predecessor = list[m]->getScanningProtocol()->getPredecessorKey(status);
      if (status.isFatal()) return;
      if (!sameKey(predecessor, key)) continue;
      tAIChannelExpert* follower = list[m];
      // Shifts the entries between the insertion point and the follower back by one; those kept
      // keep their relative order.
      for (std::size_t k = m; k > c + 1; --k) list[k] = list[k - 1];
      list[c + 1] = follower;
      ++movedStart;
      // One follower is taken per visited channel. The scan then goes on with that follower, which
      // now stands at c + 1.
      break;
    }
  }
  channels_ = std::move(list);
  // The master must see the protocols in the new order, so they are handed over after channels_
  // has been replaced.
  handProtocolsToMaster(status);
}

// A stable insertion sort: a channel moves in front of another only when its physical channel name
// sorts strictly before that one's.
void tAIDigitizerSubExpert::sortByPhysicalChannelName() {
  auto before = [](tAIChannelExpert* a, tAIChannelExpert* b) {
    const tWideString& pa = a->terminal().getPhysicalChannelName();
    const tWideString& pb = b->terminal().getPhysicalChannelName();
    return nQVTNR100::compareCaseInsensitive(pa.data(), pa.data() + pa.size(), pb.data(), pb.data() + pb.size()) < 0;
  };
  for (std::size_t i = 1; i < channels_.size(); ++i) {
    tAIChannelExpert* channel = channels_[i];
    std::size_t j = i;
    // Equal names stop the shifting, which keeps repeated physical channels in the order they had
    // before.
    for (; j > 0 && before(channel, channels_[j - 1]); --j) channels_[j] = channels_[j - 1];
    channels_[j] = channel;
  }
}

// ---------------------------------------------------------------------------------------------
// Scan size and sample times

u32 tAIDigitizerSubExpert::getScanSize(u32 buffered, u32 transferMechanism, tStatus2& status) {
  // Adds up the bytes of one scan and, on the way, stores in each converting channel the width it
  // was counted with. With a FIFO width of 2 and a DMA width of 4, three converting channels give
  // 12 for unbuffered DMA without the device flag, and 6 when buffered.
  u32 sum = 0;
  if (status.isFatal()) return sum;
  const nQVTNR100::tBoardAIDescriptor* ai = board_ ? board_->ai : nullptr;
  if (isMissing(ai ? ai->fifo : nullptr, status)) return sum;
  const u32 fifoWidth = ai->fifo->sampleWidthBytes;
  const u32 dmaWidth = ai->transfers ? ai->transfers->unbufferedDMASampleWidth : 0;
  for (tAIChannelExpert* channel : channels_) {
    if (status.isFatal()) break;
    // Channels without a conversion add no bytes, and their stored width is not touched.
    if (channel->isNoConversion()) continue;
    // The DMA width applies only when all three hold: the channel's device flag is clear, the
    // transfer is unbuffered and the mechanism is DMA. In any other case samples have the FIFO
    // width.
    const bool fromFIFO = channel->getDeviceFlag() != 0 || buffered != 0 || transferMechanism != kMechanismDMA;
    const u32 width = fromFIFO ? fifoWidth : dmaWidth;
    channel->setSampleWidth(width);
    sum += width;
  }
  return sum;
}

void tAIDigitizerSubExpert::assignSampleTimes(nQVTNR100::f64k& firstSampleTime, const nQVTNR100::f64k& spacing,
                                              tStatus2& status) {
  // firstSampleTime is also an output: it ends as the time that would follow the last channel. A
  // start of 0 and a spacing of 10 with three channels assigns 0, 10 and 20, and leaves 30 for the
  // caller.
  if (status.isFatal()) return;
  for (tAIChannelExpert* channel : channels_) {
    channel->setSampleTime(firstSampleTime, status);
    if (status.isFatal()) continue;
    // Without a known spacing only the first channel gets the start time; later ones get a default
    // f64k, since no time can be derived for them.
    if (firstSampleTime.known && spacing.known)
      firstSampleTime.value += spacing.value;
    else
      firstSampleTime = nQVTNR100::f64k{};
  }
}

// ---------------------------------------------------------------------------------------------
// Running changes

nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry* tAIDigitizerSubExpert::beginRunningChange(
    const tWideString& channelName, nQVMRL100::tDelegatingControlParameterBlock& block, tStatus2& status) {
  const u32 position = findChannelIndex(channelName, status);
  if (status.isFatal()) return nullptr;
  // Channels of one group share an entry: with two channels per entry, positions 4 and 5 both lead
  // to entry 2, so a change made through either applies to both. A group size of 0 is treated as 1
  // to avoid dividing by zero.
  const u32 index = position / (channelsPerEntry_ ? channelsPerEntry_ : 1);
  nQVTNR100::tAIScanningFrontEndSettings& record = frontEnd_.getSettings();
  // Catches a change that arrives while the list has no such entry, for example when it is still
  // empty.
  if (index >= record.scanList.size()) {
    QVTNR_RAISE(status, kStatusIndexOutOfRange);
    return nullptr;
  }
  // The index has to be the first value in the block; callers append their own values behind it.
  // The returned entry must not be altered until the control has succeeded.
  block.writeU32(index, status);
  return record.scanList[index];
}

bool tAIDigitizerSubExpert::sendRunningChange(u32 code, nQVMRL100::tFixedSizeControlParameterBlock& input,
                                              tStatus2& status) {
  // The control is given room for a four-byte answer, but its content is not read.
  u8 answer[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock output(answer, sizeof answer);
  if (isMissing(manager_, status)) return false;
  manager_->sendControl({frontEnd_.getPrimitiveID(), code}, &input, &output, status);
  if (status.isNotFatal() && frontEnd_.getSettings().scanList.failed())
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kFrontEndSettingsSource, kLineEntryList);
  // True means that the control went through; only then do callers update their copy of the entry.
  return status.isNotFatal();
}

void tAIDigitizerSubExpert::rangeChanged(const tWideString& channelName, const nQVTNR100::tExactInterval* newInterval,
                                         tStatus2& status) {
  if (status.isFatal() || isMissing(newInterval, status)) return;
  // Four bytes for the entry index plus two interval ends of eight bytes each: an i32 mantissa, a
  // u16 exponent and a u16 unit.
  u8 bytes[20] = {};
  nQVMRL100::tFixedSizeControlParameterBlock input(bytes, sizeof bytes);
  nQVMRL100::tDelegatingControlParameterBlock block(input);
  nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry* entry = beginRunningChange(channelName, block, status);
  if (!entry) return;
  // The low end is written before the high end, and the fields are written one by one, so the
  // layout does not depend on how the struct is padded.
  for (const nQVTNR100::tExactValue* end : {&newInterval->low, &newInterval->high}) {
    block.writeI32(end->mantissa, status);
    block.writeU16(static_cast<u16>(end->exponent), status);
    block.writeU16(static_cast<u16>(end->unit), status);
  }
  // The stored range follows the device only after success, so a refused change leaves the
  // settings describing what is still in effect.
  if (sendRunningChange(kControlRangeChange, input, status)) entry->range = *newInterval;
}

void tAIDigitizerSubExpert::inputCodesChanged(const tWideString& channelName, u32 firstCode, u32 secondCode,
                                              tStatus2& status) {
  if (status.isFatal()) return;
  // Three u32 values: the entry index, the first code and the second code.
  u8 bytes[12] = {};
  nQVMRL100::tFixedSizeControlParameterBlock input(bytes, sizeof bytes);
  nQVMRL100::tDelegatingControlParameterBlock block(input);
  nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry* entry = beginRunningChange(channelName, block, status);
  if (!entry) return;
  block.writeU32(firstCode, status);
  block.writeU32(secondCode, status);
  if (!sendRunningChange(kControlCodesChange, input, status)) return;
  entry->value6 = static_cast<i32>(firstCode);
  entry->value5 = static_cast<i32>(secondCode);
}

void tAIDigitizerSubExpert::channelChanged(const tWideString& channelName, tStatus2& status) {
  const u32 position = findChannelIndex(channelName, status);
  // Only the channel's own input scaling is committed again; no control is sent and the scan list
  // entry stays as it is.
  if (status.isNotFatal()) channels_[position]->recommitInputScaling(status);
}

// ---------------------------------------------------------------------------------------------
// Scan list

void tAIDigitizerSubExpert::buildScanList(tAISharedSettingsBlock& shared, tNameAttribute* startSource,
                                          tNameAttribute* referenceSource, tNameAttribute* pauseSource,
                                          tAnalogTriggerSourceRecord*& triggerSource, tScanListResult& result,
                                          tStatus2& status) {
  // Call this after the channels have been put in their final order, since groups, the last-entry
  // mark and the first-channel trigger rule all go by position.
  if (status.isFatal()) return;
  shared.anySet6177 = 0;
  shared.anyUserSet6284 = 0;
  shared.anySet6283 = 0;
  // The count is handled as u32 from here on, so a larger list is refused instead of being cut
  // off.
  if (channels_.size() > 0xFFFFFFFFu) {
    status.setCode(kStatusValueTooLarge);
    return;
  }
  const u32 count = getChannelCount();
  shared.reference6146 = 0;
  result.channelCount = count;
  result.accessory = computeAccessoryTiming(count, status);
  checkTriggerSourceChannels(startSource, referenceSource, pauseSource, count, status);
  const u32 perEntry = computeChannelsPerEntry(status);
  // computeChannelsPerEntry returns 0 only together with an error, so past this point perEntry is
  // at least 1 and can be used as a divisor.
  if (status.isFatal()) return;
  result.channelsPerEntry = perEntry;
  channelsPerEntry_ = perEntry;
  // Without any trigger source the caller's pointer is cleared, so no channel can be taken for the
  // source below.
  if (!startSource && !referenceSource && !pauseSource) triggerSource = nullptr;

  // One description serves the whole loop, and settings holds pointers to state outside it. What
  // one channel's buildScanEntry stores there is still present when the next channel is built.
  tAIChannelScanDescription description{};
  u32 firstChannel = 1;
  u32 anySet6146 = 0;
  tWideString frontEndInput;
  const tExcitationRecord* excitation = &kDefaultExcitationRecord;
  if (frontEndInput.failed()) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineFrontEndInput);
  const tSharedChannelSettings settings{&firstChannel,          &shared.anySet6177,    &shared.reference6177,
                                        &shared.anyUserSet6284, &shared.reference6284, &anySet6146,
                                        &shared.reference6146,  &shared.anySet6283,    &shared.reference6283,
                                        &shared.anySet8972,     &shared.reference8972, &frontEndInput,
                                        &excitation};
  nQVTNR100::tAIScanningFrontEndSettings& record = frontEnd_.getSettings();
  // Emptying the list first makes a repeated build replace the entries instead of adding to them.
  record.clearEntries(status);

  // The group size divides the count evenly: 6 channels at 2 per entry give lastGroup 2, and
  // channel 4 makes the entry marked as last. With no channels the subtraction wraps round, but
  // the loop does not run and the value is not used.
  const u32 lastGroup = count / perEntry - 1;
  u32 anyConverted = 0;
  for (u32 i = 0; i < count; ++i) {
    tAIChannelExpert& channel = *channels_[i];
    const tWideString& name = channel.getName();
    // A channel counts as the source only if a trigger attribute names it and there is a record to
    // fill. The source then passes the record's fields to buildScanEntry; all others pass nulls.
    const bool source = (names(startSource, name, status) || names(referenceSource, name, status) ||
                         names(pauseSource, name, status)) &&
                        triggerSource;
    if (status.isNotFatal()) {
      if (source)
        channel.buildScanEntry(&description, settings, &triggerSource->parentScaler, &triggerSource->validRange,
                               &triggerSource->thirdCode, &triggerSource->coupling, &triggerSource->interval, status);
      else
        channel.buildScanEntry(&description, settings, nullptr, nullptr, nullptr, nullptr, nullptr, status);
    }
    checkRepeatedChannelCoupling(i, channel.terminal().getPhysicalChannelName(), status);
    if (!channel.isNoConversion()) anyConverted = 1;
    if (source) triggerSource->channelExpert = &channel;
    // Only the first channel of a group adds an entry, yet every channel is built and checked,
    // because each may contribute to the shared settings.
    if (i % perEntry == 0) record.addEntry(makeEntry(description, i / perEntry == lastGroup ? 1 : 0, status), status);
  }
  // An empty channel list ends here too, since nothing set anyConverted.
  if (!anyConverted && status.isNotFatal()) raiseAtLine(status, kStatusNothingConverted, kSource, kLineNothingConverted);

  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEndDescriptor();
  f64 period = 0.0;
  // A nonzero reference6146 selects the filtered conversion rate, and a board without one reports
  // an unsupported case. Rounding up keeps the interval from being shorter than the conversion: a
  // rate of 30000 gives 33333.3 and becomes 33334 ns.
  if (shared.reference6146 != 0) {
    if (fe && fe->filteredConversionRate)
      period = std::ceil(1e9 / *fe->filteredConversionRate);
    else
      status.setCode(kStatusUnsupportedCase);
  } else if (subsystem_ && board_->timebase) {
    // Converts timebase ticks to nanoseconds: 16 ticks of a 20 MHz timebase give 800.
    period = std::ceil(subsystem_->convertPeriodSeveralChannels * 1e9 / board_->timebase->masterTimebaseRate);
  }
  // The value is limited before the cast, because converting a double outside the u32 range is
  // undefined. Longer periods stay at the maximum, about 4.29 seconds.
  const u32 nanoseconds = period > 4294967295.0 ? 0xFFFFFFFFu : period < 0.0 ? 0u : static_cast<u32>(period);
  if (status.isNotFatal()) record.intervalNanoseconds = nanoseconds;

  // One channel that uses auto zero once makes the reported count one larger, so 8 channels are
  // reported as 9. The scan list itself gets no additional entry.
  if (fe && fe->autoZero < 0) {
    bool autoZeroOnce = false;
    for (tAIChannelExpert* channel : channels_)
      autoZeroOnce = autoZeroOnce || channel->getAutoZeroCode(status) == kAutoZeroOnce;
    if (autoZeroOnce) result.channelCount = count + 1;
  }
  frontEnd_.publish(status);
  adc_.publish(status);
}

tAccessoryTiming tAIDigitizerSubExpert::computeAccessoryTiming(u32 channelCount, tStatus2& status) {
  tAccessoryTiming timing;
  // Kind 0, a missing master or an empty protocol list all give the default timing.
  if (status.isFatal() || frontEndKind_ == 0 || !master_) return timing;
  const nQVPAL100::tVector<nQVSCI100::iSynchronousScanningProtocol*>& protocols = master_->getScanningProtocols();
  if (protocols.empty()) return timing;
  timing.mode = kAccessoryScanningProtocols;
  for (nQVSCI100::iSynchronousScanningProtocol* protocol : protocols) {
    if (!protocol) continue;
    const f64 interval = protocol->getMinimumInterval(status);
    // The largest of the protocols' minimum intervals wins, since the slowest one limits the whole
    // scan.
    if (interval > timing.minimumInterval) timing.minimumInterval = interval;
  }
  const u32 ticks = channelCount <= 1 ? subsystem_->convertPeriodOneChannel : subsystem_->convertPeriodSeveralChannels;
  const f64 boardMinimum = ticks / board_->timebase->masterTimebaseRate;
  // When the board needs longer than any protocol asks for, the protocols are told the board's
  // minimum. timing.minimumInterval still holds the protocols' own maximum afterwards.
  if (boardMinimum > timing.minimumInterval)
    for (nQVSCI100::iSynchronousScanningProtocol* protocol : protocols)
      if (protocol) protocol->setInterval(boardMinimum, status);
  for (tAIChannelExpert* channel : channels_) {
    nQVSCI100::tTrackHoldProtocol* trackHold = channel->getTrackHoldProtocol();
    if (!trackHold || status.isFatal()) continue;
    const f64 a = trackHold->getTrackHoldTime(status);
    // The two times are maximized separately and may come from different channels. Either one
    // exceeding its starting value switches the mode from scanning protocols to track-and-hold.
    if (a > timing.trackHoldTimeA) {
      timing.trackHoldTimeA = a;
      timing.mode = kAccessoryScanningTrackHold;
    }
    const f64 b = trackHold->getTrackHoldDelay(status);
    if (b > timing.trackHoldTimeB) {
      timing.trackHoldTimeB = b;
      timing.mode = kAccessoryScanningTrackHold;
    }
  }
  return timing;
}

void tAIDigitizerSubExpert::checkTriggerSourceChannels(tNameAttribute* startSource, tNameAttribute* referenceSource,
                                                       tNameAttribute* pauseSource, u32 channelCount,
                                                       tStatus2& status) {
  // With no channels nothing is checked, which also makes the access to channels_[0] below valid.
  if (status.isFatal() || channelCount == 0) return;
  tNameAttribute* const attributes[3] = {startSource, referenceSource, pauseSource};
  // An absent source starts as found, so it neither keeps the search going nor gets reported as
  // missing.
  bool found[3] = {!startSource, !referenceSource, !pauseSource};
  for (tAIChannelExpert* channel : channels_) {
    if (found[0] && found[1] && found[2]) break;
    for (u32 k = 0; k < 3; ++k)
      if (!found[k] && names(attributes[k], channel->getName(), status)) found[k] = true;
  }

  i32 code = 0;
  tNameAttribute* failing = nullptr;
  // If several sources are missing, the first in the order start, reference, pause is reported.
  for (u32 k = 0; k < 3 && !failing; ++k)
    if (!found[k]) {
      code = kStatusTriggerSourceNotInTask;
      failing = attributes[k];
    }
  // These kinds add rules about position and count: the start source must be the first channel,
  // and a reference or pause source is accepted only when the task has a single channel. A
  // reference source among two channels gives kStatusReferenceTriggerSeveralChannels.
  if (!failing && frontEndKind_ != 0) {
    if (startSource && !names(startSource, channels_[0]->getName(), status)) {
      code = kStatusStartTriggerNotFirstChannel;
      failing = startSource;
    } else if (referenceSource && channelCount > 1) {
      code = kStatusReferenceTriggerSeveralChannels;
      failing = referenceSource;
    } else if (pauseSource && channelCount > 1) {
      code = kStatusPauseTriggerSeveralChannels;
      failing = pauseSource;
    }
  }
  if (!failing || status.isFatal()) return;

  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  tStatus2 filling;
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, failing->getID());
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, failing->get(status),
                                                description, filling);
  // For the two count errors the number of channels explains the problem; for the others the
  // report lists the sources that would have been accepted.
  if (code == kStatusReferenceTriggerSeveralChannels || code == kStatusPauseTriggerSeveralChannels) {
    description.addU32Item(kKeyChannelCount, channelCount);
  } else {
    nQVPAL100::tVector<tWideString> sources;
    collectAllowedTriggerSources(sources, status);
    if (status.isFatal()) return;
    nQVPAL100::tVector<nQVPAL100::tWString> values;
    bool copied = values.reserve(sources.size());
    for (std::size_t i = 0; copied && i < sources.size(); ++i) copied = values.push_back(sources[i]);
    // If the copy runs out of memory the list is left out, and the trigger error is still raised
    // without it.
    if (copied) {
      const nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString> list(values, filling);
      description.addReportItem(kKeyAllowedTriggerSources, list, filling);
    }
  }
  raiseAtLine(status, code, kSource, kLineTriggerSource, &description);
}

void tAIDigitizerSubExpert::collectAllowedTriggerSources(nQVPAL100::tVector<tWideString>& sources, tStatus2& status) {
  if (status.isFatal()) return;
  sources.clear();
  // Mirrors the rule in checkTriggerSourceChannels: outside kind 0 only the first channel can be a
  // start source, so only its name is offered.
  const std::size_t channelNames = frontEndKind_ != 0 ? (channels_.empty() ? 0 : 1) : channels_.size();
  for (std::size_t i = 0; i < channelNames; ++i) {
    // Two failures are possible: the list cannot grow, or the string copied into it could not get
    // its memory. The second shows only in the stored copy.
    if (!sources.push_back(channels_[i]->getName()) || sources.back().failed()) {
      raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineChannelNameList);
      return;
    }
  }
  const nQVTNR100::tBoardAnalogTriggerDescriptor* trigger = board_ && board_->ai ? board_->ai->analogTrigger : nullptr;
  if (!trigger || !trigger->terminalNames) return;
  // The table of terminal names ends with a null pointer.
  for (const char* const* terminal = trigger->terminalNames; *terminal; ++terminal) {
    tWideString wide;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = *terminal; *c; ++c) wide.append(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    if (wide.failed() || !sources.push_back(wide) || sources.back().failed()) {
      raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineTerminalNameList);
      return;
    }
  }
}

u32 tAIDigitizerSubExpert::computeChannelsPerEntry(tStatus2& status) {
  if (status.isFatal()) return 0;
  if (frontEndKind_ == 0) return 1;
  if (channels_.size() > 0xFFFFFFFFu) {
    status.setCode(kStatusValueTooLarge);
    return 0;
  }
  const u32 count = getChannelCount();
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEndDescriptor();
  const u32 depth = fe && fe->multiplexer ? fe->multiplexer->scanListDepth : 0;
  // As long as the list has room, each channel gets its own entry; sharing is tried only when
  // there are more channels than entries.
  if (count <= depth) return 1;

  // g is the common divisor of the finished runs of channels with equal settings, with 0 meaning
  // that none has finished yet. For settings A A A A B B the runs are 4 and 2, so g is 4, then 2.
  // With a depth of 4 the six channels fit in three entries.
  u32 g = 0;
  u32 run = 1;
  // The search stops once g is 1, because no further run can raise it again.
  for (u32 i = 0; i + 1 < count && g != 1; ++i) {
    const u32 same = channels_[i]->hasSameScanSettings(*channels_[i + 1], status);
    if (status.isFatal()) return 0;
    if (same) {
      ++run;
      continue;
    }
    g = g == 0 ? run : greatestCommonDivisor(g, run);
    run = 1;
  }
  // The last run has no differing neighbour to end it, so it is counted here; if all channels are
  // equal, g becomes the full count.
  if (g != 1) g = g == 0 ? run : greatestCommonDivisor(g, run);
  // Runs of 3 and 2 have divisor 1, so five channels need five entries and fail at a depth of 4.
  if (count / g <= depth) return g;

  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  description.addU32Item(kKeyNumberOfChannels, count);
  description.addU32Item(kKeyScanListDepth, depth);
  raiseAtLine(status, kStatusTooManyScanEntries, kSource, kLineTooManyEntries, &description);
  return 0;
}

void tAIDigitizerSubExpert::checkRepeatedChannelCoupling(u32 position, const tWideString& physicalChannelName,
                                                         tStatus2& status) {
  // The check applies only to boards that ask for it, and below only to physical channels whose
  // flags equal kRepeatedChannelMode.
  if (status.isFatal() || !board_ || !board_->ai || !board_->ai->repeatedChannelCheck || !board_->channels) return;
  const nQVTNR100::tChannelDescriptor* descriptor =
      nQVTNRLP100::findPhysicalChannelDescriptor(*board_->channels, physicalChannelName.c_str(), status);
  if (!descriptor || descriptor->channelFlags != kRepeatedChannelMode) return;
  tAIChannelExpert& channel = *channels_[position];
  nQVMEL200::tAttribute<i32>* coupling = couplingAttribute(channel, status);
  if (!coupling) return;
  for (u32 i = 0; i < getChannelCount(); ++i) {
    if (i == position) continue;
    tAIChannelExpert& other = *channels_[i];
    if (!(other.terminal().getPhysicalChannelName() == physicalChannelName)) continue;
    nQVMEL200::tAttribute<i32>* otherCoupling = couplingAttribute(other, status);
    if (!otherCoupling) return;
    const i32 otherValue = otherCoupling->get(status);
    const i32 value = coupling->get(status);
    // The first other channel with this name settles the result. That is enough because
    // buildScanList calls this for every position, so each repeat is compared with the earliest
    // one: couplings 1, 1, 2 are caught at the third channel.
    if (otherValue == value || status.isFatal()) return;
    nQVMDBG100::tStatus2Description description;
    tStatus2 filling;
    nQVTNR100::nQVMORWEN_1_0::addHeaderItem(kHeaderCouplingsDiffer, description, filling);
    const struct {
      const tWideString& name;
      i32 coupling;
    } sides[2] = {{other.getName(), otherValue}, {channel.getName(), value}};
    // The report gives the other channel first and the checked one after a line break, each with
    // its name, the attribute and the coupling value.
    for (u32 s = 0; s < 2; ++s) {
      if (s == 1) description.addNewline(filling);
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kKeyChannelName, sides[s].name, description, filling);
      nQVTNR100::nQVMORWEN_1_0::addPropertyIDReportItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute,
                                                        kCouplingAttribute, description, filling);
      nQVTNR100::nQVMORWEN_1_0::addEnumReportItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, kCouplingAttribute,
                                                  sides[s].coupling, description, filling);
    }
    raiseAtLine(status, kStatusCouplingsDiffer, kSource, kLineCouplingsDiffer, &description);
    return;
  }
}
}  // namespace nQVTNX100
