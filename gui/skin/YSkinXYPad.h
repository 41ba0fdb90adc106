#pragma once
#include <cstdint>

#include "graphics/YImageEntry.h"
#include "gui/controls/YXYPad.h"
#include "gui/skin/YSkinTextFormat.h"

// The two-dimensional pad of a skinned editor ("xypad"): the XY pad's
// values, mapping and mouse handling with a skin's look, a background
// colour, a nine-slice background image and a handle image centred on the
// values. The handle centre moves in the control inset by the border and
// half the handle size, so the handle stays inside.
// Threads: the GUI thread.
class YSkinXYPad : public YXYPad {
public:
    YSkinXYPad(YControl* parent, const YString& id, YValueBase* x, YValueBase* y, bool ownX, bool ownY);

    // Four points keep the pad as it is; any other count makes it round.
    void SetPointCount(int32_t count);
    // Throws when the element gives no handle image or no "size".
    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;
    YRect GetPadRect() override;

    YImageVariantList image, imageDisabled, imageBg, imageBgDisabled;
    uint8_t disabledAlpha = 30;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    uint32_t colorBg = 0;
    uint32_t colorLines = 0xFF000000;
    YSkinPair corner, border;
    YSkinPair handleSize{1, 1};
    double resize = 1.0, resizeBg = 1.0;
    bool coloredLines = true;
    bool paintLines = false;
    uint8_t bitmapAlpha = 255, bitmapAlphaBg = 255;
    // Refreshed by every paint; the pad area is the base's less this.
    YSkinPair padInset;
};
