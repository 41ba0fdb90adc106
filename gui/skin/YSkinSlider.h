#pragma once
#include <cstdint>

#include "graphics/YGeometry.h"
#include "graphics/YImageEntry.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/skin/YSkinTextFormat.h"

// The slider of a skinned editor: a handle image moving along a vertical or
// horizontal track (or a two-segment path through three points), with an
// optional shadow, a nine-slice background, a highlight shown only over the
// value bar, and colour fills of the control and the bar. Input is the drag
// value control's.
// Threads: the GUI thread.
class YSkinSlider : public YDragValueControl {
public:
    YSkinSlider(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    // Throws "Slider requires size if there are no images." and the missing
    // "height" of a vertical slider without size and background.
    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    // Where the handle is drawn (control coordinates, edges included).
    YRectF GetHandleRect();
    void Paint(YDrawer& drawer) override;
    void InvalidateControl() override;

    YImageVariantList image, imageDisabled, imageShadow, imageShadowDisabled, imageBg, imageBgDisabled,
        imageHighlight, imageHighlightDisabled;
    uint8_t disabledAlpha = 30;
    bool pathMode = false;
    bool vertical = true;
    bool subPixel = true;
    YPointF pos0, pos1, pos2, handleCenter;
    uint32_t color = 0, colorBg = 0;
    YSkinPair bgSmaller, bgShift, bgCorner;
    int32_t border = 0;
    int32_t start = 0;
    uint8_t shadowAlpha = 128, highlightAlpha = 255, bitmapAlpha = 255, bitmapAlphaBg = 255;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    YControl* follower = nullptr;
};
