/*
 * Collects resources beside a copy of a style definition and writes both as one pack. Add appends
 * the bytes to the data and records where they lie in the definition's "resources" item, so Write
 * saves the definition anew on each call to include every Add so far.
 */
#include "gui/style/YStylePackWriter.h"

#include <limits>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"

namespace {

void WriteLittle32(YStream& stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

void SetNumber(YXMLItem& item, const char* key, int64_t number) {
    YVariant value;
    value.SetInt64(number);
    item.SetAttribute(YHashedString(key), value);
}

} // namespace

YStylePackWriter::YStylePackWriter(const YXMLItem& given) {
    definition.Assign(given);
    // Add relies on this item being there, so changes made through GetDefinition must leave it in
    // place.
    definition.RemoveSubItems(YString("resources"));
    definition.AddSubItem(YString("resources"));
}

void YStylePackWriter::Add(const YString& name, const void* bytes, int64_t size, bool compress) {
    // Offsets count from the start of the data, not of the pack: after a first resource of 300
    // stored bytes the second gets offset 300.
    const int64_t offset = data.GetSize();
    data.Seek(offset, 0);
    if (compress) {
        YZlibStream deflater;
        deflater.Init(&data, true, 100);
        deflater.Write(bytes, size);
        // Must come before the size is taken below, or output still held by the deflater would not
        // be counted.
        deflater.Finish();
    } else {
        data.Write(bytes, size);
    }
    YXMLItem& item = definition.FindSubItem(YString("resources"))->AddSubItem(YString("resource"));
    YVariant id;
    id.SetText(name);
    item.SetAttribute(YHashedString("id"), id);
    SetNumber(item, "offset", offset);
    SetNumber(item, "size", data.GetSize() - offset);
    // Holds the length before deflating; an empty resource gets 1, so the number is never 0.
    if (compress) SetNumber(item, "compressed", size > 0 ? size : 1);
}

void YStylePackWriter::Write(YStream& stream) const {
    YMemoryStream saved;
    YXMLDocument::Save(definition, saved, true);
    // Checked before the lengths are narrowed to 32 bits and before anything is written.
    if (saved.GetSize() + data.GetSize() > std::numeric_limits<int32_t>::max())
        ThrowYException(YString("The style pack is too large."));
    WriteLittle32(stream, 0);
    WriteLittle32(stream, uint32_t(saved.GetSize()));
    WriteLittle32(stream, uint32_t(data.GetSize()));
    stream.Write(saved.GetData(), saved.GetSize());
    stream.Write(data.GetData(), data.GetSize());
}

void YStylePackWriter::WriteFile(const YString& path) const {
    // Read back before it is written: a pack the library cannot read never
    // lands.
    YMemoryStream bytes;
    Write(bytes);
    bytes.Seek(0, 0);
    YResourceLibrary library;
    library.Load(bytes);
    library.SaveToFile(path);
}
