#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class YBitmap;
class YDrawer;
class YImage;

// The image side of a label's content: which image it shows (a bitmap or
// alpha mask of the giver's or its own, a standard icon or message icon by
// index, or what a callback gives), where it stands beside the text and how
// it is drawn. Copies share an owned image (counted), so none is deleted
// twice.
// Threads: the GUI thread.
struct YLabelImage {
    enum Kind : int32_t { kBitmap = 0, kMask = 1, kIcon = 2, kMessageIcon = 3, kCallback = 4 };
    enum Position : int32_t { kRight = 0, kLeft = 1, kBelow = 2, kAbove = 3 };

    // The image by kind; null when there is none.
    const YImage* Resolve(YDrawer& drawer) const;
    // The space between the image and the text: the drawer's own, or more.
    int32_t Gap(YDrawer& drawer) const;
    bool StandsBelowOrAbove() const noexcept { return position >= kBelow; }

    int32_t kind = kBitmap;
    // The bitmap (kBitmap) or alpha mask (kMask).
    const void* source = nullptr;
    // The icon (kIcon) or message-icon kind (kMessageIcon).
    int32_t index = 0;
    std::function<const YImage*()> callback;
    int32_t position = kLeft;
    int32_t space = 0;
    uint8_t alignment = 0;
    uint8_t opacity = 255;
    // The drawer colour of a mask or icon; -1: the content's own colour.
    int32_t maskColourIndex = 1;
    // Holds source when the content made the image.
    std::shared_ptr<YBitmap> owned;
};
