#pragma once
// What the host needs to drive the library's memory-mapped AO supervisor as the framework does:
// objects created by class name through the broker, and the settings record built from its wire
// form (DAC number, software-action flag, registration flag, identifier, runtime primitive ID).
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tClass.h"
#include "tools/travex/demoSupport.h"

namespace nTravex {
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
}  // namespace nTravex
