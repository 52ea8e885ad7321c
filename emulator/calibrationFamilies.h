#pragma once
// The analog model of the 756x, XT50, 12-bit and XT3 boards where it differs from the common
// calibration circuit:
//   - the code scales: the 756x and XT50 boards read +-10 V (bipolar) and 0 to 10 V (unipolar) at
//     gain 1 in 16 bits, so the reference reads 3276.8 codes per volt bipolar and twice that
//     unipolar; the 12-bit boards read +-5 V at gain 1 and +-10 V at gain 0.5 in 12 bits;
//   - the unipolar caldac sets of the 756x and XT50 boards: the same caldacs trim both polarities,
//     and caldac 24 trims the postgain offset in steps of 0.1 mV (+-12.8 mV): one step moves a
//     unipolar reading of ground by less than one LSB, so the unipolar search (whose readings stop
//     at code 0) reaches its target of one code;
//   - the postgain offset of the T2 and XT3 boards moves a reading by as many codes on a unipolar
//     range as on the bipolar range of the same gain (elsewhere by twice as many, a unipolar code
//     being half the volts): their unipolar ground offset is searched with the postgain-offset
//     caldacs at a working point (400 or 10 codes), which the bipolar search then takes back, and
//     unipolar ground returns to zero with it;
//   - the reference window: the factory's onboard reference is 4.99 V (tFactoryErrors) and the
//     EEPROM's constant 9 encodes 4.99 V on these boards: inside the window of each family's
//     encoding and below the clipping edge of the 12-bit gain-1 range (4.9976 V), on which a
//     reference of 5 V would put the self-calibration target;
//   - on the 12-bit boards the user's reference goes between input 8 (positive) and the sense
//     input 262 (negative), input 0 grounded: the reading of 0 against 262 less that of 0 against 8
//     (V8 - V262) is the reference on the scale of the pair readings, neither of which leaves
//     +-10 V for a reference up to 10 V (tBoard::connectExternalReference wires it so);
//   - input 300 of PCI-7483T, which has no AO, is the node that caldac 37 drives: its stimulus.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
bool is756xScale(u32 productID);  // the 756x boards and PCI-MFX-16XT-50
bool isTwelveBitFamily(u32 productID);
bool hasCalibrationFamilyModel(u32 productID);  // any of the boards above or the XT3 boards

// The onboard reference the factory's constant 9 encodes: 4.99 V on the boards above, `otherwise`
// elsewhere.
f64 familyReferenceVolts(u32 productID, f64 otherwise);

// The trim of one code of `caldac`: the family's own where it has one, else `commonStep`.
f64 familyCaldacStep(u32 productID, u32 caldac, f64 commonStep);

// The factor of the postgain offset on a unipolar range.
f64 familyUnipolarPostgainScale(u32 productID);

// The multiplexer node whose volts `input` presents: another node where the family wires it so,
// else `input` itself.
u32 familyInputNode(u32 productID, u32 input);
}  // namespace nTarnEmu
