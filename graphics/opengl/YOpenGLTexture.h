#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YGeometry.h"

// The process-wide facts about the GL that the texture cache and the
// drawer's framebuffer follow; the context set-up writes them.
// Threads: the GUI thread, but globalContext, which an image's destructor
// reads on any thread.
struct YOpenGLProcessState {
    // Textures may have sizes that are not powers of two; cleared for good
    // by the first such upload that fails.
    bool nonPowerOfTwo = true;
    // GL_MAX_TEXTURE_SIZE of the last bring-up.
    int32_t maxTextureSize = 2147483647;
    std::atomic<bool> globalContext{false};
};
YOpenGLProcessState& GetOpenGLProcessState() noexcept;

// The GL texture of one image: the descriptor that a YBitmap or YAlphaMask
// owns (its texture field), uploaded at the image's first draw and again
// only after the image changed, plus the sub-textures of parts that need a
// texture of their own (tiled patterns, parts of images larger than the
// GL's largest texture), cached per rectangle in ascending order. Every
// window context shares its textures with the global one, so one upload
// serves every window. A dying texture never calls GL: it queues its name,
// and the queue is emptied where a context is current next.
// Threads: Get, the uploads and FlushTextureDeleteQueue on the GUI thread
// inside a paint cycle (a context current); the destructor on whatever
// thread destroys the image. The live list and the delete queue are
// guarded by the delete queue's lock.
class YOpenGLTexture : public YImage::ServiceObject {
public:
    static constexpr uint8_t kUploaded = 0x01;
    static constexpr uint8_t kSharpMagnification = 0x02;
    // An upload tried since the image last changed failed: nothing is drawn
    // from the texture until the image changes.
    static constexpr uint8_t kUploadFailed = 0x04;

    // Generates the GL name; a context must be current.
    YOpenGLTexture();
    ~YOpenGLTexture() override;
    YOpenGLTexture(const YOpenGLTexture&) = delete;
    YOpenGLTexture& operator=(const YOpenGLTexture&) = delete;

    // The texture to draw part r (inclusive, in and out) of the bitmap from;
    // a non-tiled sub-texture sets r to its own whole area. Null when there
    // is none to draw (an empty bitmap, a failed upload, an error).
    static YOpenGLTexture* Get(YBitmap& bitmap, YRect& r, bool tile) noexcept;
    // The bitmap's descriptor, uploaded; null as above.
    static YOpenGLTexture* Get(YBitmap& bitmap, bool tile) noexcept;
    // The mask's descriptor, uploaded as an alpha texture; null as above.
    static YOpenGLTexture* Get(YAlphaMask& mask) noexcept;
    // The image's descriptor and whether it needs an upload: a new or
    // changed image's descriptor loses its sub-textures and its upload.
    static std::pair<bool, YOpenGLTexture*> CreateDescriptor(YImage& image);

    // Deletes the queued names in one call; a context must be current.
    static void FlushTextureDeleteQueue() noexcept;
    // How many textures live (descriptors and sub-textures), and how many
    // names wait in the delete queue.
    static int32_t LiveCount() noexcept;
    static int32_t QueuedCount() noexcept;
    // The live texture made last, detached from its owner and destroyed,
    // until none is left (the teardown).
    static void DestroyAll() noexcept;

    // Binds the texture with the wrap mode of the draw (repeat when tiled).
    void Bind(bool tile) const noexcept;

    uint32_t GetName() const noexcept { return name; }
    uint8_t GetFlags() const noexcept { return flags; }
    int32_t GetImageWidth() const noexcept { return imageWidth; }
    int32_t GetImageHeight() const noexcept { return imageHeight; }
    int32_t GetTextureWidth() const noexcept { return textureWidth; }
    int32_t GetTextureHeight() const noexcept { return textureHeight; }
    double GetScaleS() const noexcept { return scaleS; }
    double GetScaleT() const noexcept { return scaleT; }
    const YRect& GetRect() const noexcept { return rect; }
    int32_t GetSubTextureCount() const noexcept { return int32_t(subTextures.size()); }
    const YOpenGLTexture* GetSubTexture(int32_t index) const noexcept { return subTextures[size_t(index)]; }

    // The position of the sub-texture of rectangle r, or -1.
    int32_t FindSubTexture(const YRect& r) const noexcept;
    // Inserts an owned sub-texture at its place in the order.
    void InsertSubTexture(YOpenGLTexture* sub);

private:
    // Runs an upload; one that throws leaves the texture marked failed.
    template <typename Upload> void TryUpload(Upload&& upload) {
        try {
            upload();
        } catch (...) {
            flags |= kUploaded | kUploadFailed;
            throw;
        }
    }
    void DropSubTextures() noexcept;
    void UploadTexture(const YBitmap& bitmap, bool tile);
    void UploadAlphaMaskTexture(const YAlphaMask& mask);
    void FinishTextureUpload(bool tile);
    static YOpenGLTexture* GetWhole(YBitmap& bitmap, bool tile);

    YBitmap* ownerBitmap = nullptr;
    YAlphaMask* ownerMask = nullptr;
    uint32_t name = 0;
    uint8_t flags = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    double scaleS = 1.0, scaleT = 1.0;
    YRect rect;
    std::vector<YOpenGLTexture*> subTextures;
};
