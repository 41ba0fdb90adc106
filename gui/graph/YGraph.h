#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "gui/core/YControl.h"

class YDrawer;
class YGraphEditor;

// The mapping of one axis of a graph into its editor's pixels: pixel =
// (position + offset) * scale + origin, position = (pixel - origin) *
// inverseScale - offset; minimum and maximum bound what dragging may reach.
struct YGraphAxis {
    double offset = 0, scale = 1, inverseScale = 1, origin = 0, minimum = 0, maximum = 1;
    double ToPixel(double position) const noexcept { return (position + offset) * scale + origin; }
    double ToPosition(double pixel) const noexcept { return (pixel - origin) * inverseScale - offset; }
};

// A curve or marker drawn over a graph editor's plot area, in its own value
// range mapped into the editor's view. This is the least of it that the
// value markers need: the colour, the range and the transform; the editors
// of envelopes and curves complete it.
// Threads: the GUI thread.
class YGraph {
public:
    // Follows the editor's horizontal, vertical view limits.
    static constexpr uint8_t kFollowsViewX = 0x20, kFollowsViewY = 0x40;

    virtual ~YGraph();

    // The style's colour of the colour number, or the own colour when its
    // alpha is set, at the alpha factor; never an alpha below 1.
    uint32_t GetColor(YDrawer& drawer) const;
    // The value range: x 0..1 and y 0..1 for the base.
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY) const;
    // Maps the range into the view rectangle with the editor's view limits
    // (0..1 each) where the graph follows them; the lower end at the bottom.
    void UpdateTransform(const YRect& view, double startX, double endX, double startY, double endY);

    virtual void Paint(YGraphEditor& editor, YDrawer& drawer) = 0;
    // An input event over the editor (window coordinates); true when taken.
    virtual bool OnEvent(YGraphEditor&, YInputEvent&) { return false; }
    // The cursor kind at a point of the editor, or -1 for none of its own.
    virtual int32_t GetMouseCursor(YGraphEditor&, YPoint) { return -1; }

    int32_t colorNumber = 1;
    uint32_t ownColor = 0;
    double alphaFactor = 1.0;
    uint8_t graphFlags = 0;
    YGraphAxis x, y;
    YGraphEditor* editor = nullptr;
};

// The control that shows graphs over its plot area and hands them its
// input; the least of it that the value markers need: the plot area, the
// readout and the graphs in painting order.
// Threads: the GUI thread.
class YGraphEditor : public YControl {
public:
    YGraphEditor(YControl* parent, const YString& id);
    ~YGraphEditor() override;

    // Adds a graph the caller keeps; a graph leaves its editor when destroyed.
    void AddGraph(YGraph& graph);
    void RemoveGraph(YGraph& graph) noexcept;
    // The readout text of a drag; the editor shows it until the next paint.
    void SetReadout(const YString& text) { readout = text; }
    const YString& GetReadout() const noexcept { return readout; }

    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;

    // In control coordinates, inclusive.
    YRect plotArea{0, 0, -1, -1};

private:
    std::vector<YGraph*> graphs;
    YString readout;
};
