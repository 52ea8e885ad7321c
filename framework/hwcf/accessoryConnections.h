#pragma once
// How the configuration store holds the accessories cabled to a board: an accessory object with its
// product ID, and a connection object between the board and the accessory that carries the connector
// number and the connection's child objects.
#include "framework/orb/tGUID.h"

namespace nQVMHWCF100 {
inline constexpr nQVORB100::tGUID kKindAccessory{0x6D2F0A10, 0x3B71, 0x4E25, {0x91, 0x0C, 0x5A, 0x7E, 0x22, 0x48, 0x6B, 0x01}};
inline constexpr nQVORB100::tGUID kKindAccessoryConnection{
    0x6D2F0A11, 0x3B71, 0x4E25, {0x91, 0x0C, 0x5A, 0x7E, 0x22, 0x48, 0x6B, 0x01}};
// The kind of a connection's child that does not decide whether an accessory expert serves it.
inline constexpr nQVORB100::tGUID kKindConnectionPassiveChild{
    0xF217FAF1, 0x4D84, 0x3FD9, {0x39, 0xE8, 0xCF, 0x0A, 0xF3, 0xA0, 0xEE, 0x83}};
inline constexpr u32 kPropertyConnectorNumber = 0x58C00021;     // connection: the board connector
inline constexpr u32 kPropertyChildExpertFlag = 0x58C00015;     // connection child: serve with an expert
inline constexpr u32 kRelationConnectedAccessory = 0x20C0001F;  // connection -> accessory
inline constexpr u32 kRelationConnectedBoard = 0x20C0001E;      // connection -> board device
inline constexpr u32 kRelationConnectionChildren = 0xEEC00020;  // connection -> its child objects
}  // namespace nQVMHWCF100
