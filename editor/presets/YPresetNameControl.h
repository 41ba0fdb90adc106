#pragma once
#include "gui/skin/YSkinKnob.h"

class YPluginPresetHost;

// The skinned control that shows a preset ID's current preset (with the
// main ID's sub-folder when the description asks) and opens the preset
// window when clicked; Alt-click randomises a non-main ID's values instead
// (Ctrl as well: by small steps).
// Threads: the GUI thread.
class YPresetNameControl : public YSkinKnobButton {
public:
    YPresetNameControl(YControl* parent, const YString& id, YPluginPresetHost* host);

    void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString()) override;
    void Click(YPoint at) override;
    void Paint(YDrawer& drawer) override;

    // The text the control shows now.
    YString GetShownText() const;

    YPluginPresetHost* host;
    // Empty: the main preset ID. The text's format is the base's.
    YString presetID;
};
