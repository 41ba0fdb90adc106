#pragma once
#include <cstdint>
#include <memory>

#include "gui/core/YControl.h"

class YFont;
class YXMLItem;

// Stand-in: the standard controls that some control elements of GUI
// descriptions build (lists, trees, the menu bar, the file and graph
// editors) do not exist yet. Until they do, their elements build this
// control with the element type's starting settings, so that a description makes a tree of the right shape,
// ids, layouts and settings. The issue that brings a real class replaces its construction in
// YControlElements.cpp. Threads: the GUI thread.
class YStandInControl : public YControl {
public:
    // The stand-in look: outlined controls, value controls filled, their
    // texts centred on one line in one system font (null when the system
    // has none, and then no text is drawn).
    static constexpr uint32_t kFrameColor = 0xFF5A6270, kFaceColor = 0xFF2A2E36, kTextColor = 0xFFE8E8E8;
    static constexpr uint8_t kTextAlignment = 0x19; // centred, vertically centred, single line
    static YFont* GetTextFont();

    // standInFor names the class the element will build ("YPanel").
    YStandInControl(YControl* parent, const char* standInFor);

    const char* GetStandInFor() const noexcept { return standInFor; }
    // Outlines the control, so that the layout shows on screen.
    void Paint(YDrawer& drawer) override;

    // The element's own values where its class keeps one: a colour (opaque
    // white) and a vector, each with a defined start when the element gives
    // none.
    uint32_t ownColor = 0xFFFFFFFF;
    double ownVector[2] = {0, 0};
    // The value range of a progress bar.
    double rangeMin = 0, rangeMax = 100, rangeValue = 0;

private:
    const char* standInFor;
};
