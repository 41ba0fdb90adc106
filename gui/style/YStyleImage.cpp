/*
 * Loads a style image, gives its pixels their final colours, and keeps the lists that own images
 * and their tinted copies. Reading settles the layout, loads the bitmap, decodes a compressed knob
 * strip and then applies inversion, contrast, saturation and the style's main colours, each step
 * working on the result of the one before. Both lists hold their entries through owning pointers,
 * so an entry keeps its address while others are added, and copying a list copies each entry.
 */
#include "gui/style/YStyleImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YException.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLItem.h"

namespace {

// Every pixel, or every palette entry of an indexed bitmap.
template <typename F> void ForEachColor(YBitmap& bitmap, F&& change) {
    // For an indexed bitmap changing the palette is enough, and its pixels stay as they are.
    uint32_t* words = bitmap.IsIndexed() ? bitmap.GetPalette() : bitmap.GetPixels();
    const int64_t count = bitmap.IsIndexed() ? 256 : bitmap.GetPixelCount();
    for (int64_t i = 0; words && i < count; ++i) words[i] = change(words[i]);
}

uint8_t ClampedChannel(int64_t v) noexcept {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

void ChangeContrast(YBitmap& bitmap, double contrast, double brightness) {
    // Channels are spread around 127 and then shifted: with contrast 2 and brightness 0, 100
    // becomes 73, and 200 would become 273 and is held to 255.
    const int64_t k = int64_t(contrast * 255), b = int64_t(brightness * 255) + 127;
    if (!bitmap.IsIndexed() && bitmap.GetPixels()) {
        uint32_t* p = bitmap.GetPixels();
        for (int64_t i = 0, n = bitmap.GetPixelCount(); i < n; ++i) {
            uint32_t out = p[i] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= uint32_t(ClampedChannel((int64_t((p[i] >> shift) & 255) - 127) * k / 255 + b))
                       << shift;
            p[i] = out;
        }
    }
    bitmap.SetChanged();
}

} // namespace

YStyleImageTintList::YStyleImageTintList(const YStyleImageTintList& other) {
    *this = other;
}

YStyleImageTintList& YStyleImageTintList::operator=(const YStyleImageTintList& other) {
    if (this == &other) return *this;
    // The copies are built aside, so an exception on the way leaves this list unchanged.
    std::vector<std::unique_ptr<YStyleImageTint>> copies;
    copies.reserve(other.tints.size());
    for (const auto& t : other.tints) {
        auto copy = std::make_unique<YStyleImageTint>();
        copy->color = t->color;
        copy->bitmap = t->bitmap;
        copies.push_back(std::move(copy));
    }
    tints = std::move(copies);
    return *this;
}

const YBitmap* YStyleImageTintList::Find(uint32_t color) {
    for (size_t i = 0; i < tints.size(); ++i)
        if (tints[i]->color == color) {
            // The entry found moves to the front, which keeps the list in order of last use and
            // leaves the oldest at the end for Insert to drop.
            if (i != 0)
                std::rotate(tints.begin(), tints.begin() + ptrdiff_t(i), tints.begin() + ptrdiff_t(i) + 1);
            return &tints.front()->bitmap;
        }
    return nullptr;
}

YBitmap& YStyleImageTintList::Insert(uint32_t color) {
    // Trimming comes before the insertion, so up to kKept + 1 entries are held. Duplicates are not
    // looked for, so Find has to come first, and the caller must fill the new bitmap.
    if (tints.size() > size_t(kKept)) tints.resize(size_t(kKept));
    auto made = std::make_unique<YStyleImageTint>();
    made->color = color;
    tints.insert(tints.begin(), std::move(made));
    return tints.front()->bitmap;
}

int32_t YStyleImage::CountFrames(const YBitmap& strip) noexcept {
    const int32_t w = strip.GetWidth(), h = strip.GetHeight();
    // Leftover rows are ignored: 32 by 100 gives 3 frames. A bitmap lower than it is wide gives 0,
    // so callers needing a frame must raise that to 1.
    return w > 0 && h >= w ? h / w : 0;
}

void YStyleImage::DecodeKnobFrames(YBitmap& strip) {
    // The differences apply to channel bytes, so palette indexes have to become colours first.
    if (strip.IsIndexed()) strip.ExpandIndexed();
    const int32_t frames = CountFrames(strip);
    if (frames < 2 || !strip.GetPixels()) return;
    const int64_t frame = int64_t(strip.GetWidth()) * strip.GetWidth();
    // Each byte, alpha included, is stored as the difference from the same byte one frame earlier,
    // plus 128 and wrapping at 256: 138 after a 200 gives 466, which is 210.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(strip.GetPixels());
    // Upwards, so that each frame is decoded before it is the next one's base.
    for (int64_t i = 0, n = frame * (frames - 1) * 4; i < n; ++i)
        bytes[i + frame * 4] = uint8_t(bytes[i + frame * 4] + bytes[i] + 128);
    strip.SetChanged();
}

// The array must hold one byte for every pixel of the strip. It replaces the alpha the pixels had,
// while their colours stay.
void YStyleImage::DecodeKnobAlpha(YBitmap& strip, const uint8_t* alpha) {
    if (strip.IsIndexed()) strip.ExpandIndexed();
    uint32_t* p = strip.GetPixels();
    if (!p) return;
    const int64_t count = strip.GetPixelCount();
    for (int64_t i = 0; i < count; ++i) p[i] = (p[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
    const int32_t frames = CountFrames(strip);
    const int64_t frame = int64_t(strip.GetWidth()) * strip.GetWidth();
    for (int64_t k = 1; k < frames; ++k)
        for (int64_t i = 0; i < frame; ++i) {
            uint32_t& q = p[k * frame + i];
            const uint8_t a = uint8_t((q >> 24) + (p[i] >> 24) + 128);
            q = (q & 0x00FFFFFFu) | uint32_t(a) << 24;
        }
    strip.SetChanged();
}

void YStyleImage::Read(YStyleImage& image, const YXMLItem& item, YStyle& style,
                       const YStyleImageLayout& state) {
    using YStyleAttributes::ReadDouble;
    YStyleImageLayout::Read(image, item, state);
    // Leaves at least one pixel between the corners: with hcorner 5, a minw of 8 becomes 11.
    if (image.minw <= 2 * image.hcorner) image.minw = 2 * image.hcorner + 1;
    if (image.minh <= 2 * image.vcorner) image.minh = 2 * image.vcorner + 1;

    // The lookup only reads the item; it throws the required-attribute text.
    const YString name = const_cast<YXMLItem&>(item).GetRequiredAttribute(YHashedString("id")).GetString();
    style.LoadImage(image.bitmap, name, false);
    YBitmap& bitmap = image.bitmap;

    // Decoding has to precede all colour changes, because the differences add up correctly only on
    // the stored bytes.
    switch (YStyleAttributes::ReadInt(item, YHashedString("knobcompression"), 0)) {
    case 1:
        DecodeKnobFrames(bitmap);
        break;
    case 2:
        try {
            YResourceEntry& entry =
                style.GetResourceLibrary().FindResource(YString(name).Append(YString("alpha")));
            YZlibStream inflater;
            inflater.Init(&entry.OpenStream(), false, 100);
            // The loaded bitmap fixes how many bytes are needed, one for each pixel; they are
            // inflated in pieces of at most 4096.
            std::vector<uint8_t> alpha(size_t(bitmap.GetPixelCount()));
            for (size_t done = 0; done < alpha.size();) {
                const int64_t piece = int64_t(std::min<size_t>(4096, alpha.size() - done));
                inflater.ReadRequired(alpha.data() + done, piece);
                done += size_t(piece);
            }
            DecodeKnobAlpha(bitmap, alpha.data());
        } catch (...) {
            // A strip with half its alpha would paint as garbage.
            bitmap.Free();
            throw;
        }
        break;
    default:
        break;
    }

    if (style.InvertsColors()) bitmap.InvertValue();

    const double contrast = ReadDouble(item, YHashedString("changecontrast"), 1.0);
    const double brightness = ReadDouble(item, YHashedString("changebrightness"), 0.0);
    // At the default values the pass over the pixels is skipped; the tolerance absorbs rounding in
    // the parsed numbers.
    const bool contrastChanged = std::fabs(contrast - 1) >= 1e-10 || std::fabs(brightness) >= 1e-10;
    if (contrastChanged) ChangeContrast(bitmap, contrast, brightness);

    const double saturation = ReadDouble(item, YHashedString("changesaturation"), 0.0);
    const double factor = ReadDouble(item, YHashedString("multiplysaturation"), 1.0);
    if (std::fabs(saturation) >= 1e-10 || std::fabs(factor - 1) >= 1e-10) {
        bitmap.AdjustSaturation(int32_t(saturation), float(factor));
        bitmap.SetChanged();
    }

    bool tinted = false;
    const YStyleColorChange& change = image.colorChange;
    for (int32_t i = 0; i < YStyleColorChange::kMainColorCount; ++i) {
        if (change.mainAmounts[i] == 0) continue;
        // The tints are worked into the bitmap one over the other, so the index order counts, and
        // a changed main colour shows only after the image is read again.
        const YColor tint = YStyleColorChange::TintOf(style.GetMainColor(i), change.mainAmounts[i]);
        ForEachColor(bitmap, [&](uint32_t p) {
            YColor c(p);
            c.Tint(tint, change.tintSaturation, change.brightness, change.algorithm);
            return c.GetValue();
        });
        tinted = true;
    }
    if (contrastChanged || tinted) bitmap.SetChanged();
}

YStyleImageList& YStyleImageList::Assign(const YStyleImageList& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<YStyleImage>> copies;
    copies.reserve(other.images.size());
    for (const auto& image : other.images) {
        auto copy = std::make_unique<YStyleImage>();
        static_cast<YStyleImageLayout&>(*copy) = *image;
        copy->bitmap = image->bitmap;
        copy->tints = image->tints;
        copies.push_back(std::move(copy));
    }
    images = std::move(copies);
    return *this;
}

YStyleImage& YStyleImageList::Add() {
    // The reference stays valid through later additions, since a growing vector moves only the
    // pointers.
    images.push_back(std::make_unique<YStyleImage>());
    return *images.back();
}
