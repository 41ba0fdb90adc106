#pragma once
#include <cstdint>

#include "gui/graph/YGraph.h"

// A value of its owner shown as a line across a graph editor's plot area,
// which the user drags (finely with Ctrl); the marker writes the value
// straight into the owner's variable and raises its change event on every
// step. A label may sit on the line in a small bubble. YGraphMarkerX draws a
// vertical line at an x position, YGraphMarkerY a horizontal one at a y
// position; concrete markers map their stored value to the axis.
// Threads: the GUI thread.
class YGraphMarker : public YGraph {
public:
    // Label sides: before the line, on it, after it.
    static constexpr uint8_t kBefore = 255, kCentred = 0, kAfter = 1;

    explicit YGraphMarker(bool vertical) : vertical(vertical) {}

    virtual double ValueToAxis(double v) const { return v; }
    virtual double AxisToValue(double a) const { return a; }
    virtual YString GetValueText(double v) const { return YString::FromReal(v, 3); }

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    bool OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at) override;
    bool IsDragging() const noexcept { return dragPointer >= 0; }
    const YRect& GetLabelRect() const noexcept { return labelRect; }

    double* value = nullptr;
    YString label;
    bool showLabel = true;
    double labelPosition = 0.5;
    uint8_t labelSide = kCentred;
    bool thick = false;
    bool readoutWhileDragging = true;
    YEvent<YControlRecord> changeEvent;

private:
    // The line's pixel position along the moving axis.
    double LinePixel() const;
    const YGraphAxis& Axis() const noexcept { return vertical ? x : y; }
    // The bubble on the line; leaves the label rectangle.
    void PaintLabel(YDrawer& drawer, const YRect& line, uint32_t color);
    bool NearLine(YGraphEditor& editor, YPoint p);

    bool vertical;
    YRect labelRect{0, 0, -1, -1};
    int32_t dragPointer = -1;
    YPoint dragPoint;
    int32_t dragOffset = 0;
};

class YGraphMarkerX : public YGraphMarker {
public:
    YGraphMarkerX() : YGraphMarker(true) {}
};

class YGraphMarkerY : public YGraphMarker {
public:
    YGraphMarkerY() : YGraphMarker(false) {}
};
