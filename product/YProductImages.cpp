#include "product/YProductImages.h"

#include "core/YString.h"
#include "graphics/YImageEntry.h"

void RegisterProductImages() {
    // Set before the first registration, so that a failing image is not
    // tried again by every later editor.
    static bool registered = false;
    if (registered) return;
    registered = true;
    YImageRegistry& registry = GetGlobalImageRegistry();
    for (size_t i = 0; i < kProductImageCount; ++i) {
        const YEmbeddedImage& image = kProductImages[i];
        const YString name = YString::FromUtf8(image.name);
        if (image.frameEnds)
            RegisterImageFrames(registry, name, image.data, image.frameEnds, image.frameCount);
        else
            RegisterImageResource(registry, name, image.data, int32_t(image.size));
    }
}
