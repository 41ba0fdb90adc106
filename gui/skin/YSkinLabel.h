#pragma once

#include "gui/core/YControl.h"
#include "gui/skin/YSkinTextFormat.h"

// A fixed text of a skinned editor ("text"), painted in its element's text
// format; it takes no mouse input.
// Threads: the GUI thread.
class YSkinLabel : public YControl {
public:
    YSkinLabel(YControl* parent, const YString& id);

    // The text format, "text" (as the format edits it) and the required
    // "size".
    virtual void ReadSkin(YXMLItem& element);
    void Paint(YDrawer& drawer) override;

    YSkinTextFormat textFormat;
    YString text;
    double imageScaleX = 1.0, imageScaleY = 1.0;
};
