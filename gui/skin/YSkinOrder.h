#pragma once
#include <cstdint>
#include <vector>

#include "graphics/YImageEntry.h"
#include "gui/controls/YOrderControl.h"
#include "gui/skin/YSkinTextFormat.h"

// The order control of a skinned editor ("order"): 2 to 12 items, each a
// rounded coloured box with a label or one frame of an item strip, that the
// user reorders by dragging (the order control's behaviour).
// Threads: the GUI thread.
class YSkinOrder : public YOrderControl {
public:
    YSkinOrder(YControl* parent, const YString& id, YValueBase* orderValue);

    // Throws "Unusable number of items for order control." for fewer than 2
    // or more than 12 items, "Incorrect number of item colors for order
    // control." and the missing "size" or "count". A control that already
    // has items keeps them and its order.
    void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;

    YSkinTextFormat textFormat;
    YImageVariantList image, imageDisabled;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    uint8_t disabledAlpha = 30;
    int32_t cornerRadius = 0;

protected:
    void PaintItem(YDrawer& drawer, int32_t position, int32_t item, const YRect& r, bool active) override;

private:
    // The labels and colours as added, by item index.
    std::vector<YString> labels;
    std::vector<uint32_t> colors;
};
