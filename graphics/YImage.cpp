/*
 * Manages what an image header owns, its service entries and texture descriptor, and holds the
 * process-wide pixel limit that CheckSize enforces.
 */
#include "graphics/YImage.h"

#include <atomic>

#include "core/YException.h"

namespace {

std::atomic<int64_t> pixelLimit{YImage::kMaxPixels};

} // namespace

YImage::YImage() noexcept = default;

YImage::~YImage() {
    for (int32_t i = 0; i < kServiceSlots; ++i) ClearServiceEntry(i);
    DeleteTexture();
    // Clears again whatever the destructors run above may have attached; an entry already cleared
    // is unaffected.
    for (int32_t i = 0; i < kServiceSlots; ++i) ClearServiceEntry(i);
}

void YImage::ClearServiceEntry(int32_t index) noexcept {
    ServiceEntry& entry = service[index];
    entry.tag = -1;
    if (entry.kind == kOwnedObject) delete static_cast<ServiceObject*>(entry.value);
    entry.value = nullptr;
    entry.kind = 0;
}

void YImage::CheckSize(int64_t w, int64_t h) {
    // At the default limit 8192 x 8192 passes and 8192 x 8193 throws. Sizes without pixels pass.
    if (w > 0 && h > 0 && w * h > GetPixelLimit())
        ThrowYException(YString::Static("The image is too large."), 0);
}

void YImage::SetSizeAndWholeClip(int32_t newWidth, int32_t newHeight) noexcept {
    width = newWidth;
    height = newHeight;
    // A zero size gives x2 = y2 = -1, an empty clip.
    clip = YRect{0, 0, newWidth - 1, newHeight - 1};
}

void YImage::DeleteTexture() noexcept {
    delete texture;
    texture = nullptr;
}

void YImage::SetTexture(ServiceObject* descriptor) noexcept {
    // Setting the current descriptor again must not delete it.
    if (descriptor != texture) delete texture;
    texture = descriptor;
}

void YImage::SetPixelLimit(int64_t pixels) noexcept {
    pixelLimit.store(pixels, std::memory_order_relaxed);
}

int64_t YImage::GetPixelLimit() noexcept {
    return pixelLimit.load(std::memory_order_relaxed);
}
