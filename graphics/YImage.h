#pragma once
#include <cstdint>

#include "graphics/YGeometry.h"

// The header shared by the 32-bit bitmap and the 8-bit alpha mask: size,
// inclusive clip rectangle, flags, eight slots of service data that drawers
// attach, and the texture descriptor the OpenGL drawer keeps per image.
// Threads: one thread at a time (the GUI thread that paints, or a worker
// filling an image it owns).
class YImage {
public:
    // Flag bits.
    static constexpr uint8_t kChanged = 0x01; // not uploaded as a texture since the last change
    static constexpr uint8_t kTextureBit = 0x02;
    static constexpr uint8_t kScalable = 0x04;
    // The owner can make the pixels again: a drawer that keeps them in a
    // texture of its own may free them once uploaded.
    static constexpr uint8_t kRemakeable = 0x08;
    // Service data kind whose value is an owned object, deleted when cleared.
    static constexpr int32_t kOwnedObject = 2;
    static constexpr int32_t kServiceSlots = 8;

    // Images above this many pixels are refused before anything is
    // allocated: 32-bit products of outside sizes must never wrap.
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;
    // The limit in force: kMaxPixels unless lowered (fuzz targets lower it to
    // keep each run short). Process-wide; any thread may read or set it.
    static void SetPixelLimit(int64_t pixels) noexcept;
    static int64_t GetPixelLimit() noexcept;

    // Deletes an owned service object; the drawer that attaches one gives it
    // a virtual destructor by deriving from this.
    class ServiceObject {
    public:
        virtual ~ServiceObject() = default;
    };

    YImage() noexcept;
    YImage(const YImage&) = delete;
    YImage& operator=(const YImage&) = delete;
    virtual ~YImage();

    int32_t GetWidth() const noexcept { return width; }
    int32_t GetHeight() const noexcept { return height; }
    const YRect& GetClipRect() const noexcept { return clip; }
    uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(uint8_t value) noexcept { flags = value; }
    bool IsChanged() const noexcept { return (flags & kChanged) != 0; }
    void SetChanged() noexcept { flags |= kChanged; }
    void ClearChanged() noexcept { flags &= uint8_t(~kChanged); }
    uint8_t GetScaleDivisor() const noexcept { return scaleDivisor; }
    void SetScaleDivisor(uint8_t value) noexcept { scaleDivisor = value; }
    // Width times height without overflow.
    int64_t GetPixelCount() const noexcept { return int64_t(width) * height; }

    // Service data: tag -1 marks a free slot.
    struct ServiceEntry {
        int32_t tag = -1;
        int32_t kind = 0;
        void* value = nullptr;
    };
    ServiceEntry& GetServiceEntry(int32_t index) noexcept { return service[index]; }
    void ClearServiceEntry(int32_t index) noexcept;

    // The OpenGL drawer's texture descriptor, owned by the image.
    ServiceObject* GetTexture() const noexcept { return texture; }
    void SetTexture(ServiceObject* descriptor) noexcept;

    // Throws "The image is too large." when width x height exceeds the limit.
    static void CheckSize(int64_t width, int64_t height);

protected:
    void SetSizeAndWholeClip(int32_t newWidth, int32_t newHeight) noexcept;
    void DeleteTexture() noexcept;

    int32_t width = 0;
    int32_t height = 0;
    YRect clip;
    int32_t reserved[2] = {0, 0};
    uint8_t flags = kScalable;
    uint8_t scaleDivisor = 1;
    ServiceEntry service[kServiceSlots];
    ServiceObject* texture = nullptr;
};
