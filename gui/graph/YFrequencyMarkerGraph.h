#pragma once

#include "gui/graph/YGraphMarker.h"

// A draggable cut-frequency line of the equaliser editor: its value is the
// base-10 logarithm of a frequency in Hz, its axis runs from 0 (20 Hz) to 1
// (20 kHz), its text is the frequency in Hz or kHz.
// Threads: the GUI thread.
class YFrequencyMarkerGraph : public YGraphMarkerX {
public:
    static constexpr double kMinFrequencyLog = 1.3010299956639813;
    static constexpr double kMaxFrequencyLog = 4.301029995663981;

    double ValueToAxis(double v) const override;
    double AxisToValue(double a) const override;
    YString GetValueText(double v) const override;
};
