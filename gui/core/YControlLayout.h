#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "graphics/YGeometry.h"

class YControl;
class YStyleBase;
class YXMLItem;

// The outer extent a layout reserves for a control, borders included: the
// natural pair (what the control has) and the minimal pair (what it needs).
struct YExtentFunctions {
    int32_t (*width)(const YControl& control);
    int32_t (*height)(const YControl& control);
};
extern const YExtentFunctions kNaturalExtents;
extern const YExtentFunctions kMinimalExtents;

// The eight running values of the minimal-size pass that each layout
// updates in turn: what its bands take from the owner's area (consumed),
// the least size of the area that remains (inner), and the trailing gaps
// that no later content needs.
struct YLayoutMeasure {
    int32_t consumedWidth = 0, consumedHeight = 0;
    int32_t innerWidth = 0, innerHeight = 0;
    int32_t gapLeft = 0, gapTop = 0, gapRight = 0, gapBottom = 0;
};

// Base of the layouts through which a control arranges its children, in the
// order of its layout list: each one places its controls in part of the
// rectangle that the layouts before it left and answers the rest; in the
// minimal-size pass each one says how much its controls need. The base
// places nothing. A layout does not own its controls (their parent does).
// Threads: the GUI thread.
class YControlLayout {
public:
    // A layout appended to owner's layouts (owner owns it), or one that
    // belongs to no control (owner null; embedded in another layout).
    explicit YControlLayout(YControl* owner);
    // Removes its controls, always the first remaining one.
    virtual ~YControlLayout();
    YControlLayout(const YControlLayout&) = delete;
    YControlLayout& operator=(const YControlLayout&) = delete;

    // "layoutspace", "deflayoutborderx", "deflayoutbordery".
    virtual void ReadAttributes(YXMLItem& element);
    // Per-control attributes, read after the control was added.
    virtual void ReadControlAttributes(YControl&, YXMLItem&) {}
    virtual void AddControl(YControl& control);
    virtual void RemoveControl(YControl& control);
    // AddControl, then the control's layout value is cleared.
    virtual void Add(YControl& control);
    virtual void Remove(YControl& control) { RemoveControl(control); }
    virtual void SetSpan(YControl&, int32_t, bool) {}
    // Places the controls inside r and answers what is left for the next
    // layout.
    virtual YRect Arrange(YControl&, YRect r) { return r; }
    virtual void Measure(YControl&, YLayoutMeasure&, const YExtentFunctions&) {}
    virtual void MeasureMinimal(YControl& owner, YLayoutMeasure& values) {
        Measure(owner, values, kMinimalExtents);
    }
    virtual void MeasureNatural(YControl& owner, YLayoutMeasure& values) {
        Measure(owner, values, kNaturalExtents);
    }
    // 0x01 when the layout can use more width, 0x02 more height.
    virtual uint8_t GetResizable() { return 0; }

    int32_t GetControlCount() const noexcept { return controls.Count(); }
    YControl* GetControl(int32_t index) const { return controls[index]; }
    int32_t IndexOf(const YControl* control) const noexcept;
    // Moves the control at from to index to (limited to the last place).
    void MoveControl(int32_t from, int32_t to);

    // The gap between neighbouring controls: max(0, the style's
    // "DefLayoutSpace" + space) of the window of the first control; 0
    // without controls.
    int32_t Gap() const;
    // The style instance of the first control's window.
    YStyleBase* FirstControlStyle() const;

    // A plastic control's outer width for an outer height, and its outer
    // height for an outer width, through the style of its window.
    static int32_t PlasticWidthFor(YControl& control, int32_t height);
    static int32_t PlasticHeightFor(YControl& control, int32_t width);

    int32_t space = 0;
    int32_t defaultBorderX = -1, defaultBorderY = -1;

protected:
    YArray<YControl*> controls;
};

// The margin layout ("occupyborder"): takes four margins (unscaled) off the
// rectangle and holds no controls.
class YOccupyBorderLayout : public YControlLayout {
public:
    YOccupyBorderLayout(YControl* owner, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The base attributes, "x1", "y1", "x2" and "y2" (the bottom margin,
    // the top one when absent).
    void ReadAttributes(YXMLItem& element) override;
    void Add(YControl&) override {}
    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;

    int32_t left, top, right, bottom;
};

// The overlay layout ("overlay"): its controls lie on top of each other and
// the first visible one takes the whole rectangle, like pages; with
// measureHidden the hidden ones are measured too, so that switching pages
// keeps the owner's minimal size.
class YOverlayLayout : public YControlLayout {
public:
    explicit YOverlayLayout(YControl* owner, bool measureHidden = true)
        : YControlLayout(owner), measureHidden(measureHidden) {}

    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    uint8_t GetResizable() override;

    bool measureHidden;
};
