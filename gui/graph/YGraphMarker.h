#pragma once
#include <cstdint>

#include "gui/graph/YGraph.h"
#include "gui/graph/YGraphEditor.h"

// The mapping of one axis of a marker into its editor's pixels: pixel =
// (position + offset) * scale + origin, position = (pixel - origin) *
// inverseScale - offset; minimum and maximum bound what dragging may reach.
struct YGraphAxis {
    double offset = 0, scale = 1, inverseScale = 1, origin = 0, minimum = 0, maximum = 1;
    double ToPixel(double position) const noexcept { return (position + offset) * scale + origin; }
    double ToPosition(double pixel) const noexcept { return (pixel - origin) * inverseScale - offset; }
};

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

    // Maps the range (GetRange) into the view rectangle with the editor's
    // view fractions (0..1 each) where the marker follows them
    // (kFollowViewX, kFollowViewY); the lower end at the bottom.
    void UpdateTransform(const YRect& view, double startX, double endX, double startY, double endY);

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;
    // Follows the editor's plot and view.
    void OnViewChanged(YGraphEditor& editor) override;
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
    YGraphAxis x, y;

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
