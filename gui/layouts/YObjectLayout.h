#pragma once
#include <cstdint>

#include "gui/core/YControlLayout.h"

// The sums of one stacking pass over the visible controls of a stack.
struct YStackSums {
    int32_t count = 0;
    int32_t ratioSum = 0;
    int32_t fixedSum = 0;
    int32_t plasticRatioSum = 0;
    int32_t plasticSum = 0;
};

// What object and side layouts share: controls stacked in a column or a
// row, fixed controls keeping their extent, ratio controls sharing the free
// space in proportion to their layout ratios (the last one takes what is
// left), plastic controls deriving their length from the stack's thickness,
// and controls that keep their aspect in rows. A control's layout value is
// its "space", an extra gap after it.
// Threads: the GUI thread.
class YStackLayout : public YControlLayout {
public:
    using YControlLayout::YControlLayout;

    // "space" of the control's element.
    void ReadControlAttributes(YControl& control, YXMLItem& element) override;

    // The sums over the visible controls for a stack of thickness T across
    // (column: T is a width); plastic controls get their length stored.
    YStackSums SumStack(bool column, int32_t thickness, const YExtentFunctions& functions);
    // Places the visible controls along r: fixed total a, ratio total b.
    void DistributeStack(bool column, const YRect& r, int32_t a, int32_t b);
    // The largest extent across of the visible controls (a column's widths,
    // a row's heights); any tells whether one is visible.
    int32_t Thickest(bool column, const YExtentFunctions& functions, bool& any) const;
    // The least length along a column that keeps every ratio control at
    // its extent.
    int32_t MinimalStackLength(int32_t a, int32_t b, const YExtentFunctions& functions);
    // The same for a row, before its fixed part: the largest b x width /
    // ratio of the visible, non-plastic ratio controls (0 when b < 1).
    int32_t RowRatioMaximum(int32_t b, const YExtentFunctions& functions);

    // Stacked from the end (the last control first).
    bool reverse = false;
};

// The object layout ("horizontal", "vertical"): one row (direction 0) or
// one column (1) that fills the whole remaining rectangle, even without
// controls. With autoFlip a stack with no visible, expanded control uses
// the other direction.
class YObjectLayout : public YStackLayout {
public:
    YObjectLayout(YControl* owner, int32_t direction, bool autoFlip = false)
        : YStackLayout(owner), direction(direction), autoFlip(autoFlip) {}

    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    uint8_t GetResizable() override;

    // The direction in effect: 0 row, 1 column.
    int32_t EffectiveDirection() const;

    int32_t direction;
    bool autoFlip;
};

// The side layout ("left", "right", "top", "bottom"): a band along one edge
// of the remaining rectangle (direction 0 left, 1 right, 2 top, 3 bottom),
// as thick as its thickest visible control, with its controls stacked
// inside; the rest, less the gap, goes to the next layout.
class YSideLayout : public YStackLayout {
public:
    YSideLayout(YControl* owner, int32_t direction) : YStackLayout(owner), direction(direction) {}

    // Throw "Invalid side-layout direction." for a direction other than 0
    // to 3.
    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    // A single plastic control first takes its thickness from the owner's
    // minimal client size.
    void MeasureMinimal(YControl& owner, YLayoutMeasure& values) override;
    uint8_t GetResizable() override;

    int32_t direction;

private:
    bool Vertical() const { return direction == 0 || direction == 1; }
    // The one control when it is the only one, plastic and visible.
    YControl* SinglePlastic() const;
};
