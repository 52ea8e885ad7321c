#pragma once
// The per-device AI hardware registry: every supervisor of a device gets the same hardware holder,
// board record and AI subsystem, created by the first acquisition and destroyed by the last
// release. One platform lock guards lookup, creation and destruction.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNP100 {
class tAIHardwareHolder;
class tAISubsystem;

struct tAIDeviceRecord {
  tAIHardwareHolder* holder = nullptr;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  tAISubsystem* subsystem = nullptr;
};

// The device's record, shared (its reference count goes up by one), or null with the error. Nothing
// under an incoming error.
tAIDeviceRecord* acquireAIHardware(u32 deviceNumber, const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
// Gives one reference back; the last one destroys the record. An unknown device is ignored.
void releaseAIHardware(u32 deviceNumber, nQVMDBG100::tStatus2& status);

// Start-up and unload: an empty registry and its lock; the teardown closes the lock and destroys
// every record still held.
void initializeAIHardwareRegistry();
void tearDownAIHardwareRegistry();

// For tests and the host: references held on a device (0: no record), and records held.
u32 aiHardwareReferenceCount(u32 deviceNumber);
u32 aiHardwareRecordCount();
}  // namespace nQVTNP100
