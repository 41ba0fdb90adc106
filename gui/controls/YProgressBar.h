#pragma once

#include "gui/core/YControl.h"
#include "gui/style/YStyledControl.h"

// The bar of a time-consuming operation: filled to the value's place between
// the minimum and the maximum, with the percentage over it. It takes no
// input; its owner sets the value and repaints it. A textured style paints
// the bar from its progress; under the neutral style it paints its own.
// Threads: the GUI thread.
class YProgressBar : public YControl, public YStyledControl {
public:
    YProgressBar(YControl* parent, const YString& id);

    // (x - minimum) / (maximum - minimum), not clamped; 1 for an empty range.
    double GetFraction(double x) const noexcept;
    // The percentage shown: rint of the fraction in percent (ties to even).
    int64_t GetPercent() const noexcept;
    // The value's fraction, held to 0..1 (0 for one that is not a number).
    double GetProgress() const override;

    // The base attributes, then "min", "max" and "value" when present.
    void ReadAttributes(YXMLItem& element) override;
    // The size of "100%" in the control's font, whatever the value.
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override { return 1; }
    bool PaintDecoration(YDrawer& drawer) override;
    void Paint(YDrawer& drawer) override;
    void GetHelpEntry(YXMLItem& item) override;

    double minimum = 0, maximum = 100, value = 0;
};
