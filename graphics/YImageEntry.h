#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YStringHashMap.h"
#include "graphics/YBitmap.h"
#include "graphics/YImageAdjustments.h"

// A named image: loaded on first use from an embedded YIMG container, a
// file or another entry (an adjusted copy), with its adjustments applied.
// A pending entry knows its size before its pixels exist. A film strip
// embedded as one container per frame also gives its frames one at a time,
// decoded on demand and kept in a small cache, so that a knob's 101 frames
// are never all decoded to show one; its adjusted copies and its half-size
// copy give theirs the same way, made from the source's frame.
// Threads: the GUI thread.
class YImageEntry {
public:
    // Frames kept decoded per entry: every knob that shares a strip shows
    // one or two of them at a time.
    static constexpr size_t kFrameCacheSize = 8;

    YImageEntry() = default;
    YImageEntry(const YImageEntry&) = delete;
    YImageEntry& operator=(const YImageEntry&) = delete;
    ~YImageEntry();

    // A YIMG path (or one without extension) is read lazily; a missing
    // .yimg falls back to the .png of the same name, loaded at once; other
    // files are loaded at once.
    void InitFromPath(const YString& filePath, const YImageAdjustments& imageAdjustments);
    // Loads and adjusts on the first call; a failure throws "Error loading
    // image from a copy.", "Error loading image from a data storage." or
    // "Error loading image <path>." once, and the entry stays as it failed.
    // forTextures: the caller only hands the bitmap to a drawer that draws
    // from textures, which may then free pixels the entry can make again
    // (kRemakeable); a later call that wants pixels makes them again and
    // from then on they are kept.
    YBitmap& GetBitmap(bool forTextures = false);
    // Frames of this height one by one: true for a strip of stored frames of
    // that height and for copies of one.
    bool HasFrames(int32_t height) const noexcept { return frameHeight > 0 && height == frameHeight; }
    // Frame index (0 <= index < the height over the frame height) from the
    // cache, decoded when missing; valid until the next GetFrame. Throws as
    // GetBitmap does, and "YIMG file is corrupt." when a stored frame has
    // another size. forTextures as for GetBitmap. Needs
    // HasFrames(frameHeight).
    YBitmap& GetFrame(int32_t index, bool forTextures = false);
    // The half-size copy, shared by every list that halves this entry; for
    // a strip with frames of an even height it gives halved frames.
    YImageEntry& GetHalf();

    bool loaded = false;
    YImageEntry* sourceEntry = nullptr;
    YString path;
    const uint8_t* data = nullptr;
    int32_t dataSize = 0;
    YImageAdjustments adjustments;
    YBitmap bitmap;
    // Stored frames: frameHeight rows each; frameEnds[k] is where the
    // container of frame k ends in data (it starts where k - 1 ends).
    int32_t frameHeight = 0;
    std::vector<int32_t> frameEnds;
    // Made by halving this entry: its frames halve this one's.
    YImageEntry* halfOf = nullptr;

private:
    bool CanRemake() const noexcept;
    YBitmap& Decode();
    std::unique_ptr<YBitmap> DecodeFrame(int32_t index);

    struct CachedFrame {
        int32_t index;
        uint64_t lastUse;
        std::unique_ptr<YBitmap> bitmap;
    };
    std::vector<CachedFrame> frameCache;
    uint64_t frameUses = 0;
    // A caller read the whole bitmap's pixels: they stay.
    bool pixelsRead = false;
    std::unique_ptr<YImageEntry> half;
};

// Image names to owned entries, names compared without regard to case.
using YImageRegistry = YStringHashMap<YImageEntry>;

// The process-wide registry of the product's embedded images.
YImageRegistry& GetGlobalImageRegistry();

// An image name with its numbered size variants, smallest first, and the
// half-size copies made for this list.
class YImageVariantList {
public:
    void Insert(int32_t index, YImageEntry* entry, bool owned);
    int32_t Count() const noexcept { return int32_t(variants.size()); }
    YImageEntry* operator[](int32_t index) const noexcept { return variants[size_t(index)]; }

private:
    std::vector<YImageEntry*> variants;
    std::vector<std::unique_ptr<YImageEntry>> ownedEntries;
};

// Registers an embedded container (the data outlives the registry); a bad
// header throws and registers nothing.
void RegisterImageResource(YImageRegistry& registry, const YString& name, const uint8_t* data, int32_t size);
// Registers a film strip embedded as frameCount containers of one frame
// each, back to back (frameEnds[k] where frame k's ends); the entry's size
// is the first frame's width by frameCount of its height. Throws as above.
void RegisterImageFrames(YImageRegistry& registry, const YString& name, const uint8_t* data,
                         const int32_t* frameEnds, int32_t frameCount);
// Finds or makes the entry of a name (from folder/name when no registry has
// it) and puts it at the list's front. Names that are absolute or step out
// of the folder with ".." are refused. False when there is no such image.
bool FindOrCreateImageEntry(YImageVariantList& list, const YString& name, YImageRegistry* registry,
                            const YImageAdjustments& adjustments, const YString& folder);
// The name and its numbered variants: knob, knob2, ... up to 63.
void LoadImageVariants(YImageVariantList& list, const YString& name, YImageRegistry* registry,
                       const YImageAdjustments& adjustments, const YString& folder);
// The variant to paint for a width; with allowHalving, half-size copies of
// the smallest variant are made when it is twice too large. The list must
// not be empty. The entry's form decodes nothing.
YImageEntry& SelectImageVariantEntry(YImageVariantList& list, int32_t requestedWidth, bool allowHalving);
YBitmap& SelectImageVariant(YImageVariantList& list, int32_t requestedWidth, bool allowHalving);
