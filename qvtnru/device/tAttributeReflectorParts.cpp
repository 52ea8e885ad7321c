// The analog-output, digital and counter parts of the attribute reflector.
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/reflectorAnswers.h"
#include "qvtnru/device/tAttributeReflector.h"

namespace nQVTNR100 {
using namespace nReflector;

namespace {
// The port-usage numbers are used in two ways: they are searched for in a channel's usage list,
// and getLinesInPort also uses them as an index into kUsageTypes.
constexpr u32 kUsagePortRead = 31;
constexpr u32 kUsagePortWrite = 32;
constexpr u32 kAOUsageRanges = 15;
constexpr u32 kAOUsagePair = 14;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Analog output

void tAttributeReflector::getAOAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                                         nQVMDBG100::tStatus2& status) {
  // Needs board_ to be set. A board without an analog-output record leaves every ID unhandled, so
  // the parts after this one still get their turn.
  const tBoardAODescriptor* ao = board_->ao;
  if (handled || !ao) return;
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  // Guards the divisions below: it is true only when a timebase exists and the minimum period is
  // not zero.
  const bool updateClock = timebase && ao->minimumUpdatePeriod != 0;
  const tChannelDescriptor* const* aoChannels = board_->channels ? board_->channels->aoChannels : nullptr;
  switch (id) {
    case 9027:
      answer(sink, f64(ao->aoFIFODepth), handled, status);
      break;
    case 9028: {
      // 10390 is listed for any board with analog output; 10388 joins it only when there is an
      // update clock.
      tI32List list{10390};
      if (updateClock && !list.failed()) list.push_back(10388);
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 9029:
      // The sink gets 0.0 first, and that stands as the answer without an update clock. With one,
      // the rate follows: a master rate of 20,000,000 and a minimum period of 10 give 2,000,000.
      answer(sink, 0.0, handled, status);
      if (updateClock) answer(sink, timebase->masterTimebaseRate / ao->minimumUpdatePeriod, handled, status);
      break;
    case 9030:
      answer(sink, i32(ao->dacBits), handled, status);
      break;
    case 9031:
    case 9032: {
      const f64* values = id == 9031 ? ao->rangeOffsets : ao->rangeMagnitudes;
      // A missing table counts as zero entries, so the loop below never reads through a null
      // pointer.
      const u32 count = values ? (id == 9031 ? ao->rangeOffsetCount : ao->rangeMagnitudeCount) : 0;
      tF64List list;
      for (u32 i = 0; i < count; ++i)
        if (!list.push_back(values[i])) break;
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 9039:
      // A stored value of 0.0 is treated like a missing one: the ID stays unhandled.
      if (board_->auxiliary && board_->auxiliary->second && *board_->auxiliary->second != 0.0)
        answer(sink, *board_->auxiliary->second, handled, status);
      break;
    case 9044: {
      tI32List list{10264};
      // Each code depends on the one before: 10204 needs a nonzero transfer word, and 10054 needs
      // that and at least one DMA channel. A board with DMA channels but a zero transfer word
      // answers 10264 alone.
      if (ao->transferWord != 0 && !list.failed()) {
        list.push_back(10204);
        if (board_->interface && board_->interface->dmaChannelCount != 0 && !list.failed()) list.push_back(10054);
      }
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 9045:
    case 9046: {
      const bool high = id == 9045;
      // The sink first gets 0.0, which stands when neither flag is set. When both are set, the
      // bipolar limits win.
      answer(sink, 0.0, handled, status);
      if (ao->bipolarFlag)
        answer(sink, high ? ao->bipolarHigh : ao->bipolarLow, handled, status);
      else if (ao->unipolarFlag)
        answer(sink, high ? ao->unipolarHigh : ao->unipolarLow, handled, status);
      break;
    }
    case 10631:
      if (board_->timingChipTag == kTimingChipTagZRK && registrarNamed()) answerCodes(sink, {12491, 12489}, handled, status);
      break;
    case 10646:
      answer(sink, u32(updateClock ? 1 : 0), handled, status);
      break;
    case 10647:
      if (!timebase) break;
      // The alternative period takes precedence over the minimum one. When both are zero nothing
      // is answered, which also keeps a zero out of the divisor.
      if (ao->alternativeUpdatePeriod != 0)
        answer(sink, timebase->masterTimebaseRate / ao->alternativeUpdatePeriod, handled, status);
      else if (ao->minimumUpdatePeriod != 0)
        answer(sink, timebase->masterTimebaseRate / ao->minimumUpdatePeriod, handled, status);
      break;
    case 10648:
      // The slowest timebase over the largest divisor gives the lowest rate: 100,000 over 50,000
      // is 2.
      if (timebase && ao->largestUpdateDivisor != 0)
        answer(sink, slowestTimebaseRate() / ao->largestUpdateDivisor, handled, status);
      break;
    case 10651:
      if (listHasUsage(aoChannels, kAOUsageRanges) && ao->rangeMagnitudes && ao->rangeMagnitudeCount != 0) {
        tF64List list;
        // Ranges go out as a flat list of low and high pairs, unipolar ones first. Magnitudes 10
        // and 5 with both flags set give 0, 10, 0, 5, -10, 10, -5, 5. The flag sits in the loop
        // condition, so a clear flag skips its whole loop.
        for (u32 i = 0; ao->unipolarFlag && i < ao->rangeMagnitudeCount && !list.failed(); ++i)
          if (list.push_back(0.0)) list.push_back(ao->rangeMagnitudes[i]);
        for (u32 i = 0; ao->bipolarFlag && i < ao->rangeMagnitudeCount && !list.failed(); ++i)
          if (list.push_back(-ao->rangeMagnitudes[i])) list.push_back(ao->rangeMagnitudes[i]);
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 10652:
      if (listHasUsage(aoChannels, kAOUsagePair) && ao->pairRecord) {
        tF64List list{ao->pairRecord->low, ao->pairRecord->high};
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 10659: {
      tI32List list;
      // The answer depends on the channel, not just the board: a name that is not among the
      // analog-output channels raises -200197.
      if (findChannelByName(aoChannels, channel.view()))
        list.push_back(10083);
      else
        QVTNR_RAISE(status, kStatusAttributeNotOffered);
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 12253:
      if (updateClock) {
        tI32List list = clockSources(ao->updateClockFlag != 0);
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Digital

void tAttributeReflector::getDigitalAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                                              nQVMDBG100::tStatus2& status) {
  // Unlike the analog-output part, this one also gives up on a status that is already fatal,
  // because several cases below read the status to learn whether their own lookup worked.
  if (handled || status.isFatal() || !board_->digital) return;
  const tBoardAuxiliaryDigital* record = board_->auxiliary ? board_->auxiliary->digital : nullptr;
  const tBoardReservedARecord* reserved = board_->reservedA;
  switch (id) {
    case 9033:
      if (record) answer(sink, record->firstWord, handled, status);
      break;
    case 9034: {
      // Compares the address of the channel table, not its contents, so a board counts as
      // four-port only if it points at this very table.
      const bool fourPorts = board_->channels && board_->channels->digitalChannels == kFourPortDigitalChannels;
      const std::u16string_view name = channel.view();
      // On a four-port board only names that begin with port0 get the stored word: "port0/line3"
      // is cut to "port0" and passes, while "port1" is answered with 0.
      if (fourPorts && !sameName(name.substr(0, 5), u"port0"))
        answer(sink, u32(0), handled, status);
      else if (record)
        answer(sink, record->secondWord, handled, status);
      break;
    }
    case 9050:
      if (record) answer(sink, record->thirdWord, handled, status);
      break;
    case 9040:
      if (record) answer(sink, record->firstValue, handled, status);
      break;
    case 9041:
      if (record) answer(sink, record->secondValue, handled, status);
      break;
    case 10649:
    case 10650:
      // The usage check comes first, so a board with no channel of that usage raises -200197 even
      // when the reserved record is missing.
      if (testBoardPorts(id == 10649 ? kUsagePortRead : kUsagePortWrite, status) && reserved)
        answer(sink, id == 10649 ? reserved->firstValue : reserved->secondValue, handled, status);
      break;
    case 10660:
    case 10663: {
      // Set before the lookup so that a failure counts as handled: the caller then sees the
      // lookup's own status, and the remaining parts return at once.
      handled = true;
      const u32 lines = getLinesInPort(id == 10660 ? kUsagePortRead : kUsagePortWrite, channel, status);
      if (status.isNotFatal()) answer(sink, lines, handled, status);
      break;
    }
    case 10661:
    case 10664: {
      handled = true;
      const bool supported = testPort(id == 10661 ? kUsagePortRead : kUsagePortWrite, channel, status);
      // False from testPort has two meanings. With a fatal status the channel was not resolved and
      // nothing is answered; otherwise the port exists without support, and the answer is 0.
      if (status.isNotFatal()) answer(sink, u32(supported ? 1 : 0), handled, status);
      break;
    }
    case 10662:
      handled = true;
      // Called only for its status: the result is dropped, so a channel that resolves to a read
      // port is answered with 0 whether or not the port is supported.
      testPort(kUsagePortRead, channel, status);
      if (status.isNotFatal()) answer(sink, u32(0), handled, status);
      break;
    case 12256:
    case 12257:
      // Here handled is not set in advance, so a port that resolves but lacks support leaves the
      // ID unhandled with no error raised at this point.
      if (testPort(id == 12256 ? kUsagePortRead : kUsagePortWrite, channel, status)) {
        tI32List list = clockSources(reserved && reserved->flag);
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 12362:
    case 12363:
      answer(sink, u32(0), handled, status);
      break;
    default:
      break;
  }
}

// Looks the channel up in the catalogue alone. An unknown name and a known channel without the
// usage both raise -200197, and `port` is written only on success.
bool tAttributeReflector::findPortOfChannel(u32 usage, const nQVPAL100::tWString& channel, u32& port,
                                            nQVMDBG100::tStatus2& status) const {
  const tChannelDescriptor* c =
      board_->channels ? findChannelByName(board_->channels->digitalChannels, channel.view()) : nullptr;
  if (!c || !holdsCode(c->usages, usage, kUsageEnd)) {
    QVTNR_RAISE(status, kStatusAttributeNotOffered);
    return false;
  }
  port = c->portIndex;
  return true;
}

// Resolves the channel to a port index in up to two tries, first by the name as given and then by
// the first line of the port it names. Returns false both on failure and for a port without
// support, so callers must read the status to tell them apart.
bool tAttributeReflector::testPort(u32 usage, const nQVPAL100::tWString& channel, nQVMDBG100::tStatus2& status) {
  u32 port = 0;
  if (!findPortOfChannel(usage, channel, port, status)) {
    // The name may denote a port whose lines the catalogue lists: try its first line.
    nQVMDBG100::tStatus2 own;
    // The second try runs on its own status, so its failures never reach the caller, who keeps the
    // error of the first try.
    if (nQVMHWCF100::tDeviceConfiguration* devices = getDeviceConfiguration(own)) {
      nQVMHWCF100::tNameList names;
      devices->expandPortPhysicalChannel(device_, channel, names, own);
      nQVPAL100::tWString name;
      // With no more than one expanded name the given name is tried again. If "port1" expands to
      // eight lines, the first of them is looked up and its port index is used.
      if (!name.assign(names.size() > 1 ? names[0].view() : channel.view())) QVTNR_RAISE(own, nQVPAL100::kStatusMemoryFull);
      // The first error is cleared only when the second try succeeded and that error was -200197.
      // Any other code, such as one the caller brought in, is left alone.
      if (own.isNotFatal() && findPortOfChannel(usage, name, port, own) && own.isNotFatal() &&
          status.getCode() == kStatusAttributeNotOffered)
        status.clear();
    }
  }
  if (status.isFatal()) return false;
  return portSupportsUsages(port);
}

// Has three outcomes: true when some channel with the usage sits on a supported port, false
// without an error when such channels exist but none of their ports is supported, and false with
// -200197 when no channel has the usage.
bool tAttributeReflector::testBoardPorts(u32 usage, nQVMDBG100::tStatus2& status) const {
  const tChannelDescriptor* const* channels = board_->channels ? board_->channels->digitalChannels : nullptr;
  if (!channels) {
    QVTNR_RAISE(status, kStatusAttributeNotOffered);
    return false;
  }
  bool held = false;
  // The channel table ends with a null pointer.
  for (; *channels; ++channels) {
    if (!holdsCode((*channels)->usages, usage, kUsageEnd)) continue;
    held = true;
    if (portSupportsUsages((*channels)->portIndex)) return true;
  }
  if (!held) QVTNR_RAISE(status, kStatusAttributeNotOffered);
  return false;
}

bool tAttributeReflector::portSupportsUsages(u32 port) const {
  const tBoardPortHardware* const* ports = board_->digital ? board_->digital->ports : nullptr;
  if (!ports) return false;
  // Walks to the null entry at the end instead of indexing directly, so an index past the end
  // gives false: with three ports, port 5 stops the loop at entry 3.
  for (u32 i = 0; ports[i]; ++i)
    if (i == port) return ports[i]->usageSupported != 0;
  return false;
}

// Counts the lines through the hardware configuration, then returns the count only if the port is
// also listed for the usage. Every failure ends in 0 with an error raised.
u32 tAttributeReflector::getLinesInPort(u32 usage, const nQVPAL100::tWString& channel, nQVMDBG100::tStatus2& status) {
  nQVMHWCF100::tDeviceConfiguration* devices = getDeviceConfiguration(status);
  const u32 lines = devices ? devices->getNumLinesInPort(device_, channel, status) : 0;
  // Rejects a name that covers a single line, and also catches a missing device configuration,
  // whose count is 0. The calls through `devices` below depend on this return.
  if (lines < 2) {
    QVTNR_RAISE(status, kStatusAttributeNotOffered);
    return 0;
  }
  nQVPAL100::tWString identifier;
  devices->getDeviceIdentifier(device_, identifier, status);
  const nQVPAL100::tVector<u32> usageTypes{kUsageTypes[usage]};
  nQVMHWCF100::tNameList fullNames, names;
  if (usageTypes.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  devices->getFilteredDevicePhysicalChannelsFromUsageType(identifier, usageTypes, 1, fullNames, names, status);
  // Listed names carry the device in front, so the channel gets the same prefix before the
  // comparison: identifier "Dev1" and channel "port0" become "Dev1/port0".
  nQVPAL100::tWString full(identifier);
  full.append(u'/');
  full.append(channel.view());
  if (full.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  if (status.isNotFatal())
    for (const auto& listed : fullNames)
      if (sameName(listed.view(), full.view())) return lines;
  QVTNR_RAISE(status, kStatusAttributeNotOffered);
  return 0;
}

// Returns null without raising anything when no configuration was opened. testPort then skips its
// second try, and getLinesInPort raises -200197.
nQVMHWCF100::tDeviceConfiguration* tAttributeReflector::getDeviceConfiguration(nQVMDBG100::tStatus2& status) {
  return configuration_ ? configuration_->getDeviceConfiguration(status) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Counters

void tAttributeReflector::getCounterAttribute(u32 id, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status) {
  if (handled) return;
  // Answered before the timing-chip test, so this ID works for boards with any chip as long as the
  // auxiliary record holds the value.
  if (id == 9042) {
    if (board_->auxiliary && board_->auxiliary->third) answer(sink, *board_->auxiliary->third, handled, status);
    return;
  }
  // The remaining counter IDs belong to one timing chip; on other boards they stay unhandled.
  if (board_->timingChipTag != kTimingChipTagZRK || status.isFatal()) return;
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  const bool divisors = timebase && timebase->divisors;
  const bool registrar = registrarNamed();
  switch (id) {
    case 9035:
      if (registrar && divisors) {
        tF64List list;
        // The divisor list ends with 0, which must therefore never reach the division. A master
        // rate of 100,000,000 with divisors 1, 5, 1000, 0 gives 100,000,000, 20,000,000 and
        // 100,000.
        for (const u32* d = timebase->divisors; *d != 0; ++d)
          if (!list.push_back(timebase->masterTimebaseRate / *d)) break;
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 9036:
    case 10655:
    case 10657:
      if (registrar) answer(sink, u32(24), handled, status);
      break;
    case 9506:
      // Does not ask for the registrar, unlike most counter IDs here; the chip tag is enough.
      answer(sink, i32(13590), handled, status);
      break;
    case 10634:
      if (registrar) answerCodes(sink, {12489}, handled, status);
      break;
    case 10635:
      if (registrar) answerCodes(sink, {12491, 12489}, handled, status);
      break;
    case 10654:
    case 12123:
      if (registrar) answer(sink, u32(1), handled, status);
      break;
    case 10656:
    case 10658:
      if (registrar && divisors) answer(sink, fastestTimebaseRate(), handled, status);
      break;
    case 12138:
      answer(sink, u32(0), handled, status);
      break;
    case 12254:
      if (registrar) answerCodes(sink, {10178, 10123, 12522}, handled, status);
      break;
    case 12255:
      if (registrar) answerCodes(sink, {12522}, handled, status);
      break;
    default:
      break;
  }
}
}  // namespace nQVTNR100
