#pragma once
#include "gui/core/YControl.h"

// What a description element builds when its class lives above the GUI
// library: the element "signalgeneratoreditor" needs a generator, which only
// the plug-in editor has. The editor's own element table puts the real
// control in its place; a description read without it gets an outlined
// control of the element's size, ids and layout.
// Threads: the GUI thread.
class YPlaceholderControl : public YControl {
public:
    static constexpr uint32_t kFrameColor = 0xFF5A6270;

    // placeholderFor names the class the element stands for
    // ("YSignalGeneratorEditor").
    YPlaceholderControl(YControl* parent, const char* placeholderFor);

    const char* GetPlaceholderFor() const noexcept { return placeholderFor; }
    // Outlines the control, so that the layout shows on screen.
    void Paint(YDrawer& drawer) override;

private:
    const char* placeholderFor;
};
