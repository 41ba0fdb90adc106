#pragma once
#include <cstdint>

#include "gui/core/YControl.h"
#include "gui/style/YStyledControl.h"

class YTexturedStyle;

// A horizontal or vertical scroll bar over an integer range: min .. max
// inclusive, of which a page of units starting at the position is visible.
// The user moves the page with the two arrow zones (a line step), the track
// (a page), the thumb, the wheel and the keys; every such move that changes
// the position runs the change event at once. Owners set range and page with
// SetValues and read the position back; the bar is enabled exactly when the
// range holds more than one page. A textured style paints the track and
// thumb and gives the arrow and smallest thumb sizes; without one the bar
// paints itself plainly.
// Threads: the GUI thread.
class YScrollBar : public YControl, public YStyledControl {
public:
    // orientation 1: horizontal; any other value: vertical. The position is
    // clamped, the rest stored as given.
    YScrollBar(YControl* parent, const YString& id, int32_t orientation, int32_t min, int32_t max,
               int32_t position, int32_t pageSize);

    bool IsHorizontal() const noexcept;
    int32_t GetMin() const noexcept { return rangeMin; }
    int32_t GetMax() const noexcept { return rangeMax; }
    int32_t GetPosition() const noexcept { return scrollPosition; }
    int32_t GetPageSize() const noexcept { return pageSize; }
    // The position a target becomes: at least min, and the page ends at max
    // where it can.
    int32_t Clamp(int32_t target) const noexcept;
    // page size / 16, at least 1.
    int32_t GetLineStep() const noexcept;

    // The range, page and position, sanitised; enabled by the range. notify
    // runs the change event whether or not anything changed.
    void SetValues(int32_t newMin, int32_t newMax, int32_t newPosition, int32_t newPageSize, bool notify);
    // Whether the position changed.
    bool SetPosition(int32_t target, bool notify);
    // 0 .. 100 with a page of 100 at 0, disabled.
    void Reset(bool notify);
    // Makes the units first .. last visible.
    void ScrollIntoView(int32_t first, int32_t last, bool notify);
    void PageUp(bool notify);
    void PageDown(bool notify);
    void ScrollToStart(bool notify);
    void ScrollToEnd(bool notify);

    // The thumb's pixels along the bar from its start edge, both inclusive,
    // for the arrow length and the smallest thumb.
    void UpdateThumb(int32_t arrowLength, int32_t minimalThumb);
    int32_t GetThumbFirst() const noexcept { return thumbFirst; }
    int32_t GetThumbLast() const noexcept { return thumbLast; }
    bool IsDragging() const noexcept { return dragging; }
    // A left press, release or move on the bar (window coordinates).
    void HandleMouse(int32_t arrowLength, const YInputEvent& event);
    // The bar's length along its axis in pixels.
    int32_t GetLength() const noexcept;

    // The length of each arrow zone and the smallest thumb, in window pixels.
    int32_t GetArrowLength() const;
    int32_t GetMinimalThumb() const;

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    // The bar's enabled state follows its range, never a parent's pass.
    void ExpandAndEnable() override {}
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void Paint(YDrawer& drawer) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    // What the style's painter and mouse handling ask.
    void UpdateLocatorSpan(int32_t arrowLength, int32_t minimalThumb) override {
        UpdateThumb(arrowLength, minimalThumb);
    }
    YPoint GetLocatorSpan() const override { return {thumbFirst, thumbLast}; }
    bool IsLocatorDragged() const override { return dragging; }
    void HandleScrollMouse(int32_t arrowLength, YInputEvent& event) override {
        HandleMouse(arrowLength, event);
    }

    // Kept for owners (list controls); the bar does not use it.
    int32_t rememberedPosition = -1;

private:
    static constexpr int32_t kHorizontalType = 15, kVerticalType = 16;
    static constexpr int32_t kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36, kVkLeft = 37,
                             kVkUp = 38, kVkRight = 39, kVkDown = 40;
    static constexpr int32_t kCursorArrow = 0, kCursorLink = 4, kCursorMove = 9;
    // Unscaled lengths where no textured style gives the bar's sizes.
    static constexpr int32_t kArrowLength = 16, kMinimalThumb = 12, kThickness = 16;

    void SetOrientation(bool horizontal);
    // Moves to the clamped target; repaints and notifies only on a change.
    bool Step(int32_t target, bool notify);
    // The pointer's coordinate along the axis, 0 .. length - 1.
    int32_t AxisCoordinate(const YInputEvent& event) const noexcept;
    // The window's textured style; null when it has another.
    YTexturedStyle* TexturedStyle() const;
    // Track, arrows and thumb where no textured style paints them.
    void PaintPlain(YDrawer& drawer);

    int32_t rangeMin = 0, rangeMax = 0, pageSize = 1, scrollPosition = 0;
    int32_t thumbFirst = 0, thumbLast = 0;
    int32_t grabOffset = -1;
    bool dragging = false;
};
