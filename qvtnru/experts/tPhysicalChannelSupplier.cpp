/*
 * Turns a board's catalogue entries into framework channel records. enumerate goes from device to
 * product number to board, and enumerateBoard walks the board's lists and hands each entry to
 * addChannel or addDigitalChannel. addChannel appends a blank record and fills it in place;
 * addDigitalChannel calls it first and then sets the digital fields on the same record. Errors
 * travel in the status, which is tested between steps, and records already appended stay in the
 * list.
 */
#include "qvtnru/experts/tPhysicalChannelSupplier.h"

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMHWCF100::tPhysicalChannelInfo;
using nQVMHWCF100::tValueList;
using nQVTNR100::tChannelDescriptor;

constexpr const char* kSource = "tPhysicalChannelSupplier";
constexpr i32 kLineClassCode = 138;

void memoryFull(tStatus2& status) { status.setCode(nQVPAL100::kStatusMemoryFull); }

// Maps a catalogue list up to its end code, skipping `skip`; a code the map lacks is -223744 and
// a 0 in its place, after which the walk stops.
template <std::size_t N, class T>
void mapList(const u32* list, u32 end, u32 skip, const T (&map)[N], tValueList& out, tStatus2& status) {
  // A null list runs no iteration and leaves `out` as it was.
  for (const u32* code = list; code; ++code) {
    // The end code is tested before the map is indexed, so it needs no slot in the map. A status
    // that is already fatal adds nothing.
    if (*code == end || status.isFatal()) break;
    if (*code == skip) continue;
    i32 value = 0;
    // The code is unsigned, so one comparison covers the whole range: with a map of 4 values,
    // codes 0 to 3 are looked up and 4 takes the error branch.
    if (*code < N)
      value = static_cast<i32>(map[*code]);
    else
      status.setCode(kStatusCatalogueCodeUnknown);
    if (!out.push_back(value)) memoryFull(status);
  }
}
}  // namespace

void tPhysicalChannelSupplier::enumerate(const nQVORB100::tGUID& device,
                                         nQVMHWCF100::tPhysicalChannelInfoList& channels,
                                         nQVMHWCF100::tMHWConfiguration& configuration, tStatus2& status) {
  if (status.isFatal()) return;
  u32 productID = 0;
  if (nQVMHWCF100::tDeviceConfiguration* devices = configuration.getDeviceConfiguration(status))
    devices->getProductNumber(device, productID, status);
  // Stops before a product number that could not be read is used to look up a board.
  if (status.isFatal()) return;
  if (const nQVTNR100::tBoardDescriptor* board = nQVTNR100::findBoard(productID, status))
    enumerateBoard(*board, device, channels, status);
}

void tPhysicalChannelSupplier::enumerateBoard(const nQVTNR100::tBoardDescriptor& board, const nQVORB100::tGUID& device,
                                              nQVMHWCF100::tPhysicalChannelInfoList& channels, tStatus2& status) {
  const nQVTNR100::tBoardChannelList* lists = board.channels;
  if (!lists) return;
  // The order here is the order of the records in `channels`.
  const tChannelDescriptor* const* const walk[] = {lists->aiChannels,  lists->internalAIChannels,
                                                   lists->internalAIChannels2, lists->aoChannels,
                                                   lists->digitalChannels, lists->counterChannels};
  for (const tChannelDescriptor* const* list : walk) {
    // A null list or a null entry ends this list only; the walk goes on with the next one.
    for (const tChannelDescriptor* const* entry = list; entry && *entry; ++entry) {
      if (status.isFatal()) return;
      // The digital list is recognised by its start pointer, so the comparison must use `list` and
      // not the advancing `entry`.
      if (list == lists->digitalChannels)
        addDigitalChannel(**entry, device, channels, status);
      else
        addChannel(**entry, device, channels, status);
    }
  }
}

void tPhysicalChannelSupplier::addChannel(const tChannelDescriptor& entry, const nQVORB100::tGUID& device,
                                          nQVMHWCF100::tPhysicalChannelInfoList& channels, tStatus2& status) {
  if (status.isFatal()) return;
  {
    // Appended blank and then filled through back(), so a later failure leaves a partly filled
    // record in the list.
    const tPhysicalChannelInfo record(status);
    if (!channels.push_back(record)) memoryFull(status);
  }
  // Without this test a failed push_back would let back() refer to an earlier record, or to none.
  if (status.isFatal()) return;
  tPhysicalChannelInfo& record = channels.back();
  if (!record.setName(entry.name ? entry.name.get() : u"")) memoryFull(status);

  tValueList configurations;
  mapList(entry.terminalConfigurations, nQVTNR100::kTerminalConfigurationEnd, nQVTNR100::kTerminalConfigurationNone,
          kTerminalConfigurationMap, configurations, status);
  if (!record.setSupportedTerminalConfigurationTypes(configurations)) memoryFull(status);

  if (!record.setExpert(entry.deviceExpertClass)) memoryFull(status);
  record.device = device;

  tValueList usages;
  // No usage code is skipped: the end code never reaches the skip test.
  mapList(entry.usages, nQVTNR100::kUsageEnd, nQVTNR100::kUsageEnd, kUsageTypeMap, usages, status);
  if (!record.setUsageTypes(usages)) memoryFull(status);

  record.lineEntryWord = entry.isLine;
  // Classes 0 to 2 are accepted. For 3, say, the record keeps the name, lists and device set
  // above, but the assignments below are not reached.
  if (entry.channelClass > 2) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineClassCode);
    return;
  }
  record.channelClass = entry.channelClass;
  // Analog and counter records keep these zeros; addDigitalChannel overwrites the line, port and
  // index fields, so it must run after this.
  record.lineFlag = 0;
  record.portIndex = 0;
  record.lineIndex = 0;
  for (u32& word : record.reservedWords) word = 0;
  record.portFlag = 0;
}

void tPhysicalChannelSupplier::addDigitalChannel(const tChannelDescriptor& entry, const nQVORB100::tGUID& device,
                                                 nQVMHWCF100::tPhysicalChannelInfoList& channels, tStatus2& status) {
  if (status.isFatal()) return;
  addChannel(entry, device, channels, status);
  if (status.isFatal()) return;
  // addChannel appended exactly one record, so the last one belongs to this entry.
  tPhysicalChannelInfo& record = channels.back();
  // The two flags are complementary for a 0 or 1 word: isPort 0 gives lineFlag 1 and portFlag 0,
  // isPort 1 gives 0 and 1.
  record.lineFlag = entry.isPort == 0 ? 1 : 0;
  record.portFlag = entry.isPort;
  record.portIndex = entry.portIndex;
  record.lineIndex = entry.lineIndex;

  nQVMHWCF100::tNameList expansion;
  for (const tChannelDescriptor* const* line = entry.lines; line && *line; ++line) {
    if (status.isFatal()) break;
    nQVTVXS100::tCaseInsensitiveBasicString name((*line)->name);
    // A string reports a failed copy through failed(), so that is checked before the name is moved
    // into the list.
    if (name.failed() || !expansion.push_back(std::move(name))) memoryFull(status);
  }
  if (!record.setExpansionList(expansion)) memoryFull(status);

  nQVMHWCF100::tNameList aliases;
  // A virtual call: a derived supplier can fill the list, while the version here leaves it empty.
  getAliases(entry, aliases, status);
  if (!record.setAliases(aliases)) memoryFull(status);
}

void tPhysicalChannelSupplier::getAliases(const tChannelDescriptor&, nQVMHWCF100::tNameList&, tStatus2&) {}
}  // namespace nQVTNX100
