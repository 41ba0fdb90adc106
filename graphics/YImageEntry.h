#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YStringHashMap.h"
#include "graphics/YBitmap.h"
#include "graphics/YImageAdjustments.h"

// A named image: loaded on first use from an embedded YIMG container, a
// file or another entry (an adjusted copy), with its adjustments applied.
// A pending entry knows its size before its pixels exist.
// Threads: the GUI thread.
class YImageEntry {
public:
    // A YIMG path (or one without extension) is read lazily; a missing
    // .yimg falls back to the .png of the same name, loaded at once; other
    // files are loaded at once.
    void InitFromPath(const YString& filePath, const YImageAdjustments& imageAdjustments);
    // Loads and adjusts on the first call; a failure throws "Error loading
    // image from a copy.", "Error loading image from a data storage." or
    // "Error loading image <path>." once, and the entry stays as it failed.
    YBitmap& GetBitmap();

    bool loaded = false;
    YImageEntry* sourceEntry = nullptr;
    YString path;
    const uint8_t* data = nullptr;
    int32_t dataSize = 0;
    YImageAdjustments adjustments;
    YBitmap bitmap;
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
// not be empty.
YBitmap& SelectImageVariant(YImageVariantList& list, int32_t requestedWidth, bool allowHalving);
