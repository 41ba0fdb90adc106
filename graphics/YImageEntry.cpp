/*
 * Finds or creates named image entries and decodes them when their pixels are asked for.
 * Registration normally reads just a header, so an entry has a size, by which variants are chosen,
 * before it has pixels. GetBitmap and GetFrame then produce the pixels from embedded data, a file,
 * another entry with adjustments, or a larger entry halved. Adjusted copies and halves refer to
 * their source and decode through it, so the source must outlive them.
 */
#include "graphics/YImageEntry.h"

#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "graphics/YIMGImage.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "runtime/YFile.h"

namespace {

bool SameText(const YString& a, const char* b) {
    return a.CompareNoCase(0, YString::Static(b), 0, 2147483647) == 0;
}

// Description names stay inside their folder: no absolute paths and no "..".
bool IsSafeName(const YString& name) {
    if (name.IsEmpty() || name[0] == u'/' || name[0] == u'\\') return false;
    int32_t start = 0;
    // Runs one step past the end so that the last part is tested too: "a/.." is refused, while
    // "a..b" passes because the whole part must be "..".
    for (int32_t i = 0; i <= name.Length(); ++i) {
        if (i < name.Length() && name[i] != u'/' && name[i] != u'\\') continue;
        if (i - start == 2 && name[start] == u'.' && name[start + 1] == u'.') return false;
        start = i + 1;
    }
    return true;
}

YImageEntry* FindEntry(const YString& name, YImageRegistry* registry) {
    // The caller's registry goes first, so its images take precedence over global ones of the same
    // name.
    if (registry)
        if (YImageEntry* found = registry->Find(name)) return found;
    return GetGlobalImageRegistry().Find(name);
}

} // namespace

YImageRegistry& GetGlobalImageRegistry() {
    static YImageRegistry registry;
    return registry;
}

void YImageEntry::InitFromPath(const YString& filePath, const YImageAdjustments& imageAdjustments) {
    const YString extension = YFile::GetExtension(filePath);
    // Other formats are decoded at once. The adjustments are applied here and not stored, since
    // the entry is already loaded.
    if (!extension.IsEmpty() && !SameText(extension, "yimg")) {
        LoadImageFile(bitmap, filePath);
        bitmap.ApplyAdjustments(imageAdjustments);
        loaded = true;
        return;
    }
    // Kept for Decode, which applies them when the pixels are made. For a YIMG file just the size
    // is read now.
    adjustments = imageAdjustments;
    path = filePath;
    if (extension.IsEmpty()) path.Append(YString::Static(".yimg"));
    if (YFile::Exists(path)) {
        YFileStream file(path, YFileStream::kRead);
        ReadYIMGSize(bitmap, file);
        return;
    }
    // Without a YIMG file, a PNG of the same name is tried and decoded at once; its failure is
    // left to the caller.
    path = YFile::ChangeExtension(path, YString::Static("png"));
    LoadImageFile(bitmap, path);
    bitmap.ApplyAdjustments(adjustments);
    loaded = true;
}

YImageEntry::~YImageEntry() = default;

bool YImageEntry::CanRemake() const noexcept {
    // A file could be gone by then; embedded data and other entries stay.
    return data || sourceEntry || halfOf || frameHeight > 0;
}

YBitmap& YImageEntry::GetBitmap(bool forTextures) {
    // Never reset: once someone has read the pixels, they are no longer offered for release.
    if (!forTextures) pixelsRead = true;
    if (loaded) {
        // An image with a size, the kRemakeable flag and no pixels is one whose pixels a drawer
        // has freed.
        const bool released = !bitmap.HasPixels() && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0 &&
                              (bitmap.GetFlags() & YImage::kRemakeable);
        // A caller that wants to draw is content with the texture; one that reads pixels needs
        // them decoded again.
        if (!released || (forTextures && bitmap.GetTexture())) {
            // Withdraws the permission to free, so a drawer does not take away pixels that a
            // reader relies on.
            if (pixelsRead) bitmap.SetFlags(uint8_t(bitmap.GetFlags() & ~YImage::kRemakeable));
            return bitmap;
        }
        // The texture that held them is gone, or the pixels are read.
        loaded = false;
    }
    YBitmap& made = Decode();
    if (CanRemake() && !pixelsRead) made.SetFlags(uint8_t(made.GetFlags() | YImage::kRemakeable));
    return made;
}

YBitmap& YImageEntry::Decode() {
    // Set before the work, so an entry whose decoding throws counts as loaded too.
    loaded = true;
    if (frameHeight > 0) {
        // Frame by frame, so that no whole source is decoded on the way.
        const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
        bitmap.Create(w, h);
        try {
            // Frame k fills the rows from k * frameHeight on: with 16-row frames, frame 3 fills
            // rows 48 to 63.
            for (int32_t k = 0; k < h / frameHeight; ++k) {
                const std::unique_ptr<YBitmap> frame = DecodeFrame(k);
                for (int32_t y = 0; y < frameHeight; ++y)
                    std::memcpy(&bitmap.At(0, k * frameHeight + y), &frame->At(0, y), size_t(w) * 4);
            }
        } catch (const YException&) {
            bitmap.Free();
            throw;
        }
        return bitmap;
    }
    bitmap.Free();
    try {
        // Returns without applying adjustments, because the larger entry's bitmap already carries
        // its own.
        if (halfOf) {
            bitmap.HalveFrom(halfOf->GetBitmap());
            return bitmap;
        }
        if (sourceEntry) {
            const YBitmap& source = sourceEntry->GetBitmap();
            bitmap.Free();
            bitmap.CopyFrom(source);
        } else if (data) {
            YMemoryStream stream(const_cast<uint8_t*>(data), dataSize);
            ReadYIMGImage(bitmap, stream);
        } else {
            YFileStream file(path, YFileStream::kRead);
            ReadYIMGImage(bitmap, file);
        }
    } catch (const YException&) {
        // The inner error is replaced by one that tells where the image came from.
        if (sourceEntry) ThrowYException(YString::Static("Error loading image from a copy."), 0);
        if (data) ThrowYException(YString::Static("Error loading image from a data storage."), 0);
        YFormatter formatter(YString::Static("Error loading image {0}."));
        formatter.AddText(path);
        throw YException::FromFormatter(YString(), formatter, 0);
    }
    bitmap.ApplyAdjustments(adjustments);
    return bitmap;
}

// Follows halfOf and sourceEntry down to the entry that holds the data, then halves or adjusts on
// the way back. The index is not checked: it must be at least 0 and below the frame count.
std::unique_ptr<YBitmap> YImageEntry::DecodeFrame(int32_t index) {
    auto frame = std::make_unique<YBitmap>();
    if (halfOf) {
        // Halving frame by frame is possible because GetHalf passes a frame height on only when it
        // is even.
        frame->HalveFrom(*halfOf->DecodeFrame(index));
        return frame;
    }
    if (sourceEntry) {
        frame = sourceEntry->DecodeFrame(index);
        frame->ApplyAdjustments(adjustments);
        return frame;
    }
    // frameEnds holds running end offsets: with ends 100, 250, 400, frame 1 starts at 100 and is
    // 150 bytes long.
    const int32_t start = index > 0 ? frameEnds[size_t(index) - 1] : 0;
    try {
        YMemoryStream stream(const_cast<uint8_t*>(data) + start, frameEnds[size_t(index)] - start);
        ReadYIMGImage(*frame, stream);
    } catch (const YException&) {
        ThrowYException(YString::Static("Error loading image from a data storage."), 0);
    }
    // Decode copies rows by the entry's width and frame height, so a smaller frame would be read
    // past its end.
    if (frame->GetWidth() != bitmap.GetWidth() || frame->GetHeight() != frameHeight)
        ThrowYException(YString::Static("YIMG file is corrupt."), 0);
    frame->ApplyAdjustments(adjustments);
    return frame;
}

// The reference is good until its cache slot is refilled or the cache is cleared, so it should not
// be kept across further calls.
YBitmap& YImageEntry::GetFrame(int32_t index, bool forTextures) {
    CachedFrame* oldest = nullptr;
    CachedFrame* found = nullptr;
    for (CachedFrame& cached : frameCache) {
        if (cached.index == index) {
            found = &cached;
            break;
        }
        // lastUse comes from a rising counter, so the smallest marks the frame unused for longest,
        // the one to replace when the cache is full.
        if (!oldest || cached.lastUse < oldest->lastUse) oldest = &cached;
    }
    if (found) {
        found->lastUse = ++frameUses;
        YBitmap& cached = *found->bitmap;
        // A cached frame that lives in its texture alone serves drawing. For reading it is decoded
        // again into the same slot.
        if (cached.HasPixels() || (forTextures && cached.GetTexture())) return cached;
    }
    std::unique_ptr<YBitmap> frame;
    try {
        // Decoded before a slot is touched.
        frame = DecodeFrame(index);
    } catch (const YException&) {
        // As GetBitmap: the failure is told once, then the entry is empty.
        frameHeight = 0;
        frameCache.clear();
        loaded = true;
        bitmap.Free();
        throw;
    }
    // Drawn from a texture, the frame lives there alone; a frame whose
    // pixels are wanted again keeps them.
    if (forTextures && (!found || (found->bitmap->GetFlags() & YImage::kRemakeable)))
        frame->SetFlags(uint8_t(frame->GetFlags() | YImage::kRemakeable));
    if (found) {
        found->bitmap = std::move(frame);
        return *found->bitmap;
    }
    if (frameCache.size() < kFrameCacheSize) {
        frameCache.push_back({index, ++frameUses, std::move(frame)});
        return *frameCache.back().bitmap;
    }
    *oldest = {index, ++frameUses, std::move(frame)};
    return *oldest->bitmap;
}

// Made once and owned by this entry; later calls return the same half. No pixels are made yet, and
// odd sizes round down.
YImageEntry& YImageEntry::GetHalf() {
    if (!half) {
        half = std::make_unique<YImageEntry>();
        half->halfOf = this;
        half->bitmap.SetPendingSize(bitmap.GetWidth() / 2, bitmap.GetHeight() / 2);
        // Frames of 16 rows become frames of 8. With an odd height the half has no frames and is
        // made from the whole bitmap.
        if (frameHeight > 0 && frameHeight % 2 == 0) half->frameHeight = frameHeight / 2;
    }
    return *half;
}

void YImageVariantList::Insert(int32_t index, YImageEntry* entry, bool owned) {
    // Out-of-range positions are pulled in: 99 in a list of three appends, and a negative index
    // inserts at the front.
    index = std::clamp(index, int32_t(0), Count());
    variants.insert(variants.begin() + index, entry);
    if (owned) ownedEntries.emplace_back(entry);
}

void RegisterImageResource(YImageRegistry& registry, const YString& name, const uint8_t* data, int32_t size) {
    auto entry = std::make_unique<YImageEntry>();
    // The entry keeps the pointer and not a copy, so the data must outlive it.
    entry->data = data;
    entry->dataSize = size;
    YMemoryStream stream(const_cast<uint8_t*>(data), size);
    ReadYIMGSize(entry->bitmap, stream);
    registry.Set(name, entry.release());
}

void RegisterImageFrames(YImageRegistry& registry, const YString& name, const uint8_t* data,
                         const int32_t* frameEnds, int32_t frameCount) {
    auto entry = std::make_unique<YImageEntry>();
    entry->data = data;
    entry->dataSize = frameCount > 0 ? frameEnds[frameCount - 1] : 0;
    // Stops here before frameEnds[0] is read, which a count of zero would not provide.
    if (frameCount < 1) ThrowYException(YString::Static("YIMG file is corrupt."), 0);
    YMemoryStream stream(const_cast<uint8_t*>(data), frameEnds[0]);
    // The first frame's header gives the size for all; DecodeFrame checks each frame against it
    // later.
    ReadYIMGSize(entry->bitmap, stream);
    const int32_t w = entry->bitmap.GetWidth(), h = entry->bitmap.GetHeight();
    // Multiplied in 64 bits, so that the 32-bit h * frameCount below cannot overflow. 64 rows by
    // 4096 frames just pass.
    if (h < 1 || int64_t(h) * frameCount > 262144)
        ThrowYException(YString::Static("YIMG file is corrupt."), 0);
    entry->frameHeight = h;
    // The end offsets are copied, unlike the data itself.
    entry->frameEnds.assign(frameEnds, frameEnds + frameCount);
    entry->bitmap.SetPendingSize(w, h * frameCount);
    registry.Set(name, entry.release());
}

bool FindOrCreateImageEntry(YImageVariantList& list, const YString& name, YImageRegistry* registry,
                            const YImageAdjustments& adjustments, const YString& folder) {
    YImageEntry* entry = FindEntry(name, registry);
    if (!entry) {
        // An image from a file needs a registry to live in, a folder and a name that stays inside
        // it.
        if (!registry || folder.IsEmpty() || !IsSafeName(name)) return false;
        auto made = std::make_unique<YImageEntry>();
        try {
            // Registered under its plain name with neutral adjustments, so that differently
            // adjusted copies can share it.
            made->InitFromPath(YFile::CombinePath(folder, name), YImageAdjustments());
        } catch (const YException&) {
            return false;
        }
        entry = made.get();
        registry->Set(name, made.release());
    }
    if (adjustments.IsActive() && registry) {
        // The name, "#" and the key text identify the copy, so a second request with equal
        // settings finds the first one's entry.
        YString derived = name;
        derived.Append(YString::Static("#"));
        derived.Append(adjustments.GetKeyText());
        YImageEntry* copy = FindEntry(derived, registry);
        if (!copy) {
            auto made = std::make_unique<YImageEntry>();
            made->sourceEntry = entry;
            made->adjustments = adjustments;
            // Size and frame height are taken over at once, so the copy can be chosen by width
            // before it is decoded.
            made->bitmap.SetPendingSize(entry->bitmap.GetWidth(), entry->bitmap.GetHeight());
            made->frameHeight = entry->frameHeight;
            copy = made.get();
            registry->Set(derived, made.release());
        }
        entry = copy;
    }
    // Each hit goes to the front, so a caller that adds several ends up with the last one first.
    list.Insert(0, entry, false);
    return true;
}

void LoadImageVariants(YImageVariantList& list, const YString& name, YImageRegistry* registry,
                       const YImageAdjustments& adjustments, const YString& folder) {
    if (name.IsEmpty()) return;
    if (!FindOrCreateImageEntry(list, name, registry, adjustments, folder)) return;
    // The digits at the end are cut off to get the base, but the first character stays even if it
    // is a digit: "123" has the base "1".
    int32_t end = name.Length();
    while (end > 1 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
    const YString base = name.Mid(0, end);
    // A numbered name continues after its own number.
    int32_t first = 2;
    if (end < name.Length()) {
        int32_t number = 0;
        // Stopping above 63 keeps a long run of digits from overflowing: "a99999" stops at 99, and
        // no further variant is looked for.
        for (int32_t i = end; i < name.Length() && number <= 63; ++i) number = number * 10 + (name[i] - u'0');
        first = number + 1;
    }
    // "icon" continues with "icon2", "icon3" and so on, "icon16" with "icon17". The first missing
    // number ends the search, so later ones are not found.
    for (int32_t number = first; number <= 63; ++number) {
        YString variant = base;
        variant.Append(YString::FromInteger(number));
        if (!FindOrCreateImageEntry(list, variant, registry, adjustments, folder)) break;
    }
}

// The list must hold at least one entry. The first sufficient width wins, so the entries should
// run from narrow to wide.
YImageEntry& SelectImageVariantEntry(YImageVariantList& list, int32_t requestedWidth, bool allowHalving) {
    int32_t chosen = list.Count() - 1;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const int32_t width = list[i]->bitmap.GetWidth();
        // Entries narrower than 8 are passed over, yet the last entry remains the choice when
        // nothing fits.
        if (width < 8) continue;
        // An image may fall 2 pixels short: for a request of 32, a width of 30 is taken and 29 is
        // not, unless it is the last.
        if (width + 2 < requestedWidth && i != list.Count() - 1) continue;
        chosen = i;
        break;
    }
    // When even the first entry is more than needed, its half may serve: a width of 64 for a
    // request of 30 gives 32. The half goes to index 0, so chosen now means the half. The list
    // does not own it; the larger entry does.
    if (allowHalving && chosen == 0) {
        const YBitmap& bitmap = list[0]->bitmap;
        if (bitmap.GetWidth() % 2 == 0 && bitmap.GetWidth() / 2 + 2 >= requestedWidth &&
            bitmap.GetHeight() % 2 == 0)
            list.Insert(0, &list[0]->GetHalf(), false);
    }
    return *list[chosen];
}

YBitmap& SelectImageVariant(YImageVariantList& list, int32_t requestedWidth, bool allowHalving) {
    return SelectImageVariantEntry(list, requestedWidth, allowHalving).GetBitmap();
}
