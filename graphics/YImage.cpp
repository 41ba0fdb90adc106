#include "graphics/YImage.h"

#include "core/YException.h"

YImage::YImage() noexcept = default;

YImage::~YImage() {
    for (int32_t i = 0; i < kServiceSlots; ++i) ClearServiceEntry(i);
    DeleteTexture();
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
    if (w > 0 && h > 0 && w * h > kMaxPixels) ThrowYException(YString::Static("The image is too large."), 0);
}

void YImage::SetSizeAndWholeClip(int32_t newWidth, int32_t newHeight) noexcept {
    width = newWidth;
    height = newHeight;
    clip = YRect{0, 0, newWidth - 1, newHeight - 1};
}

void YImage::DeleteTexture() noexcept {
    delete texture;
    texture = nullptr;
}

void YImage::SetTexture(ServiceObject* descriptor) noexcept {
    if (descriptor != texture) delete texture;
    texture = descriptor;
}
