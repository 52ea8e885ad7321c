#pragma once
// What the host needs to drive the library's on-demand AI tap supervisors as the framework does: the
// immediate-tap settings record built from its wire form, and one supervisor created by name,
// brought up to control 1, read through the framework's stream reader and taken down again.
#include <memory>

#include "framework/host/brokerObjects.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/pal/tSSTimeAbsolute.h"
#include "framework/streams/iInputStreamPrimitiveSupervisor.h"
#include "framework/streams/tInputStreamReader.h"

namespace nQVMHST100 {
inline constexpr const char* kAIImmediateTapSettingsClass = "nQVTNR100::tAIImmediateTapSettings";
inline constexpr const char* kAIImmediateTapSupervisorClass = "nQVTNR100::tAIImmediateTapSupervisor";
inline constexpr const char* kAIImmediateDMATapSupervisorClass = "nQVTNR100::tAIImmediateDMATapSupervisor";
inline constexpr u32 kControlStartHardware = 1;

struct tAIImmediateTapFields {
  u32 convertBeforeRead = 1;
  nQVPAL100::tSSTimeAbsolute sampleInterval{};
  nQVMRL100::tGeneralIdentifier identifier;
};

// A settings record of the library, read from the wire form of `fields` (the other fields keep
// their defaults): process ID, the tap's words, the sample interval (four words, most significant
// first), the remaining words, the identifier, the runtime primitive ID.
inline nQVMRL100::iPrimitiveSettings* newAIImmediateTapSettings(const tAIImmediateTapFields& fields,
                                                                nQVMDBG100::tStatus2& status) {
  auto* settings = newObjectAs<nQVMRL100::iPrimitiveSettings>(kAIImmediateTapSettingsClass, status);
  if (!settings) return nullptr;
  nQVORB100::tBufferObjectWriter w;
  w.write64(0, status);
  const u32 tapWords[] = {fields.convertBeforeRead, 0, 100, 0, 0, 1, 0xFFFFFFFF, 4, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0};
  for (u32 v : tapWords) w.writeU32(v, status);
  const nQVPAL100::tSSTimeAbsolute& dt = fields.sampleInterval;
  w.writeU32(static_cast<u32>(dt.high >> 32), status);
  w.writeU32(static_cast<u32>(dt.high), status);
  w.writeU32(static_cast<u32>(dt.low >> 32), status);
  w.writeU32(static_cast<u32>(dt.low), status);
  for (u32 v : {1u, 0u, 0u, 0u}) w.writeU32(v, status);
  fields.identifier.writeExternal(w, status);
  w.writeU32(nQVMRL100::kNoPrimitiveID, status);
  nQVORB100::tBufferObjectReader reader(w.data(), w.size());
  settings->readExternal(reader, status);
  if (status.isFatal()) {
    nQVMRL100::deleteThroughClass(settings);
    return nullptr;
  }
  return settings;
}

// One on-demand read supervisor of the loaded library, from creation by name to deletion.
class tAIReadRoad {
 public:
  static constexpr u32 kCapacity = 4096;  // bytes the reader offers each read

  tAIReadRoad(const char* supervisorClass, const tAIImmediateTapFields& fields, nQVMDBG100::tStatus2& status)
      : settings_(newAIImmediateTapSettings(fields, status)),
        supervisor_(newObjectAs<nQVMSRL100::iInputStreamPrimitiveSupervisor>(supervisorClass, status)) {}
  ~tAIReadRoad() {
    reader_.reset();
    nQVMRL100::deleteThroughClass(supervisor_);
    nQVMRL100::deleteThroughClass(settings_);
  }
  tAIReadRoad(const tAIReadRoad&) = delete;
  tAIReadRoad& operator=(const tAIReadRoad&) = delete;

  nQVMSRL100::iInputStreamPrimitiveSupervisor* supervisor() const { return supervisor_; }

  // Attach, reserve, commit, start and control 1.
  void bringUp(nQVMDBG100::tStatus2& status) {
    if (!supervisor_) return;
    supervisor_->attach(settings_, nullptr, status);
    supervisor_->reserve(status);
    supervisor_->commit(status);
    supervisor_->start(status);
    supervisor_->control(kControlStartHardware, nullptr, nullptr, status);
  }
  // One read of up to `scans` scans, stamped.
  u32 read(u32 scans, u32 timeout, nQVMDBG100::tStatus2& status) {
    if (!reader_ && supervisor_) {
      if (nQVMSRL100::iInputStream* stream = supervisor_->getStream(status))
        reader_ = std::make_unique<nQVMSRL100::tInputStreamReader>(*stream, kCapacity, status);
    }
    return reader_ ? reader_->read(scans, timeout, true, status) : 0;
  }
  const u16* samples() const { return reader_ ? reader_->samples() : nullptr; }
  const nQVMSRL100::tTimestampRecord* timestamps() const { return reader_ ? &reader_->timestamps() : nullptr; }
  // Stop, uncommit, unreserve and finish.
  void takeDown(nQVMDBG100::tStatus2& status) {
    if (!supervisor_) return;
    supervisor_->stop(status);
    supervisor_->uncommit(status);
    supervisor_->unreserve(status);
    supervisor_->finish(status);
  }

 private:
  nQVMRL100::iPrimitiveSettings* settings_;
  nQVMSRL100::iInputStreamPrimitiveSupervisor* supervisor_;
  std::unique_ptr<nQVMSRL100::tInputStreamReader> reader_;
};
}  // namespace nQVMHST100
