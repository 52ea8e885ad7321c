#pragma once
// What the host needs to drive the library's memory-mapped AO supervisor as the framework does:
// objects created by class name through the broker, and the settings record built from its wire
// form (DAC number, software-action flag, registration flag, identifier, runtime primitive ID).
#include <cmath>

#include "emulator/tBoardModel.h"
#include "framework/host/brokerObjects.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tClass.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tSoftwareActionStream.h"

namespace nQVMHST100 {
inline constexpr const char* kAOMemoryMappedSupervisorClass =
    "nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>";
inline constexpr const char* kAOMemoryMappedSettingsClass = "nQVTNR100::tAOMemoryMappedSettings";

struct tAOMemoryMappedFields {
  u32 dacNumber = 0;
  u32 softwareActionFlag = 0;
  u32 registrationFlag = 0;
  nQVMRL100::tGeneralIdentifier identifier;
};

// A settings record of the library, read from the wire form of `fields`.
inline nQVMRL100::iPrimitiveSettings* newAOMemoryMappedSettings(const tAOMemoryMappedFields& fields,
                                                                nQVMDBG100::tStatus2& status) {
  auto* settings = newObjectAs<nQVMRL100::iPrimitiveSettings>(kAOMemoryMappedSettingsClass, status);
  if (!settings) return nullptr;
  nQVORB100::tBufferObjectWriter writer;
  writer.writeU32(fields.dacNumber, status);
  writer.writeU32(fields.softwareActionFlag, status);
  writer.writeU32(fields.registrationFlag, status);
  fields.identifier.writeExternal(writer, status);
  writer.writeU32(nQVMRL100::kNoPrimitiveID, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  settings->readExternal(reader, status);
  if (status.isFatal()) {
    nQVMRL100::deleteThroughClass(settings);
    return nullptr;
  }
  return settings;
}

inline constexpr u32 kControlRunAndSignalDone = 3;

// The code that gives `volts` on one of the model's DACs.
inline i16 dacCodeFor(f64 volts, const nTarnEmu::tBoardModel& model) {
  const i64 half = i64{1} << (model.dacBits - 1);
  i64 code = std::llround(volts / model.aoFullScale * static_cast<f64>(half));
  code = code < -half ? -half : (code > half - 1 ? half - 1 : code);
  if (model.dacCoding == nTarnEmu::tDACCoding::kOffsetBinary) code += half;
  return static_cast<i16>(static_cast<u16>(code));
}

// One DAC's memory-mapped supervisor of `device` from attach to finish, with `write` given its
// stream once it has started.
template <class Write>
void runMemoryMappedDAC(const nQVORB100::tGUID& device, const char* supervisorClass, u32 dac,
                        nQVMRL110::tSoftwareActionStream& stream, Write write, nQVMDBG100::tStatus2& status) {
  tAOMemoryMappedFields fields;
  fields.dacNumber = dac;
  fields.softwareActionFlag = 1;
  fields.identifier = nQVMRL100::tGeneralIdentifier(device, "AODAC", dac, status);
  nQVMRL100::iPrimitiveSettings* settings = newAOMemoryMappedSettings(fields, status);
  auto* supervisor = newObjectAs<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(supervisorClass, status);
  if (supervisor) {
    supervisor->attach(settings, &stream, status);
    supervisor->reserve(status);
    supervisor->commit(status);
    supervisor->start(status);
    if (nQVMSRL100::iOutputStream* out = supervisor->getStream(status)) write(*out);
    supervisor->control(kControlRunAndSignalDone, nullptr, nullptr, status);
    supervisor->stop(status);
    supervisor->uncommit(status);
    supervisor->unreserve(status);
    supervisor->finish(status);
  }
  nQVMRL100::deleteThroughClass(supervisor);
  nQVMRL100::deleteThroughClass(settings);
}
}  // namespace nQVMHST100
