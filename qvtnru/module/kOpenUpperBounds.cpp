/*
 * Keeps the open-ended ranges in two writable arrays, one for boards and one for accessories and
 * modules, and a constant table whose entries point into them. The lookups return references and
 * pointers to those same elements, so a maximum set by the opening functions is seen through the
 * table and through every lookup result. The start-up table runs both opening functions, the board
 * one as a step of its own and the accessory one just ahead of a group of registrations.
 */
#include "qvtnru/module/kOpenUpperBounds.h"

#include <cstring>
#include <limits>

namespace nQVTNR100 {
namespace {
using tRange = nQVMEL200::tContinuousRangeFlyweight<f64>;
constexpr tRange kClosed{1e-7, 0.0, 0};

// One element for each catalogue row, written out in full: an element left out would be
// value-initialised instead of copying kClosed.
tRange gBoardRanges[kBoardOpenUpperBoundCount] = {
    kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed,
    kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed,
    kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed,
    kClosed, kClosed, kClosed, kClosed, kClosed, kClosed, kClosed};
// With the code words of their initializers: 0 on the terminal block's, 12 on the module channels',
// 13 on the module sensors'.
constexpr tRange kClosedModuleChannel{1e-7, 0.0, 12};
constexpr tRange kClosedModuleSensor{1e-7, 0.0, 13};
// Element i belongs to table entry 37 + i, so this order must follow the accessory entries below:
// code word 0 for element 0, 12 for elements 1 to 5, 13 for elements 6 to 9.
tRange gAccessoryRanges[kAccessoryOpenUpperBoundCount] = {
    kClosed,            kClosedModuleChannel, kClosedModuleChannel, kClosedModuleChannel, kClosedModuleChannel,
    kClosedModuleChannel, kClosedModuleSensor, kClosedModuleSensor,  kClosedModuleSensor,  kClosedModuleSensor};
}  // namespace

#define QV_BOARD_BOUND(row) {"board", 6124, 350.0, &gBoardRanges[row]}
// Boards must fill indexes 0 to 36 and accessories 37 to 46, because accessoryOpenRange starts its
// scan at 37.
const tOpenUpperBound kOpenUpperBounds[kOpenUpperBoundCount] = {
    QV_BOARD_BOUND(0),  QV_BOARD_BOUND(1),  QV_BOARD_BOUND(2),  QV_BOARD_BOUND(3),  QV_BOARD_BOUND(4),
    QV_BOARD_BOUND(5),  QV_BOARD_BOUND(6),  QV_BOARD_BOUND(7),  QV_BOARD_BOUND(8),  QV_BOARD_BOUND(9),
    QV_BOARD_BOUND(10), QV_BOARD_BOUND(11), QV_BOARD_BOUND(12), QV_BOARD_BOUND(13), QV_BOARD_BOUND(14),
    QV_BOARD_BOUND(15), QV_BOARD_BOUND(16), QV_BOARD_BOUND(17), QV_BOARD_BOUND(18), QV_BOARD_BOUND(19),
    QV_BOARD_BOUND(20), QV_BOARD_BOUND(21), QV_BOARD_BOUND(22), QV_BOARD_BOUND(23), QV_BOARD_BOUND(24),
    QV_BOARD_BOUND(25), QV_BOARD_BOUND(26), QV_BOARD_BOUND(27), QV_BOARD_BOUND(28), QV_BOARD_BOUND(29),
    QV_BOARD_BOUND(30), QV_BOARD_BOUND(31), QV_BOARD_BOUND(32), QV_BOARD_BOUND(33), QV_BOARD_BOUND(34),
    QV_BOARD_BOUND(35), QV_BOARD_BOUND(36),
    {"tKCM_68CJCSensorARI", 4193, 4870.0, &gAccessoryRanges[0]},
    {"tKCMSG41ARI", 6124, 120.0, &gAccessoryRanges[1]},
    {"tKCMSG42ARI", 6124, 350.0, &gAccessoryRanges[2]},
    {"tKCMSG43ARI", 6124, 0.0, &gAccessoryRanges[3]},
    {"tKCMSG44ARI", 6124, 0.0, &gAccessoryRanges[4]},
    {"tKCMSG64ARI", 6124, 0.0, &gAccessoryRanges[5]},
    {"tKCMTC4XChan2SensorARI", 4193, 5000.0, &gAccessoryRanges[6]},
    {"tKCMCI60SensorARI", 6131, 249.0, &gAccessoryRanges[7]},
    {"tKCMSG41SensorARI", 6124, 120.0, &gAccessoryRanges[8]},
    {"tKCMSG42SensorARI", 6124, 350.0, &gAccessoryRanges[9]},
};
#undef QV_BOARD_BOUND

// The row is not checked and must be below 37.
nQVMEL200::tContinuousRangeFlyweight<f64>& boardBridgeRange(u32 row) { return gBoardRanges[row]; }

// The match is exact and case-sensitive, and the name must not be null because it goes to strcmp.
// "tKCMSG41ARI" matches entry 38 and gives gAccessoryRanges[1]; "board" gives null, since the
// board entries are skipped.
nQVMEL200::tContinuousRangeFlyweight<f64>* accessoryOpenRange(const char* owner) {
  for (u32 i = kBoardOpenUpperBoundCount; i < kOpenUpperBoundCount; ++i)
    if (std::strcmp(kOpenUpperBounds[i].owner, owner) == 0) return kOpenUpperBounds[i].range;
  return nullptr;
}

void openBoardUpperBounds() {
  for (tRange& r : gBoardRanges) r.maximum = std::numeric_limits<f64>::infinity();
}

// The index is not checked and must be 0 to 9.
void openAccessoryUpperBound(u32 index) {
  gAccessoryRanges[index].maximum = std::numeric_limits<f64>::infinity();
}
}  // namespace nQVTNR100
