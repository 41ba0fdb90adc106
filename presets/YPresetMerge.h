#pragma once
#include <cstdint>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"

// Merging a preset tree into another (restore, import).

// Merges source's presets (matched by key, case ignored; mode 0 keeps,
// 1 replaces, 2 adds) and folders (matched by name, recursively) into
// destination; the number of presets added or replaced. A non-negative
// exchange index marks them. With categories, source folder names become
// instrument categories by keyword.
int32_t MergePresetTrees(YXMLItem& destination, YXMLItem& source, int32_t exchangeIndex, int32_t mode,
                         bool categories);
YString GetPresetKey(const YXMLItem& preset);
// Throws "Cannot merge presets without names." for an item with sub-items.
YString GetPresetContentKey(const YXMLItem& preset);
int32_t MarkExchangeIndex(YXMLItem& tree, const YString& text);
// The category of a folder name, or the name itself.
YString GetFolderCategory(const YString& name);
