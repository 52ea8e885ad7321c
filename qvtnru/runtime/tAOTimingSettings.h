/*
 * Sets the values a new AO timing record starts with, each in force until a caller overwrites it.
 */
#pragma once
// Settings of the AO update timing engine: 28 values of 32 bits.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAOTimingSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAOTimingSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  u32 value1 = 1;
  // Signed and unsigned members are mixed, and the visitor receives each one with its declared
  // type, so changing a type here also changes what the visitor is given.
  i32 value2 = 0;
  i32 value3 = 0;
  i32 value4 = 0;
  i32 value5 = 0;
  u32 value6 = 50000;
  i32 value7 = 0;
  u32 value8 = 400;
  u32 value9 = 400;
  u32 value10 = 5;
  i32 value11 = 0;
  i32 value12 = 0;
  i32 value13 = 0;
  i32 value14 = 1;
  i32 value15 = 1;
  i32 value16 = 0;
  u32 value17 = 2;
  i32 value18 = 1;
  i32 value19 = 0;
  i32 value20 = 0;
  i32 value21 = 0;
  i32 value22 = 0;
  u32 value23 = 0;
  u32 value24 = 100;
  u32 value25 = 0;
  u32 value26 = 1;
  u32 value27 = 0;
  u32 value28 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
};
}  // namespace nQVTNR100
