#include "emulator/calibrationFamilies.h"

#include <algorithm>
#include <iterator>

namespace nTarnEmu {
namespace {
constexpr f64 kReferenceVolts = 4.99;
constexpr f64 kUnipolarPostgainStep = 0.1e-3;

constexpr u32 kPCI7483T = 0x2A60;
constexpr u32 kStimulusNode = 260;  // the node caldac 37 drives
constexpr u32 kStimulusInput = 300;

constexpr u32 k756xScale[] = {
    0x1330, 0x1170, 0x11D0, 0x1580,  // PCI-7561T, PCI-MFX-16XT-10, PXI-7560T, PXI-7561T
    0x1270, 0x1340,                  // PCI-7562T, PCI-7563T
    0x0162,                          // PCI-MFX-16XT-50
};
constexpr u32 kTwelveBit[] = {
    0x2A60,                                          // PCI-7483T
    0x2A70, 0x2A80, 0x2AB0, 0x075E,                  // PCI-7484T, PCI-7485T, PXI-7485T, SlotCard-7484T
    0x1930, 0x1350, 0x1180, 0x1190, 0x11C0, 0x11B0,  // KLT-7610T, PCI-7351T, PCI-MFX-16T-1/-4,
    0x15B0,                                          // PXI-7610T, PXI-7350T, PXI-7351T
    0x02C4,                                          // SlotCard-7692T
};
constexpr u32 kXT3[] = {0x18B0, 0x18C0};  // PCI-7432T, PXI-7432T
// The boards whose unipolar ground offset is searched from a working point of the postgain-offset
// caldacs: the T2 boards and the XT3 boards.
constexpr u32 kCodePostgain[] = {0x1930, 0x1350, 0x1180, 0x1190, 0x11C0, 0x11B0, 0x15B0, 0x02C4, 0x18B0, 0x18C0};

template <class tList>
bool listed(const tList& list, u32 productID) {
  return std::ranges::find(list, productID) != std::end(list);
}
}  // namespace

bool is756xScale(u32 productID) { return listed(k756xScale, productID); }

bool isTwelveBitFamily(u32 productID) { return listed(kTwelveBit, productID); }

bool hasCalibrationFamilyModel(u32 productID) {
  return is756xScale(productID) || isTwelveBitFamily(productID) || listed(kXT3, productID);
}

f64 familyReferenceVolts(u32 productID, f64 otherwise) {
  return hasCalibrationFamilyModel(productID) ? kReferenceVolts : otherwise;
}

f64 familyCaldacStep(u32 productID, u32 caldac, f64 commonStep) {
  return caldac == 24 && is756xScale(productID) ? kUnipolarPostgainStep : commonStep;
}

f64 familyUnipolarPostgainScale(u32 productID) { return listed(kCodePostgain, productID) ? 0.5 : 1.0; }

u32 familyInputNode(u32 productID, u32 input) {
  return input == kStimulusInput && productID == kPCI7483T ? kStimulusNode : input;
}
}  // namespace nTarnEmu
