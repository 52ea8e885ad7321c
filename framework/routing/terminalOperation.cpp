/*
 * Compiles one terminal into a routing primitive that names the PFI line to drive, and hands out
 * that primitive's commit and uncommit operations. initialize must come first, then the setters,
 * which only store their values until compile looks the terminal up in its device's topography and
 * publishes the settings. The expects_ flag is set only after a successful publish, and drop
 * clears it while withdrawing the primitive, so the flag follows what has been published.
 */
#include "framework/routing/terminalOperation.h"

#include "framework/dbg/raiseAt.h"
#include "framework/routing/routingStatus.h"
#include "framework/routing/tSelectorBankRegisters.h"
#include "framework/routing/terminalNameParts.h"

namespace nQVMRU230 {
namespace {
constexpr const char* kComponent = "qvmru";
constexpr i32 kStatusNotInitialized = -50004;
constexpr i32 kStatusUnsupported = -50150;

void raise(nQVMDBG100::tStatus2& status, i32 code,
           nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  nQVMDBG100::raiseAt(status, code, kComponent, where);
}

// The n of a terminal named "PFIn"; false for every other name.
bool pfiLine(std::string_view name, u32& line) {
  // The match is case-sensitive, which suits the canonical names compile passes in; "PFI" without
  // a digit is too short.
  if (name.size() < 4 || name.substr(0, 3) != "PFI") return false;
  line = 0;
  for (const char c : name.substr(3)) {
    // The bound is tested before the next digit is added, so the number cannot pass 10009 and
    // cannot overflow. For "PFI12" the line goes from 0 to 1 to 12.
    if (c < '0' || c > '9' || line > 1000) return false;
    line = line * 10 + static_cast<u32>(c - '0');
  }
  return true;
}
}  // namespace

void tTerminalOperationSpecifier::initialize(nQVMRU220::iPrimitiveSettingsManager& manager,
                                             nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) primitive_.setManager(&manager);
}

void tTerminalOperationSpecifier::setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) device_ = device;
}

void tTerminalOperationSpecifier::setWhatToDo(const tTerminalOperationFlavor& flavor, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (flavor != tTerminalOperationFlavor::kEnableOutputDriver) return raise(status, kStatusUnsupported);
  flavor_ = flavor;
}

void tTerminalOperationSpecifier::setTerminal(const nQVPAL100::tWString& terminal, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  terminal_ = terminal;
  if (terminal_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tTerminalOperationSpecifier::drop(nQVMDBG100::tStatus2& status) {
  expects_ = false;
  // compile calls this with an error already in the status, so the withdrawal gets a fresh one and
  // its outcome is merged afterwards.
  nQVMDBG100::tStatus2 local;
  primitive_.withdraw(local);
  status.merge(local);
}

void tTerminalOperationSpecifier::compile(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!primitive_.getManager()) return raise(status, kStatusNotInitialized);
  if (terminal_.empty()) return drop(status);
  const nQVMRU220::tTerminalNameParts parts = nQVMRU220::splitTerminalNameParts(terminal_.view());
  nQVORB100::tGUID device;
  // A null topography makes the id 0 below, which skips the name checks and keeps this lookup's
  // own error.
  const nQVMRU210::tTopographyInformation* t =
      nQVMRU220::deviceOfName(parts, &device_, device, status) ? topographies_.forDevice(device, status) : nullptr;
  const u32 id = t ? t->findTerminal(parts.terminal) : 0;
  u32 line = 0;
  if (t && !id) raise(status, nQVMRU220::kStatusUnknownTerminal);
  if (id && (!pfiLine(t->canonicalName(id), line) || line >= nQVMRU220::tSelectorBankRegisters::kOutputEnableLines))
    raise(status, nQVMRU220::kStatusNoOutputDriver);
  if (status.isFatal()) return drop(status);
  settings_.device = device;
  // The settings object is reused by each compile; without clearing, the line of an earlier
  // terminal would be published again.
  settings_.selectors.clear();
  settings_.outputLines.clear();
  if (!settings_.outputLines.push_back(line)) raise(status, nQVPAL100::kStatusMemoryFull);
  primitive_.publish(settings_, status);
  if (status.isFatal()) return drop(status);
  // Stored only after publishing, so a failed compile leaves the old number here while the
  // operation is no longer expected.
  line_ = line;
  expects_ = true;
}

void tTerminalOperationSpecifier::release(nQVMDBG100::tStatus2& status) {
  // Under an incoming error nothing is withdrawn and the operations stay expected.
  if (status.isNotFatal()) drop(status);
}

u32 tTerminalOperationSpecifier::expectsCommitControlOperation(nQVMDBG100::tStatus2& status) const {
  return status.isNotFatal() && expects_ ? 1 : 0;
}

u32 tTerminalOperationSpecifier::expectsUncommitControlOperation(nQVMDBG100::tStatus2& status) const {
  return status.isNotFatal() && expects_ ? 1 : 0;
}

// This does not look at expects_, so ask expectsCommitControlOperation first.
nQVMRL100::tControlOperation tTerminalOperationSpecifier::getCommitControlOperation(nQVMDBG100::tStatus2&) const {
  return primitive_.commitOperation();
}

nQVMRL100::tControlOperation tTerminalOperationSpecifier::getUncommitControlOperation(nQVMDBG100::tStatus2&) const {
  return primitive_.uncommitOperation();
}
}  // namespace nQVMRU230
