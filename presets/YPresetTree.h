#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "io/xml/YXMLItem.h"

// Largest inflated preset value and largest index, export or backup file that
// the readers accept; more is refused as damaged input.
constexpr int64_t kMaxPresetBytes = int64_t(64) << 20;
constexpr int64_t kMaxPresetFileBytes = int64_t(256) << 20;

// Walks and rewrites of a preset index tree: folders are "Directory" items
// named by their "Name" attribute, presets "preset" items.

// Whether item's name is name (case ignored).
bool IsPresetTreeItem(const YXMLItem& item, const char* name);
// The "Name" attribute of a folder or preset; empty without one.
YString GetPresetTreeName(const YXMLItem& item);

// Compact form: flattens "ONLINE EXCHANGE", compresses every named
// preset; non-zero when the tree changed. A nameless preset with content
// stops it with 0.
int32_t CompressPresets(YXMLItem& tree);
// Appends the presets below item, depth first; the top level skips the
// folders "Randomizer" and "Randomizer Multi".
void ListPresets(YXMLItem& item, std::vector<YXMLItem*>& list, bool topLevel);
int32_t FindPresetIndex(YXMLItem& root, const std::vector<YXMLItem*>& list, const YString& path);
YString GetPresetPath(YXMLItem& item, const std::vector<YXMLItem*>& list);
// "Name" of every ancestor below the root and the item's own, joined by '~'.
YString GetDirectoryPath(const YXMLItem& item);
void CopySharedAttributes(const YXMLItem& source, YXMLItem& target);
// The full form of a preset item (inflated for a compressed one, at most
// kMaxPresetBytes); no shared attributes.
void ExpandPresetItem(const YXMLItem& item, YXMLItem& target);
// The folder of a path A~B below root, or null; the empty path is root.
YXMLItem* FindFolder(YXMLItem& root, const YString& folderPath);
