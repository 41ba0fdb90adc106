#pragma once
#include <cstdint>

#include "io/xml/YXMLItem.h"

class YStream;

// Bytes held in an item's value: binary data (optionally compressed by the
// value itself) stored under a key of a settings tree, and read back into a
// caller's buffer or stream. Stored data that is shorter, damaged or not
// binary at all is handled by the strictness the caller asks for.
// Threads: the thread that works on the tree.
class YXMLBinaryValue {
public:
    // The value becomes the bytes (compressed when compress is set); a
    // length of 0 or less clears it.
    static void Set(YXMLItem& item, const void* data, int64_t length, bool compress);
    // Writes a non-empty value as bytes (YVariant::WriteToStream with the
    // dollar flag), then seeks the stream back to its start (a failing seek
    // is ignored).
    static void ReadToStream(const YXMLItem& item, YStream& output, bool tryInflate);
    // Writes at most length bytes of the value into buffer. strictness 0: a
    // shorter non-empty value throws "Value doesn't have correct format.";
    // 1: shorter is fine; other: the rest is zero-filled. With strictness
    // other than 0 a failure gives 0 and an emptied buffer.
    static int64_t ReadBytes(const YXMLItem& item, void* buffer, int64_t length, bool tryInflate,
                             int32_t strictness);
    // The value as one whole zlib stream, inflated into output and checked to
    // its end and checksum (YVariant::InflateToStream with the dollar flag);
    // an empty value writes nothing. Throws "Value doesn't have correct
    // format." for a damaged stream or one that inflates past maximum bytes.
    static int64_t ReadInflated(const YXMLItem& item, YStream& output, int64_t maximum);
};
