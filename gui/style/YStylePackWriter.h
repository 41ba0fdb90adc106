#pragma once
#include <cstdint>

#include "core/YString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

class YStream;

// Builds a style pack: a style definition and the named resources that it
// names (PNG images, "MASK" alpha masks, font files), written in the resource
// library layout that YResourceLibrary reads. The build-time pack tool and
// the tests make their packs with it.
// Threads: one thread at a time (also for the const operations).
class YStylePackWriter {
public:
    // The definition is copied; a "resources" item of its own is replaced.
    explicit YStylePackWriter(const YXMLItem& definition);

    // Appends a resource; compressed ones are deflated and inflated again by
    // the library on reading.
    void Add(const YString& name, const void* bytes, int64_t size, bool compress);
    YXMLItem& GetDefinition() noexcept { return definition; }

    // Reserved word, definitions length, data length, the definitions as
    // compressed YBX, the data.
    void Write(YStream& stream) const;
    // The same into a file that is replaced only when complete.
    void WriteFile(const YString& path) const;

private:
    YXMLItem definition;
    mutable YMemoryStream data;
};
