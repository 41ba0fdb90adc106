#pragma once
#include <algorithm>

// The scales the product's meters are read on: where a level puts the two
// level bars and the gain-reduction needle, as the meters' ranges and the
// links of the meter multiparameters (10 "GR", 11 and 12 the bars) set
// them. The product's art prints its scales from here, and the product's
// tests hold the running meters to them, so that the printed numbers and
// the moving parts agree.
namespace YProductMeterScales {

// The level meters the bars read ("Meters - In dB", "Meters - Out dB"):
// -80 to 0 dB, linked whole, so a bar is lit in proportion to the level in dB.
constexpr double kLevelFloorDb = -80, kLevelTopDb = 0;
// The bars' marks, in dB, from the left.
constexpr int kLevelMarks[] = {-60, -40, -30, -20, -10, 0};

// The share of a bar's length a level lights (0 to 1).
constexpr double LevelShare(double db) {
    return std::clamp((db - kLevelFloorDb) / (kLevelTopDb - kLevelFloorDb), 0.0, 1.0);
}

// The gain-reduction meter ("Meters - Gain reduction", -40 to 0 dB) of
// which the needle's link takes the part up to 0.7: the needle rests on
// the right at the link's top, -12 dB on the meter (the dynamics module's
// own gain there: its meter reads about -11.7 dB without compression), and
// goes left with the reduction below that, to -28 dB at its left end.
constexpr double kReductionFloorDb = -40, kReductionTopDb = 0, kNeedleLinkTop = 0.7;
constexpr double kNeedleRestDb = kReductionFloorDb + kNeedleLinkTop * (kReductionTopDb - kReductionFloorDb);
constexpr double kNeedleSpanDb = kNeedleRestDb - kReductionFloorDb;
// The dial's numbers, in dB of reduction, from the right; and its small
// marks every kNeedleMinorStepDb.
constexpr int kNeedleMarks[] = {0, -5, -10, -15, -20, -25};
constexpr double kNeedleMinorStepDb = 1;

// The needle turns about a pivot below the face, in background pixels,
// from kNeedleLeftDegrees (share 0) to kNeedleRightDegrees (share 1, at
// rest); 0 degrees points right, angles grow counter-clockwise.
constexpr double kNeedlePivotX = 920, kNeedlePivotY = 284;
constexpr double kNeedleLeftDegrees = 125, kNeedleRightDegrees = 55;

constexpr double NeedleDegrees(double share) {
    return kNeedleLeftDegrees + (kNeedleRightDegrees - kNeedleLeftDegrees) * share;
}

// The share of the needle's travel, from its left end, for a reduction in
// dB below the rest (0 or less): 1 at rest.
constexpr double NeedleShare(double reductionDb) {
    return std::clamp((reductionDb + kNeedleSpanDb) / kNeedleSpanDb, 0.0, 1.0);
}
// The same for a reading of the gain-reduction meter.
constexpr double NeedleShareOfMeter(double meterDb) {
    return NeedleShare(meterDb - kNeedleRestDb);
}

} // namespace YProductMeterScales
