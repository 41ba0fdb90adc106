/*
 * Turns a label image's kind into an image to draw, and gives its distance from the text.
 */
#include "graphics/YLabelImage.h"

#include <algorithm>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"

const YImage* YLabelImage::Resolve(YDrawer& drawer) const {
    switch (kind) {
    case kBitmap:
        // The source carries no type, so kind and source must be set together; a mismatch casts to
        // the wrong class.
        return static_cast<const YBitmap*>(source);
    case kMask:
        return static_cast<const YAlphaMask*>(source);
    case kIcon:
        return drawer.GetIconMask(index);
    case kMessageIcon:
        return drawer.GetMessageIcon(index);
    case kCallback:
        return callback ? callback() : nullptr;
    default:
        return nullptr;
    }
}

int32_t YLabelImage::Gap(YDrawer& drawer) const {
    // With a metric of 4, a space of 6 gives 6 and a space of 2 gives 4.
    return std::max(drawer.GetMetric(StandsBelowOrAbove() ? 1 : 0), space);
}
