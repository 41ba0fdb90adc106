#pragma once
#include <cstdint>

#include "graphics/YImageEntry.h"
#include "gui/controls/YDragValueControl.h"
#include "gui/skin/YSkinTextFormat.h"

class YAutomatable;

// The value field of a skinned editor ("units"): a nine-slice image, a
// highlight bar from the value's origin to the value, and the value text.
// Input is the drag value control's.
// Threads: the GUI thread.
class YSkinImageButton : public YDragValueControl {
public:
    YSkinImageButton(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;

    YSkinTextFormat textFormat;
    // The parameter whose text is shown; without one, the value's display
    // text.
    YAutomatable* parameter = nullptr;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    YImageVariantList image, imageDisabled;
    YSkinPair corner, hlCorner, hlBorder, hlOffset;
    double resize = 1.0;
    uint8_t bitmapAlpha = 255;
    uint32_t hlColor = 0;
    int32_t hlRound = 0;
};
