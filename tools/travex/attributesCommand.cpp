// travex attributes MODEL: the device attributes that the library's attribute reflector answers for
// an emulated board, reached as the framework reaches it: the device client created by class name,
// initialized with the device's driver proxy, hands the reflector out.
#include <cstdio>
#include <memory>
#include <string>

#include "emulator/tEmulatedDevice.h"
#include "framework/dcl/tRecordingAttributeSink.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/host/attributeNames.h"
#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/iDriverClient.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
namespace {
// newObjectAs takes the class as a string, so the compiler cannot catch a misspelling; it would
// show only at run time, on the failure path of runAttributes.
constexpr const char* kDriverClientClass = "nQVTNR100::tDriverClient";

// Which physical channel a question names.
enum class eChannel { kNone, kAI, kAO, kLine, kPort };
// The id goes to the reflector unchanged. The channel kind decides which channel name goes with
// it, and kNone asks with an empty name.
struct tQuestion {
  u32 id;
  eChannel channel;
};
// Every attribute the reflector knows, in the order of its parts: its own, analog input, analog
// output, digital, counters.
constexpr tQuestion kQuestions[] = {
    {9020, eChannel::kNone},  {10628, eChannel::kNone}, {10629, eChannel::kNone}, {10739, eChannel::kNone},
    {10740, eChannel::kNone}, {10741, eChannel::kNone}, {10742, eChannel::kNone}, {10743, eChannel::kNone},
    {9016, eChannel::kNone},  {9017, eChannel::kNone},  {9018, eChannel::kNone},  {9019, eChannel::kNone},
    {9021, eChannel::kNone},  {9022, eChannel::kAI},    {9023, eChannel::kAI},    {9025, eChannel::kNone},
    {9026, eChannel::kAI},    {9038, eChannel::kNone},  {9043, eChannel::kNone},  {9047, eChannel::kNone},
    {10630, eChannel::kNone}, {12252, eChannel::kNone}, {10636, eChannel::kNone}, {10637, eChannel::kNone},
    {10638, eChannel::kNone}, {10639, eChannel::kNone}, {10640, eChannel::kNone}, {10641, eChannel::kNone},
    {10773, eChannel::kNone}, {10774, eChannel::kNone}, {10644, eChannel::kNone}, {10645, eChannel::kNone},
    {10697, eChannel::kNone}, {10699, eChannel::kNone}, {9027, eChannel::kNone},  {9028, eChannel::kNone},
    {9029, eChannel::kNone},  {9030, eChannel::kNone},  {9031, eChannel::kNone},  {9032, eChannel::kNone},
    {9039, eChannel::kNone},  {9044, eChannel::kNone},  {9045, eChannel::kNone},  {9046, eChannel::kNone},
    {10631, eChannel::kNone}, {10646, eChannel::kNone}, {10647, eChannel::kNone}, {10648, eChannel::kNone},
    {10651, eChannel::kNone}, {10652, eChannel::kNone}, {10659, eChannel::kAO},   {12253, eChannel::kNone},
    {9033, eChannel::kNone},  {9034, eChannel::kLine},  {9050, eChannel::kNone},  {9040, eChannel::kNone},
    {9041, eChannel::kNone},  {10649, eChannel::kNone}, {10650, eChannel::kNone}, {10660, eChannel::kPort},
    {10663, eChannel::kPort}, {10661, eChannel::kLine}, {10664, eChannel::kLine}, {10662, eChannel::kLine},
    {12256, eChannel::kPort}, {12257, eChannel::kPort}, {12362, eChannel::kNone}, {12363, eChannel::kNone},
    {9042, eChannel::kNone},  {9035, eChannel::kNone},  {9036, eChannel::kNone},  {10655, eChannel::kNone},
    {10657, eChannel::kNone}, {9506, eChannel::kNone},  {10634, eChannel::kNone}, {10635, eChannel::kNone},
    {10654, eChannel::kNone}, {12123, eChannel::kNone}, {10656, eChannel::kNone}, {10658, eChannel::kNone},
    {12138, eChannel::kNone}, {12254, eChannel::kNone}, {12255, eChannel::kNone},
};

// Keeps only the low byte of each UTF-16 unit, so names must be ASCII to come through unchanged. A
// null pointer gives an empty string, which channelFor relies on when a board has no matching
// channel.
std::string narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

// The first channel of the list that is (or is not) a whole port.
const char16_t* firstChannel(const nQVTNR100::tChannelDescriptor* const* list, bool port) {
  // The list is an array of pointers ended by a null one; a null list counts as empty.
  for (; list && *list; ++list)
    if (((*list)->isPort != 0) == port) return (*list)->name;
  return nullptr;
}

// Picks the channel from the board's catalogue record, so that each question names one the board
// has. Only the first channel of a kind is asked about, even when the board has many.
std::string channelFor(eChannel kind, const nQVTNR100::tBoardDescriptor& board) {
  const nQVTNR100::tBoardChannelList* lists = board.channels;
  // A board without channel lists gets an empty name for every kind. The "ai0" and "ao0" fallbacks
  // therefore apply only to a board that has lists but no entry for analog input or output.
  if (!lists) return "";
  switch (kind) {
    case eChannel::kAI:
      return lists->aiChannels && lists->aiChannels[0] ? narrow(lists->aiChannels[0]->name) : "ai0";
    case eChannel::kAO:
      return lists->aoChannels && lists->aoChannels[0] ? narrow(lists->aoChannels[0]->name) : "ao0";
    case eChannel::kLine:
      // Lines and ports share one list and have no fallback name: without a match the question
      // goes out with an empty channel.
      return narrow(firstChannel(lists->digitalChannels, false));
    case eChannel::kPort:
      return narrow(firstChannel(lists->digitalChannels, true));
    case eChannel::kNone:
      break;
  }
  return "";
}

// Widens char by char, which undoes narrow for ASCII names only.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// reportStatus may give 0 for a status that is not fatal, as when the reflector is null though no
// step set an error. The command has failed all the same, so 0 is turned into 1.
int fail(const std::string& what, const nQVMDBG100::tStatus2& status) {
  const int result = reportStatus("attributes", what, status);
  return result ? result : 1;
}

// One line per question: the ID (with "@channel"), then each answer, or "declined CODE".
void askEverything(nQVDCL100::iDeviceAttributes& attributes, const nQVTNR100::tBoardDescriptor& board) {
  for (const tQuestion& q : kQuestions) {
    const std::string channel = channelFor(q.channel, board);
    // Sink and status are new for each question. A shared status would keep the first fatal code
    // and mark later questions as declined, and a shared sink would repeat earlier answers.
    nQVDCL100::tRecordingAttributeSink sink;
    nQVMDBG100::tStatus2 status;
    attributes.getAttribute(q.id, nQVPAL100::tWString(wide(channel)), sink, status);
    const tAttributeName* named = findAttributeName(q.id);
    // An ID without a known name is printed bare. With channel "ai0" the line begins "9022@ai0",
    // followed by the name in parentheses if there is one.
    std::string line = std::to_string(q.id) + (channel.empty() ? "" : "@" + channel) +
                       (named ? std::string(" (") + named->name + ")" : "");
    // Answers are written before the status is looked at, so a question that delivered some values
    // and then failed shows both the values and the declined code.
    for (u32 i = 0; i < sink.getCount(); ++i) line += std::string("\t") + sink.getValue(i)->toText().c_str();
    if (status.isFatal()) line += "\tdeclined " + std::to_string(status.getCode());
    std::printf("%s\n", line.c_str());
  }
}
}  // namespace

// Returns 2 when the arguments or the model do not resolve, 1 or the reported status code when the
// library, device or reflector cannot be had, and 0 once the questions were asked, however many
// were declined.
int runAttributes(const tArgs& args) {
  std::vector<std::string> values;
  if (!readArguments("attributes", args, {"MODEL"}, 1, values, {})) return 2;
  const std::string model = readModel("attributes", values[0]);
  const nTarnEmu::tBoardModel* emulated = model.empty() ? nullptr : nTarnEmu::findBoardModelByName(model.c_str());
  nQVMDBG100::tStatus2 lookup;
  // The emulator's model and the catalogue record are joined by product ID. The record stays null
  // if the name, the emulated model or the record is not found, so the one test below covers all
  // three.
  const nQVTNR100::tBoardDescriptor* record = emulated ? nQVTNR100::findBoard(emulated->productID, lookup) : nullptr;
  if (!record) return 2;
  // Declared before the device and so destroyed after it; everything below that comes from the
  // library is used while this object lives.
  tLibrary library;
  if (!library.load()) {
    std::fprintf(stderr, "travex attributes: %s\n", library.failure().c_str());
    return 1;
  }
  std::string error;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device =
      nTarnEmu::tEmulatedDevice::create(emulated->productID, nTarnEmu::tEmulatedDeviceOptions{}, error);
  if (!device) {
    std::fprintf(stderr, "travex attributes: cannot bring up an emulated %s: %s\n", model.c_str(), error.c_str());
    return 1;
  }

  // The same GUID enters the device in the configuration, builds the proxy and removes the entry
  // at the end; the three must agree.
  const nQVORB100::tGUID guid = device->board().deviceGUID();
  nQVMDBG100::tStatus2 status;
  // One status runs through all the steps from here to getInterface, and it is tested once after
  // them. The device is entered before the client is initialized for it.
  enterBoardDevice(guid, u"Dev1", status);
  nQVMRL120::tDriverProxy proxy(guid, "", status);
  auto* client = newObjectAs<nQVMRL120::iDriverClient>(kDriverClientClass, status);
  if (client) client->initialize(proxy, status);
  nQVORB100::tObject* object = client ? client->getInterface(&nQVDCL100::iDeviceAttributes::___classID, status) : nullptr;
  auto* attributes = nQVORB100::castTo<nQVDCL100::iDeviceAttributes>(object);
  int result = 0;
  if (status.isFatal() || !attributes)
    result = fail("no attribute reflector for the device", status);
  else
    askEverything(*attributes, *record);
  // Neither branch above returns, so this cleanup runs on failure too. The client goes first,
  // while the configuration entry and the emulated device still exist.
  nQVMRL100::deleteThroughClass(client);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(guid);
  return result;
}
}  // namespace nTravex
