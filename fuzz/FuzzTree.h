// What the settings-tree fuzz targets share: the input bytes loaded as a tree
// the way a state chunk or preset is read (text or YBX, compressed or not).
// A load that throws leaves what it read so far, which the targets feed on.

#pragma once

#include <cstddef>
#include <cstdint>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

// Keeps a small compressed input from inflating into gigabytes.
constexpr int64_t kFuzzInflateLimit = 1 << 20;

inline void LoadFuzzTree(const uint8_t* data, size_t size, YXMLItem& tree) {
    SetInflateLimit(kFuzzInflateLimit);
    YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
    try {
        YXMLDocument::Load(tree, input);
    } catch (const YException&) {
    }
}
