#pragma once
// The measurement types the AI experts know, each with its I/O class; the analog-input rows
// (I/O class 10100) come first. A measurement index is a row of this table; 33 stands for none.
#include "framework/pal/tTypes.h"

namespace nQVTNX100 {
inline constexpr u32 kMeasurementTypeCount = 33;
inline constexpr u32 kNoMeasurementIndex = 33;
inline constexpr u32 kAnalogInputIOClass = 10100;

struct tMeasurementTypeTable {
  u32 measurementTypes[kMeasurementTypeCount];
  u32 ioClasses[kMeasurementTypeCount];
};

inline constexpr tMeasurementTypeTable kMeasurementTypeTable = {
    {10134, 10351, 10278, 10300, 10311, 10301, 10302, 10303, 10322, 10350, 10323, 10354, 10356, 14835, 10134, 10322, 14750,
     10125, 10179, 10256, 10359, 10289, 10267, 10360, 10361, 10062, 10063, 10064, 10119, 10268, 10269, 10420, 10421},
    {10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10100, 10102, 10102, 10102,
     10131, 10131, 10131, 10131, 10131, 10131, 10131, 10131, 10132, 10132, 10132, 10132, 10132, 10132, 10151, 10153}};
}  // namespace nQVTNX100
