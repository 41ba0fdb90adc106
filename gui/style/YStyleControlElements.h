#pragma once
#include <cstdint>

#include "graphics/YGeometry.h"
#include "gui/style/YStyleElement.h"

class YStyle;
class YXMLItem;

// Button and caption button faces, with the shift of a pressed button's content.
struct YStyleButtonElement {
    YStyleElement image;
    int32_t contentMoveX = 0;
    int32_t contentMoveY = 0;

    void Read(YXMLItem& item, YStyle& style);
};

// Check box and radio button: the box and the three marks.
struct YStyleCheckElement {
    YStyleElement image;
    YStyleElement on;
    YStyleElement off;
    YStyleElement grayed;
    int32_t contentSpace = 2;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
    // The mark of a check state: "off" 0, "grayed" 2, "on" otherwise.
    YStyleElement& Mark(int32_t state) noexcept { return state == 0 ? off : state == 2 ? grayed : on; }
};

// A scroll bar's track and locator, with their versions for a dark parent
// (copies of the light ones when the definition has none).
struct YStyleScrollBarElement {
    YStyleElement image;
    YStyleElement locator;
    YStyleElement imageDark;
    YStyleElement locatorDark;
    YPoint arrowSize{16, 16};
    YPoint locatorMinimum{16, 16};
    int32_t scrollBarSize = 12;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
};

// Tab sets and menu bars: the whole control, an entry, the selected entry.
struct YStyleItemsElement {
    YStyleElement image;
    YStyleElement item;
    YStyleElement selectedItem;

    void Clear();
    void Read(YXMLItem& item, YStyle& style);
};
