/*
 * Moves raw bytes between a caller's memory or stream and the YVariant inside an item. Storing
 * goes through SetBuffer, lenient reading through WriteToStream and checked inflating through
 * InflateToStream. The readers return early on an empty text value, before any decoding.
 */
#include "io/xml/YXMLBinaryValue.h"

#include <cstring>
#include <limits>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"

void YXMLBinaryValue::Set(YXMLItem& item, const void* data, int64_t length, bool compress) {
    if (length <= 0)
        item.Value().Clear();
    else
        item.Value().SetBuffer(data, length, compress);
}

void YXMLBinaryValue::ReadToStream(const YXMLItem& item, YStream& output, bool tryInflate) {
    const YVariant& value = item.GetValue();
    if (value.IsEmptyText()) return;
    value.WriteToStream(output, tryInflate, true, std::numeric_limits<int64_t>::max());
    // Only the rewind is covered by this try; errors from WriteToStream still reach the caller.
    try {
        output.Seek(0, 0);
    } catch (const YException&) {
    }
}

int64_t YXMLBinaryValue::ReadBytes(const YXMLItem& item, void* buffer, int64_t length, bool tryInflate,
                                   int32_t strictness) {
    if (length <= 0) return 0;
    const YVariant& value = item.GetValue();
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (value.IsEmptyText()) {
        if (strictness != 0) std::memset(bytes, 0, size_t(length));
        return 0;
    }
    if (strictness == 0) {
        YMemoryStream target(buffer, length);
        const int64_t written = value.WriteToStream(target, tryInflate, true, length);
        if (written < length) ThrowYException(YString("Value doesn't have correct format."));
        return written;
    }
    try {
        YMemoryStream target(buffer, length);
        const int64_t written = value.WriteToStream(target, tryInflate, true, length);
        // With a length of 8 and 5 bytes written, strictness 2 zeroes bytes 5 to 7, while 1 leaves
        // them as they were.
        if (strictness != 1 && written < length) std::memset(bytes + written, 0, size_t(length - written));
        return written;
    } catch (const YException&) {
        // Some bytes may have arrived before the failure, so the whole buffer is zeroed.
        std::memset(bytes, 0, size_t(length));
        return 0;
    }
}

int64_t YXMLBinaryValue::ReadInflated(const YXMLItem& item, YStream& output, int64_t maximum) {
    const YVariant& value = item.GetValue();
    if (value.IsEmptyText()) return 0;
    return value.InflateToStream(output, true, maximum);
}
