/*
 * Answers numbered control codes for one emulated board, as the driver attached to tDriverBroker
 * under the board's device GUID. Creation attaches the object and destruction detaches it through
 * the board's GUID, so the board must outlive it. A control call is logged, then checked against
 * the injected faults, and only then answered from the board, the options or the list of holds.
 * One mutex guards the log, the faults and the holds.
 */
#include "emulator/tLowerDriver.h"

#include <algorithm>

#include "framework/mrl/tDriverBroker.h"

namespace nTarnEmu {
namespace {
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;
constexpr const char* kComponent = "tarnemu";
// A 4-byte validity flag, eight 4-byte words and a 16-byte GUID: 4 + 32 + 16 = 52. A field added
// to the answer of code 4 must change this too, since fits tests for equality.
constexpr u32 kInformationSize = 52;

// A block of exactly `size` bytes.
bool fits(tFixedSizeControlParameterBlock* block, u32 size, nQVMDBG100::tStatus2& status) {
  if (block && block->getSize() == size) return true;
  QV_RAISE(status, block ? -50003 : -50004, kComponent, nullptr);
  return false;
}
}  // namespace

std::unique_ptr<tLowerDriver> tLowerDriver::create(tBoard& board, nQVMRL120::iDeviceEEPROM* eeprom,
                                                   const tLowerDriverOptions& options, std::string& error) {
  std::unique_ptr<tLowerDriver> driver(new tLowerDriver(board, eeprom, options));
  nQVMDBG100::tStatus2 status;
  nQVMRL120::tDriverBroker::attachLowerDriver(board.deviceGUID(), *driver, status);
  if (status.isFatal()) {
    error = "the device already has a lower driver";
    return nullptr;
  }
  return driver;
}

tLowerDriver::~tLowerDriver() { nQVMRL120::tDriverBroker::detachLowerDriver(board_.deviceGUID(), *this); }

u32 tLowerDriver::productID() const { return options_.productID.value_or(board_.model().productID); }

std::array<u32, 8> tLowerDriver::informationWords() const {
  // An override replaces all eight words, the product ID among them, so options_.productID then
  // shows only in code 11. control calls this with lock_ held, and the mutex is not recursive, so
  // taking it here would deadlock.
  if (options_.informationWords) return *options_.informationWords;
  std::array<u32, 8> words{};
  for (u32 i = 0; i < 3; ++i) {
    i32 code = 0;
    words[i] = board_.bus().getAttribute(i, &code);
  }
  words[3] = board_.deviceNumber();
  words[4] = productID();
  // The low half of the GUID's first field under a fixed upper half: data1 0x12345678 gives
  // 0x01A05678.
  words[5] = 0x01A00000u | (board_.deviceGUID().data1 & 0xFFFFu);
  words[6] = 1;
  words[7] = 0x0100;
  return words;
}

void tLowerDriver::control(u32 code, tFixedSizeControlParameterBlock* input, tFixedSizeControlParameterBlock* output,
                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  // Logged before the fault lookup, so a code made to fail still appears; a call that arrives with
  // a fatal status does not.
  log_.push_back(code);
  auto fault = faults_.find(code);
  if (fault != faults_.end()) {
    QV_RAISE(status, fault->second, kComponent, nullptr);
    return;
  }
  switch (code) {
    case 1:
    case 2:
    case 3:
      return;
    case 4: {
      if (!fits(output, kInformationSize, status)) return;
      tDelegatingControlParameterBlock out(*output);
      out.writeI32(options_.informationValid, status);
      for (u32 word : informationWords()) out.writeU32(word, status);
      const nQVORB100::tGUID& g = board_.deviceGUID();
      out.writeU32(g.data1, status);
      out.writeU16(g.data2, status);
      out.writeU16(g.data3, status);
      out.writeBytes(g.data4, sizeof g.data4, status);
      return;
    }
    case 5: {
      if (!fits(output, 4, status)) return;
      // Numbers count up from 0x5A00 and do not return to use on release, so giving the same hold
      // back twice fails the second time.
      const i32 hold = nextHold_++;
      holds_.push_back(hold);
      tDelegatingControlParameterBlock(*output).writeI32(hold, status);
      return;
    }
    case 6: {
      if (!fits(input, 4, status)) return;
      const i32 hold = tDelegatingControlParameterBlock(*input).readI32(status);
      auto it = std::find(holds_.begin(), holds_.end(), hold);
      if (it == holds_.end()) {
        QV_RAISE(status, -50003, kComponent, nullptr);
        return;
      }
      holds_.erase(it);
      return;
    }
    case 7:
      if (!fits(output, 4, status)) return;
      tDelegatingControlParameterBlock(*output).writeU32(nQVMRL120::tDriverBroker::deviceTreeNumber(board_.deviceGUID()),
                                                         status);
      return;
    case 11:
      if (!fits(output, 4, status)) return;
      tDelegatingControlParameterBlock(*output).writeU32(productID(), status);
      return;
    case 19:
      if (!fits(output, 4, status)) return;
      tDelegatingControlParameterBlock(*output).writeI32(options_.simulated ? 1 : 0, status);
      return;
    default:
      QV_RAISE(status, nQVMRL120::kStatusControlNotOffered, kComponent, nullptr);
      return;
  }
}

void tLowerDriver::failCode(u32 code, i32 status) {
  std::lock_guard<std::mutex> guard(lock_);
  // control takes the mere presence of an entry as a fault, so clearing must erase it; a stored 0
  // would still cut the answer short.
  if (status == 0) {
    faults_.erase(code);
  } else {
    faults_[code] = status;
  }
}

std::vector<u32> tLowerDriver::controlLog() const {
  std::lock_guard<std::mutex> guard(lock_);
  return log_;
}

void tLowerDriver::clearControlLog() {
  std::lock_guard<std::mutex> guard(lock_);
  log_.clear();
}

u32 tLowerDriver::holdCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<u32>(holds_.size());
}
}  // namespace nTarnEmu
