#pragma once
#include <cstdint>

#include "graphics/YImageEntry.h"
#include "gui/core/YControl.h"
#include "gui/skin/YSkinTextFormat.h"

class YValueBase;

// A picture of a skinned editor ("image"), with a second picture for the
// disabled state. Mouse input passes it by.
// Threads: the GUI thread.
class YSkinImage : public YControl {
public:
    YSkinImage(YControl* parent, const YString& id);

    // The pictures and alphas; the size becomes the largest picture's.
    virtual void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString());
    void Paint(YDrawer& drawer) override;

    YImageVariantList image, imageDisabled;
    uint8_t alpha = 255;
    uint8_t disabledAlpha = 30;
};

// The needle of a skinned meter or dial ("needle"): a line from a centre
// whose direction follows the value, always as long as the centre-to-"min"
// vector. Mouse input passes it by.
class YSkinShape : public YControl {
public:
    YSkinShape(YControl* parent, const YString& id, YValueBase* value);

    // Points are read in the parent's coordinates: place the control first.
    // Throws when "size", "center", "min" or "max" is missing.
    virtual void ReadSkin(YXMLItem& element);
    void Paint(YDrawer& drawer) override;
    // The end of the line for the value, in control coordinates (scaled).
    YPointF EndPoint() const;

    YValueBase* value = nullptr;
    YSkinPair center, minPoint, maxPoint;
    uint32_t color = 0xFF000000;
    int32_t lineWidth = 1;
    double imageScaleX = 1.0, imageScaleY = 1.0;
    uint8_t disabledAlpha = 30;
};
