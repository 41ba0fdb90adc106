#pragma once
#include <cstdint>

#include "graphics/YImageEntry.h"
#include "gui/controls/YValueControl.h"
#include "gui/skin/YSkinTextFormat.h"

// The item selector of a skinned editor ("menu"): a nine-slice background,
// the current item's name and optional arrows. A click steps through the
// items (round in click-switch mode), steps at the arrow zones, or opens the
// value's item menu in between; the wheel and Up/Down step as well.
// Threads: the GUI thread.
class YSkinCategorySelector : public YValueControl {
public:
    YSkinCategorySelector(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;

    YSkinTextFormat textFormat;
    YImageVariantList image, imageDisabled;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    uint32_t colorBg = 0;
    YSkinPair corner, contentCorner;
    double resize = 1.0;
    uint8_t disabledAlpha = 30;
    uint8_t bitmapAlpha = 255;
    bool showArrows = false;
    bool clickSwitch = false;
    bool hideCategory = false;
    int32_t arrowWidth = 0, arrowHeight = 0;
    uint32_t arrowColor = 0xFFFFFFFF, arrowFillColor = 0xFFFFFFFF;
    int32_t arrowX = 0, arrowW = 0, arrowH = 0;

private:
    // Selects the item after (or before) the current one, round.
    void SelectRound(int32_t direction);
    // One item back or forward, stopping at the ends.
    void Step(int32_t direction);
    // The click zone's size and the distance it is measured along.
    void GetZone(YPoint at, int32_t& zone, int32_t& distance, int32_t& extent) const;
};
