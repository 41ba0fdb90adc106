#pragma once

#include "parameters/YValue.h"

// The number 0..15 that morphs between the signal generator's 16 basic
// waveform shapes (an LFO's or a generator's waveform): its text names the
// shape, or the blend of two neighbours with their percentages ("75% Sine,
// 25% Triangle"). The names come from the generator's tables once they are
// built (FormatShapePosition); before that the texts are empty.
// Threads: as YValue.
class YWaveformMorphValue : public YValue {
public:
    // Over the cell, whose number is held to 0..15 (and marked set when it
    // moves); steps of 0.01 and 0.1.
    explicit YWaveformMorphValue(const YValueCell<double>& source);

    YString GetDisplayText() const override;
    // The text of the position 15 x.
    YString NormalizedToDisplayText(double x) const override;
    // The text of a position, held to 0..15 (a number that is not finite
    // counts as 0): the texts of every waveform position of the framework.
    static YString TextOf(double position);
};
