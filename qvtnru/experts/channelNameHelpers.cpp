/*
 * Splits, checks and rebuilds channel names for callers that accept both the bare and the
 * device-qualified form. Splitting yields a heap-allocated pair that the check and qualify
 * functions only read, and the caller gives it back through the matching delete function. A null
 * device part means that the name had no separator, while a null channel part means that its
 * allocation failed, so the functions test for both.
 */
#include "qvtnru/experts/channelNameHelpers.h"

#include <new>

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

namespace {
// A heap string holding `text`; null with -50352 when it or its characters cannot be allocated.
tName* newName(std::u16string_view text, tStatus2& status) {
  // The memory comes from the platform allocator and the object is placed into it, so it must be
  // destroyed by hand and returned to the same allocator; a plain delete would not match. A string
  // whose characters could not be allocated is undone here, so callers see either a usable name or
  // null.
  void* mem = nQVPAL100::memAllocate(sizeof(tName), nullptr);
  tName* name = mem ? ::new (mem) tName(text) : nullptr;
  if (name && name->failed()) {
    name->~tName();
    nQVPAL100::memFree(name);
    name = nullptr;
  }
  if (!name) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return name;
}

void deleteName(tName* name) {
  if (!name) return;
  name->~tName();
  nQVPAL100::memFree(name);
}

bool sameChannel(const tName& channel, const char16_t* entry) {
  // A catalogue entry without a name compares as empty text.
  const std::u16string_view e(entry ? entry : u"");
  return nQVTNR100::compareCaseInsensitive(channel.data(), channel.data() + channel.size(), e.data(),
                                           e.data() + e.size()) == 0;
}
}  // namespace

void convertToNarrowString(const nQVPAL100::tWString& text, nQVPAL100::tString& result, tStatus2& status) {
  if (status.isFatal()) return;
  if (text.failed()) return QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  nQVTNR100::withStatusRecord(status,
                              [&](nQVTNR100::tStatusRecord& record) { nQVTNR100::nString::wideToMultiByte(text, result, record); });
}

tDeviceQualifiedName* splitDeviceQualifiedName(tName name, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (name.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  const std::u16string_view text = name.view();
  // For "dev7/ao0" the separator is at 4, so the device is "dev7" and the channel "ao0". Only the
  // first separator counts: "a/b/c" gives "a" and "b/c". A leading one gives an empty device part,
  // which is not the same as a null one.
  const i64 slash = nQVTNR100::findCaseInsensitive(text.data(), text.size(), 0, u"/", 1);
  tName* channel = newName(slash < 0 ? text : text.substr(static_cast<std::size_t>(slash) + 1), status);
  tName* device = slash < 0 ? nullptr : newName(text.substr(0, static_cast<std::size_t>(slash)), status);
  void* mem = nQVPAL100::memAllocate(sizeof(tDeviceQualifiedName), nullptr);
  // Without the pair nobody would own the parts, so both are released here; either may be null.
  if (!mem) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    deleteName(channel);
    deleteName(device);
    return nullptr;
  }
  return ::new (mem) tDeviceQualifiedName{channel, device};
}

void deleteDeviceQualifiedName(tDeviceQualifiedName* name) {
  if (!name) return;
  deleteName(name->channel);
  deleteName(name->device);
  nQVPAL100::memFree(name);
}

bool isBoardPhysicalChannel(const tDeviceQualifiedName& name, const nQVTNR100::tBoardDescriptor& board,
                            tStatus2& status) {
  const nQVTNR100::tBoardChannelList* lists = board.channels;
  if (status.isFatal() || !lists || !name.channel) return false;
  // Each list ends with a null entry, and a list that is itself null is skipped. The search stops
  // at the first match.
  const nQVTNR100::tChannelDescriptor* const* walk[] = {
      lists->aoChannels,      lists->aiChannels,      lists->internalAIChannels,
      lists->internalAIChannels2, lists->digitalChannels, lists->counterChannels};
  for (const nQVTNR100::tChannelDescriptor* const* list : walk) {
    for (; list && *list; ++list) {
      if (status.isFatal()) return false;
      if (sameChannel(*name.channel, (*list)->name)) return true;
    }
  }
  return false;
}

bool isNameOnDevice(const tDeviceQualifiedName& name, nQVORB100::tGUID device, nQVMRU220::iTerminalUtilities* utilities,
                    tStatus2& status) {
  if (!name.device) return true;
  // A pair whose channel part could not be allocated names nothing.
  if (!name.channel || !utilities) return false;
  // The utilities are given the form with a leading separator, so "dev7" and "ao0" become
  // "/dev7/ao0".
  nQVPAL100::tWString text;
  if (!text.append(u'/') || !text.append(name.device->view()) || !text.append(u'/') ||
      !text.append(name.channel->view())) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return false;
  }
  nQVORB100::tGUID resolved;
  nQVPAL100::tString terminal;
  utilities->splitTerminalName(text, device, resolved, terminal, status);
  return resolved == device;
}

// The name's own device part is not consulted: the channel is qualified with the device passed in,
// so a caller that cares about a mismatch has to check it with isNameOnDevice.
tName qualifyChannelName(const tDeviceQualifiedName& name, nQVORB100::tGUID device,
                         nQVMRU220::iTerminalUtilities* utilities, tStatus2& status) {
  if (status.isFatal()) return tName();
  if (!name.channel || !utilities) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return tName();
  }
  nQVPAL100::tString narrow;
  convertToNarrowString(*name.channel, narrow, status);
  tName qualified;
  utilities->qualifyName(device, narrow, qualified, status);
  if (status.isFatal()) return tName();
  if (qualified.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return tName();
  }
  // Must precede the cut below, since taking a substring from position 1 of an empty view throws.
  // A result of "/dev7/ao0" is returned as "dev7/ao0".
  if (qualified.empty()) return tName();
  tName result(qualified.view().substr(1));
  if (result.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return tName();
  }
  return result;
}
}  // namespace nQVTNX100
