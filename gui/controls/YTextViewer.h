#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/YLabelRef.h"
#include "gui/controls/YScrollerContainer.h"

class YButton;
class YStatic;

// A wrapping text in a vertical scroller: long messages such as a list of
// missing resources. With autoSize it starts at a comfortable size, about
// the work area's aspect, at most half the work area each way.
// Threads: the GUI thread.
class YTextViewer : public YScrollerContainer {
public:
    YTextViewer(YControl* parent, const YString& id, const YLabelRef& label, bool autoSize);

    YStatic* GetText() const noexcept { return text; }
    // The initial client size for a label of natural size natural on a work
    // area of the size; wrappedHeight gives the label's height at a width.
    template <typename HeightForWidth>
    static YPoint InitialSize(YPoint natural, YPoint workArea, HeightForWidth wrappedHeight);

private:
    YStatic* text = nullptr;
};

YTextViewer* CreateTextViewer(YControl* parent, const YString& id, const YLabelRef& label, bool autoSize);

// A top-level window over parent's window with a text viewer "viewer" and Ok
// and Cancel (results 1 and 2) or a single Close; an empty title gives
// "Information". The caller shows it and deletes it.
YControl* CreateInformationWindow(YControl& parent, const YString& id, const YLabelRef& label,
                                  const YString& title, bool withOkCancel, YButton** first, YButton** second);

template <typename HeightForWidth>
YPoint YTextViewer::InitialSize(YPoint natural, YPoint workArea, HeightForWidth wrappedHeight) {
    const int32_t g = (workArea.x + 1) / 2, h = (workArea.y + 1) / 2;
    int32_t f = natural.x, i = natural.y;
    if (f > g) {
        f = g;
        const int32_t wrapped = wrappedHeight(g);
        if (wrapped > h) return {g, h};
        i = wrapped;
    }
    if (h <= 0) return {g, h};
    const double area = double(g) * double(i) * double(f) / double(h);
    const int32_t w = std::min(g, int32_t(std::sqrt(std::max(area, 0.0))));
    // A narrow but long text would otherwise ask for a window taller than
    // the screen, which could then never be made smaller: it scrolls.
    return {w, std::min(wrappedHeight(w), h)};
}
