#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/YImageEntry.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/skin/YSkinTextFormat.h"

class YAutomatable;

// The knob of a product's skinned editor: a value between 0 and 1 shown
// only through its own images (a film strip, an arc revealed between two
// angles, a rotated image, a highlight bar between origin and value, a
// filler clip uncovering part of them) and optionally its value text
// inside. Input is the drag value control's; the knob only chooses the
// drag direction.
// Threads: the GUI thread.
class YSkinKnob : public YDragValueControl {
public:
    YSkinKnob(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    // Reads the element's attributes and sizes the control; images come
    // from the registry (or files of the folder). Throws YException when no
    // frame height results or "height" does not divide the strip.
    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;
    void InvalidateControl() override;
    // Repaints only when the value moved what the knob shows: another strip
    // frame, another pixel of a filler, an arc, a turn or a bar, another
    // text.
    void InvalidateShownValue() override;
    void EndDrag() override;

    YSkinTextFormat textFormat;
    YSkinKnob* leader = nullptr;
    YControl* follower = nullptr;
    YAutomatable* textParameter = nullptr;
    YImageVariantList image, imageDisabled, imageArc, imageArcDisabled, imageRotated, imageRotatedDisabled,
        imageHighlight, imageHighlightDisabled;
    uint8_t bitmapAlpha = 255;
    double baseAngle = 0;
    int32_t frameHeight = 0;
    int32_t frameCount = 2;
    bool squareFrames = true;
    bool framesFromSquare = false;
    bool blend = false;
    bool fillerInverted = false;
    bool alwaysShowArc = false;
    std::vector<int32_t> fillerX, fillerY;
    YSkinPair corner;
    bool usePressedState = false;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    bool unitsInside = false;
    bool unitsInsideWhenDragging = false;
    uint8_t unitsInsideDepth = 255;
    uint32_t unitsInsideColor = 0xFFFFFFFF;
    uint32_t unitsInsideBgColor = 0xFFFFFFFF;
    YSkinPair unitsInsideBorder;

protected:
    // The value painted: the stepped position, or the pressed state.
    double PaintedValue();

private:
    // What a paint of the current value shows, in whole pixels and frames;
    // valid false where the knob cannot tell (its value bar).
    struct ShownState {
        bool valid = false;
        int32_t marks[10] = {};
        YString text;
        bool operator==(const ShownState& other) const {
            return valid && other.valid && std::equal(marks, marks + 10, other.marks) && text == other.text;
        }
    };
    ShownState GetShownState();
    void PaintImages(YDrawer& drawer, double v, double origin);
    void PaintValueText(YDrawer& drawer);

    ShownState painted;
};

// A command button of the product drawn as a skinned knob: a normal frame
// above a pressed one; it clicks on the left button's release.
class YSkinKnobButton : public YSkinKnob {
public:
    YSkinKnobButton(YControl* parent, const YString& id);

    void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString()) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    // Posts the click event with the point, in control coordinates.
    virtual void Click(YPoint at);

    YEvent<YClickRecord> clickEvent;
};
