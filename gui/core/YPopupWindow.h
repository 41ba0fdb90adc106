#pragma once
#include "gui/core/YControl.h"

// The base of popup windows (menus of value controls and graph editors): a
// window of its own, owned by the owner's window, without caption, that
// closes when it loses the focus and takes the focus on a click.
// Threads: the GUI thread.
class YPopupWindow : public YControl {
public:
    // Opens the native window (unmapped) in the owner's module; throws what
    // opening throws, leaving nothing behind.
    YPopupWindow(YControl* owner, const YString& id);
};
