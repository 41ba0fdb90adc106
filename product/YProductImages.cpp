#include "product/YProductImages.h"

#include <atomic>

#include "core/YString.h"
#include "graphics/YImageEntry.h"

void RegisterProductImages() {
    // Set before the first registration, so that a failing image is not
    // tried again by every later editor.
    static bool registered = false;
    if (registered) return;
    registered = true;
    YImageRegistry& registry = GetGlobalImageRegistry();
    for (size_t i = 0; i < kProductImageCount; ++i)
        RegisterImageResource(registry, YString::FromUtf8(kProductImages[i].name), kProductImages[i].data,
                              int32_t(kProductImages[i].size));
}
