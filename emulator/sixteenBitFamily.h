#pragma once
// The analog model of the 16-bit family (the boards whose calibration searches one AI gain caldac,
// two pregain-offset caldacs and one postgain-offset caldac) where it differs from the common
// calibration circuit:
//   - the onboard reference is 4.99 V: a bipolar reading at gain 1 stops at code 32767 (5 V less one
//     LSB), so a reference at 5 V would put the self-calibration target at the clipping edge; 4.99 V
//     encodes in constant 9 as -16777 (the encoding's window is 4.9805 V to 5.0195 V);
//   - caldac 20 trims the gain in steps of 2.5e-5 (+-0.32 %) and caldac 24 the postgain offset in
//     steps of 0.2 mV at the converter (+-25.6 mV): without fine caldacs beside them, one step must
//     move a reading of the reference by less than one LSB, and one of ground by less;
//   - the boards without AO whose calibrator measures the user's reference on input 301 against
//     300 (PXI-3800, PXI-3804, PXI-3820, PXI-3824, QUBX-2730) have their external-calibration
//     terminals there: 301 the positive one, 300 the negative one.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
bool isSixteenBitFamily(u32 productID);

// The board's onboard reference in volts: 4.99 V on the 16-bit family, `otherwise` elsewhere.
f64 onboardReferenceVolts(u32 productID, f64 otherwise);

// The trim of one code of `caldac` on the board: the family's own for caldacs 20 and 24,
// `commonStep` for every other caldac and board.
f64 caldacStep(u32 productID, u32 caldac, f64 commonStep);

// Inputs 300 and 301 are the external-calibration terminals rather than AO loopbacks.
bool hasExternalCalibrationTerminals(u32 productID);
}  // namespace nTarnEmu
