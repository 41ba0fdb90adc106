#pragma once
#include <cstdint>
#include <vector>

#include "gui/skin/YSkinKnob.h"

// The multi-position switch of a skinned editor: its states are the frames
// of the knob's film strip (or, with "rectenable", a row or column of
// rounded cells it paints itself). A click toggles a two-state switch,
// steps a multi-state one (back with the right button), picks the state
// under the pointer, the clicked item's state, or steps by the clicked half
// ("arrows"). Presses on transparent parts can fall through to the control
// behind it.
// Threads: the GUI thread.
class YSkinSwitch : public YSkinKnob {
public:
    // A rectangle of the control (unscaled, edges included) that selects a
    // state.
    struct Item {
        double value = 0;
        YRect rect;
    };

    YSkinSwitch(YControl* parent, const YString& id, YValueBase* value, bool ownValue);

    void ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder = YString()) override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    // Whether a press at the point (control coordinates) hits the switch:
    // the strip's second frame is opaque enough there. A control without
    // area is never hit.
    bool HitTest(YPoint at);

    bool rectEnable = false;
    uint32_t rectColor0 = 0xFFFFFFFF, rectColor1 = 0xFFFFFFFF;
    uint8_t rectFilled0 = 1, rectFilled1 = 1;
    int32_t rectRound = 0;
    int32_t spacing = 0;
    bool clickSwitch = true;
    bool arrows = false;
    bool vertical = false;
    uint8_t alpha0 = 255, alpha1 = 255;
    uint8_t minClickAlpha = 0;
    std::vector<Item> items;
    // Fires at once after a left click set the value above 0.5.
    YEvent<YControlRecord> switchedOn;

private:
    // The item under a control point, or null.
    const Item* ItemAt(YPoint at) const;
    // Sets the value from a click and runs the change event; a left click
    // reaching above 0.5 also fires switchedOn.
    void Select(double normalized, bool fireOn);
    // A press that missed the switch goes to the control behind it.
    int32_t PassOn(YInputEvent& event, YPoint at);
};
