/*
 * Turns bitmaps and alpha masks into GL textures and keeps them until the image changes or dies. A
 * Get call takes the image's descriptor from CreateDescriptor, uploads through TryUpload if it has
 * to, and returns null once the flags record a failure; tiled or oversized parts go to
 * sub-textures. The constructor enters a texture in the registry's live list, and the destructor
 * takes it out and queues its GL name, both under one lock. FlushTextureDeleteQueue later deletes
 * the queued names, and DestroyAll empties the live list.
 */
#include "graphics/opengl/YOpenGLTexture.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"

namespace {

YCriticalSection& QueueLock() noexcept {
    return YGlobalRegistry::Get().GetTextureQueueLock();
}

// 1 and 2 stay; 3 and more go up to the next power of two.
int32_t PowerOfTwoAbove(int32_t v) noexcept {
    if (v < 3) return v;
    // Doubling gives 4 for 3, 8 for 5 and 64 for 64. The bound stops the shift before it would
    // overflow int32_t.
    int32_t p = 4;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

bool Less(const YRect& a, const YRect& b) noexcept {
    if (a.x1 != b.x1) return a.x1 < b.x1;
    if (a.y1 != b.y1) return a.y1 < b.y1;
    if (a.x2 != b.x2) return a.x2 < b.x2;
    return a.y2 < b.y2;
}

// The bitmap's 32-bit pixels: an indexed one expanded into holder.
const YBitmap& ThirtyTwoBit(const YBitmap& bitmap, YBitmap& holder) {
    // The result refers either to the bitmap or to holder, so both must outlive it. The expansion
    // works on a copy and leaves the caller's bitmap indexed.
    if (!bitmap.IsIndexed()) return bitmap;
    holder.CopyFrom(bitmap);
    holder.ExpandIndexed();
    return holder;
}

// Errors left by earlier calls would otherwise be read as the upload's own.
void DrainErrors() noexcept {
    // glGetError hands out one recorded error per call. The limit of 16 ends the loop where it
    // keeps reporting one, as it can without a current context.
    for (int32_t i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Rows of the texture's width: each row of the image followed by its last
// pixel, the last row repeated below, so linear filtering at the image's
// border never reaches undefined texels.
template <typename T>
std::unique_ptr<T[]> PadToTexture(const T* pixels, int32_t width, int32_t height, int32_t textureWidth,
                                  int32_t textureHeight) {
    // Needs a width and height of at least 1 and a texture no smaller than the image. A 3 by 3
    // image in a 4 by 4 texture gets its third column again as the fourth, and its third row again
    // as the fourth.
    std::unique_ptr<T[]> padded(new T[size_t(textureWidth) * size_t(textureHeight)]);
    for (int32_t i = 0; i < textureHeight; ++i) {
        const T* row = pixels + size_t(std::min(i, height - 1)) * size_t(width);
        T* out = padded.get() + size_t(i) * size_t(textureWidth);
        std::memcpy(out, row, size_t(width) * sizeof(T));
        std::fill(out + width, out + textureWidth, row[width - 1]);
    }
    return padded;
}

} // namespace

YOpenGLProcessState& GetOpenGLProcessState() noexcept {
    // Never freed, so a texture destroyed during static destruction at exit can still read
    // globalContext.
    static YOpenGLProcessState* const state = new YOpenGLProcessState;
    return *state;
}

YOpenGLTexture::YOpenGLTexture() {
    GLuint made = 0;
    glGenTextures(1, &made);
    name = made;
    YScopedLock lock(QueueLock());
    YGlobalRegistry::Get().GetLiveTextures().push_back(this);
}

YOpenGLTexture::~YOpenGLTexture() {
    {
        // The block ends before DropSubTextures, because the destructor of each sub-texture takes
        // this lock itself.
        YScopedLock lock(QueueLock());
        std::vector<YOpenGLTexture*>& live = YGlobalRegistry::Get().GetLiveTextures();
        const auto at = std::find(live.begin(), live.end(), this);
        if (at != live.end()) live.erase(at);
        // Without the global context every name died with it.
        if (GetOpenGLProcessState().globalContext.load())
            YGlobalRegistry::Get().GetTextureDeleteQueue().push_back(name);
    }
    DropSubTextures();
}

void YOpenGLTexture::DropSubTextures() noexcept {
    for (YOpenGLTexture* sub : subTextures) delete sub;
    subTextures.clear();
}

std::pair<bool, YOpenGLTexture*> YOpenGLTexture::CreateDescriptor(YImage& image) {
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) return {false, nullptr};
    auto* d = static_cast<YOpenGLTexture*>(image.GetTexture());
    if (!image.IsChanged() && d) return {false, d};
    // Cleared before the upload: after a failed one the image counts as unchanged, so later draws
    // get null from the flags instead of another attempt.
    image.ClearChanged();
    if (!d) {
        d = new YOpenGLTexture;
        image.SetTexture(d);
        d->ownerBitmap = dynamic_cast<YBitmap*>(&image);
        d->ownerMask = dynamic_cast<YAlphaMask*>(&image);
    }
    d->rect = YRect{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
    // The old upload and the old parts show earlier pixels. A reused descriptor keeps its GL name,
    // so the new pixels go into the same texture.
    d->flags &= uint8_t(~(kUploaded | kUploadFailed));
    d->DropSubTextures();
    return {true, d};
}

// An uploaded texture that still shows the bitmap, whose pixels may then
// have been freed.
static bool HoldsUpload(const YBitmap& bitmap) noexcept {
    const auto* d = static_cast<const YOpenGLTexture*>(bitmap.GetTexture());
    // kUploaded alone is not enough, since TryUpload sets it together with kUploadFailed.
    return d && !bitmap.IsChanged() && (d->GetFlags() & YOpenGLTexture::kUploaded) &&
           !(d->GetFlags() & YOpenGLTexture::kUploadFailed);
}

YOpenGLTexture* YOpenGLTexture::GetWhole(YBitmap& bitmap, bool tile) {
    // Named members, not a structured binding: clang cannot capture those.
    const std::pair<bool, YOpenGLTexture*> created = CreateDescriptor(bitmap);
    const bool needs = created.first;
    YOpenGLTexture* const d = created.second;
    if (!d) return nullptr;
    // A texture padded to powers of two cannot repeat: a tiled draw has it
    // made again, resampled to fill the whole texture.
    const bool padded = d->scaleS != 1.0 || d->scaleT != 1.0;
    // An upload is due if the image changed, if its descriptor has so far only held sub-textures,
    // or if a tiled draw meets a padded texture. A 5 by 5 bitmap padded to 8 by 8 has scales of
    // 0.625; the tiled upload sets them to 1, so later draws of either kind reuse it.
    if (!needs && (d->flags & kUploaded) && !(tile && padded && !(d->flags & kUploadFailed)))
        return (d->flags & kUploadFailed) ? nullptr : d;
    // Without pixels nothing can be uploaded again.
    if (!bitmap.HasPixels()) return nullptr;
    d->ownerBitmap = &bitmap;
    GuardBorder("YOpenGLTexture::Get (create texture)",
                [&] { d->TryUpload([&] { d->UploadTexture(bitmap, tile); }); });
    // TryUpload sets this flag before it rethrows, so the outcome is read from here.
    if (d->flags & kUploadFailed) return nullptr;
    // The texture is the second copy of what its owner can make again: on a
    // software GL both lie in the same memory. A padded texture keeps the
    // pixels for the tiled draw that resamples them.
    if ((bitmap.GetFlags() & YImage::kRemakeable) && d->scaleS == 1.0 && d->scaleT == 1.0)
        bitmap.ReleasePixels();
    return d;
}

YOpenGLTexture* YOpenGLTexture::Get(YBitmap& bitmap, bool tile) noexcept {
    if (!bitmap.HasPixels() && !HoldsUpload(bitmap)) return nullptr;
    return GuardBorder("YOpenGLTexture::Get (create texture)", static_cast<YOpenGLTexture*>(nullptr),
                       [&] { return GetWhole(bitmap, tile); });
}

YOpenGLTexture* YOpenGLTexture::Get(YBitmap& bitmap, YRect& r, bool tile) noexcept {
    if (!bitmap.HasPixels() && !HoldsUpload(bitmap)) return nullptr;
    return GuardBorder("YOpenGLTexture::Get", static_cast<YOpenGLTexture*>(nullptr),
                       [&]() -> YOpenGLTexture* {
                           const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
                           if (r == YRect{0, 0, w - 1, h - 1}) return GetWhole(bitmap, tile);
                           const int32_t largest = GetOpenGLProcessState().maxTextureSize;
                           // A part of an image that fits is drawn from the whole texture, with r
                           // left as it is.
                           if (!tile && w <= largest && h <= largest) return GetWhole(bitmap, false);
                           // This descriptor may hold sub-textures without an upload of its own.
                           // needs can be ignored: for a changed image CreateDescriptor has
                           // dropped the parts, so the search finds none and the part is made
                           // again.
                           const std::pair<bool, YOpenGLTexture*> created = CreateDescriptor(bitmap);
                           const bool needs = created.first;
                           YOpenGLTexture* const d = created.second;
                           if (!d) return nullptr;
                           (void)needs;
                           YOpenGLTexture* s = nullptr;
                           const int32_t at = d->FindSubTexture(r);
                           if (at >= 0) {
                               s = d->subTextures[size_t(at)];
                           } else {
                               if (r.IsEmpty() || !bitmap.HasPixels()) return nullptr;
                               auto made = std::make_unique<YOpenGLTexture>();
                               made->ownerBitmap = &bitmap;
                               made->rect = r;
                               s = made.get();
                               // Entered before the upload, so a part that fails stays cached with
                               // its flag and is not tried again until the image changes.
                               d->InsertSubTexture(made.release());
                               s->TryUpload([&] {
                                   YBitmap part(int32_t(r.Width()), int32_t(r.Height()));
                                   YRect whole{0, 0, part.GetWidth() - 1, part.GetHeight() - 1};
                                   YBitmap expanded;
                                   part.CopyRect(whole, ThirtyTwoBit(bitmap, expanded), YPoint{r.x1, r.y1});
                                   s->UploadTexture(part, tile);
                               });
                           }
                           if (s->flags & kUploadFailed) return nullptr;
                           // The part's texture starts at its own origin: {4000, 0, 4999, 99}
                           // comes back as {0, 0, 999, 99}. A tiled draw keeps its r.
                           if (!tile) r = YRect{0, 0, s->imageWidth - 1, s->imageHeight - 1};
                           return s;
                       });
}

YOpenGLTexture* YOpenGLTexture::Get(YAlphaMask& mask) noexcept {
    if (!mask.GetBytes()) return nullptr;
    return GuardBorder("YOpenGLTexture::Get (create texture alphamask)",
                       static_cast<YOpenGLTexture*>(nullptr), [&]() -> YOpenGLTexture* {
                           const std::pair<bool, YOpenGLTexture*> created = CreateDescriptor(mask);
                           const bool needs = created.first;
                           YOpenGLTexture* const d = created.second;
                           if (!d) return nullptr;
                           // Masks have no tiled form, so a new or changed mask is the only reason
                           // to upload.
                           if (needs) {
                               d->ownerMask = &mask;
                               d->TryUpload([&] { d->UploadAlphaMaskTexture(mask); });
                           }
                           return (d->flags & kUploadFailed) ? nullptr : d;
                       });
}

void YOpenGLTexture::UploadTexture(const YBitmap& bitmap, bool tile) {
    flags = uint8_t((flags | kUploaded) & ~(kUploadFailed | kSharpMagnification));
    glBindTexture(GL_TEXTURE_2D, name);
    if (bitmap.GetFlags() & YImage::kTextureBit) flags |= kSharpMagnification;
    YBitmap expanded;
    const YBitmap* source = &ThirtyTwoBit(bitmap, expanded);
    const int32_t w = source->GetWidth(), h = source->GetHeight();
    imageWidth = textureWidth = w;
    imageHeight = textureHeight = h;
    scaleS = scaleT = 1.0;
    YOpenGLProcessState& state = GetOpenGLProcessState();
    DrainErrors();
    if (state.nonPowerOfTwo) {
        // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha,
        // which is what GL_BGRA with unsigned bytes reads, so the pixels need no conversion.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, source->GetPixels());
        if (glGetError() == GL_NO_ERROR) {
            FinishTextureUpload(tile);
            return;
        }
        // The same bitmap goes on to the power-of-two path. The check above has already taken this
        // attempt's error, so FinishTextureUpload judges the second attempt.
        state.nonPowerOfTwo = false;
    }
    textureWidth = PowerOfTwoAbove(w);
    textureHeight = PowerOfTwoAbove(h);
    // Repeating needs an image that fills the texture from edge to edge, so it is stretched and
    // the scales stay 1.
    if (tile) {
        YBitmap resampled;
        resampled.ResampleFrom(*source, textureWidth, textureHeight, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     resampled.GetPixels());
        FinishTextureUpload(true);
        return;
    }
    const std::unique_ptr<uint32_t[]> padded =
        PadToTexture(source->GetPixels(), w, h, textureWidth, textureHeight);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 padded.get());
    // The share of the texture that the image covers: 100 by 50 in 128 by 64 gives 0.78125 both
    // ways.
    scaleS = double(w) / textureWidth;
    scaleT = double(h) / textureHeight;
    FinishTextureUpload(false);
}

void YOpenGLTexture::UploadAlphaMaskTexture(const YAlphaMask& mask) {
    flags = uint8_t((flags | kUploaded) & ~(kUploadFailed | kSharpMagnification));
    glBindTexture(GL_TEXTURE_2D, name);
    if (mask.GetFlags() & YImage::kTextureBit) flags |= kSharpMagnification;
    imageWidth = mask.GetWidth();
    imageHeight = mask.GetHeight();
    // Masks go up to powers of two whatever nonPowerOfTwo says, with 4 as the least: a 1 by 1 mask
    // becomes 4 by 4 with scales of 0.25.
    textureWidth = std::max(PowerOfTwoAbove(imageWidth), 4);
    textureHeight = std::max(PowerOfTwoAbove(imageHeight), 4);
    scaleS = double(imageWidth) / textureWidth;
    scaleT = double(imageHeight) / textureHeight;
    const std::unique_ptr<uint8_t[]> padded =
        PadToTexture(mask.GetBytes(), imageWidth, imageHeight, textureWidth, textureHeight);
    DrainErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, textureWidth, textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 padded.get());
    // The alignment is context state; 4 is the GL's initial value, put back for uploads that do
    // not set their own.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    FinishTextureUpload(false);
}

// Expects the texture bound and old errors drained before glTexImage2D. An exception from here
// passes through TryUpload, which marks the texture as failed.
void YOpenGLTexture::FinishTextureUpload(bool tile) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        // Left bound, the texture would tint every untextured primitive after it.
        glBindTexture(GL_TEXTURE_2D, 0);
        const auto* text = reinterpret_cast<const char*>(gluErrorString(error));
        YString message = YString::Static("Error loading OpenGL texture: ");
        message.Append(YString::ConstructAnsi(text ? text : ""));
        ThrowYException(message, YException::kGraphics);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The GL's default minifying filter uses mipmaps; with level 0 alone the texture would be
    // incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLint wrap = tile ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void YOpenGLTexture::Bind(bool tile) const noexcept {
    glBindTexture(GL_TEXTURE_2D, name);
    // The wrap mode belongs to the texture object, so the choice of the previous draw would
    // otherwise carry over.
    const GLint wrap = tile ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

int32_t YOpenGLTexture::FindSubTexture(const YRect& r) const noexcept {
    const auto at =
        std::lower_bound(subTextures.begin(), subTextures.end(), r,
                         [](const YOpenGLTexture* s, const YRect& key) { return Less(s->rect, key); });
    // lower_bound stops at the first rectangle not below r, which may be a different one. With {0,
    // 0, 9, 9} and {10, 0, 19, 9} stored, {5, 0, 9, 9} stops at index 1 and yields -1.
    return at != subTextures.end() && (*at)->rect == r ? int32_t(at - subTextures.begin()) : -1;
}

void YOpenGLTexture::InsertSubTexture(YOpenGLTexture* sub) {
    const auto at =
        std::lower_bound(subTextures.begin(), subTextures.end(), sub->rect,
                         [](const YOpenGLTexture* s, const YRect& key) { return Less(s->rect, key); });
    // The list owns sub from here on, and DropSubTextures deletes it.
    subTextures.insert(at, sub);
}

void YOpenGLTexture::FlushTextureDeleteQueue() noexcept {
    YScopedLock lock(QueueLock());
    std::vector<uint32_t>& queue = YGlobalRegistry::Get().GetTextureDeleteQueue();
    if (queue.empty()) return;
    // Runs under the lock, so a name queued by another thread waits and is not lost in the clear
    // below.
    glDeleteTextures(GLsizei(queue.size()), queue.data());
    queue.clear();
}

int32_t YOpenGLTexture::LiveCount() noexcept {
    YScopedLock lock(QueueLock());
    return int32_t(YGlobalRegistry::Get().GetLiveTextures().size());
}

int32_t YOpenGLTexture::QueuedCount() noexcept {
    YScopedLock lock(QueueLock());
    return int32_t(YGlobalRegistry::Get().GetTextureDeleteQueue().size());
}

void YOpenGLTexture::DestroyAll() noexcept {
    for (;;) {
        YOpenGLTexture* last = nullptr;
        {
            // The lock is given up before the texture is destroyed, because the destructor takes
            // it too. The loop ends because a destroyed texture takes itself off the list.
            YScopedLock lock(QueueLock());
            std::vector<YOpenGLTexture*>& live = YGlobalRegistry::Get().GetLiveTextures();
            if (live.empty()) return;
            last = live.back();
        }
        // The owner's descriptor takes its sub-textures with it.
        YImage* owner = last->ownerBitmap ? static_cast<YImage*>(last->ownerBitmap) : last->ownerMask;
        // The last entry may be a sub-texture, and deleting it alone would leave a dangling
        // pointer in its descriptor. With a descriptor and two parts on the list, one pass through
        // the owner removes all three.
        if (owner && owner->GetTexture())
            owner->SetTexture(nullptr);
        else
            delete last;
    }
}
