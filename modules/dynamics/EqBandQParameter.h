#pragma once
#include "parameters/YValueScale.h"

class EqBandItem;

// The width of an equaliser band, the normalized w in 0..1. Bands whose
// filter kind takes a Q show and read it as Q = 20 - 19.95 w^(1/4); the
// high-order shelves, whose width is a shape value, as a percentage. The
// band's current type decides each time, so retyping a band changes how its
// width reads, never the width. Before it is bound to a band item every text
// is a Q. A typed text without a number leaves the width as it is.
// Threads: the thread that asks for a text (UI or host); reads the band's
// type without a lock.
class EqBandQValue : public YValue {
public:
    EqBandQValue(const YValueCell<double>& source, double newMin, double newMax);

    // Whether the width of the band shows as a Q (true without a band).
    bool ShowsQ() const noexcept;
    // The width text of a width w.
    YString WidthText(double w) const;
    // The width of a typed text, held to 0..1; false when it holds no number.
    bool TextToWidth(const YString& text, double& w) const;

    YString GetDisplayText() const override;
    // Changes the width only by 1e-10 or more.
    bool ParseDisplayText(const YString& text) override;
    YString NormalizedToDisplayText(double x) const override;
    double DisplayTextToNormalized(const YString& text) const override;

    // The band whose type picks the texts; set when the band parameters are bound.
    const EqBandItem* item = nullptr;
};

// The band width parameter: its texts are its EqBandQValue's.
class EqBandQParameter : public YRangedParameterOf<EqBandQValue> {
public:
    explicit EqBandQParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                              double max = 1);
};
