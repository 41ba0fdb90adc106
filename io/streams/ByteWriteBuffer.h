#pragma once
#include <cstdint>

class YStream;

// Output buffer in front of a stream, so that the many small chunks of the
// XML and YBX writers, the text encodings and the HTTP request writer reach
// the stream as few writes. A chunk that fits is copied; one that does not
// fit first sends the waiting bytes; one larger than the block goes to the
// stream directly. Writers call Flush at the end of their normal path.
// Threads: the thread of the writer that owns it.
class ByteWriteBuffer {
public:
    // A block that is not borrowed must come from new uint8_t[] and is
    // deleted with the buffer; its users give it 1024 bytes.
    ByteWriteBuffer(YStream& stream, uint8_t* block, int32_t capacity, bool borrowed) noexcept
        : stream(&stream), buffer(block), capacity(capacity), borrowed(borrowed) {}
    ByteWriteBuffer(const ByteWriteBuffer&) = delete;
    ByteWriteBuffer& operator=(const ByteWriteBuffer&) = delete;
    // Sends what is still waiting, which happens only after an error has
    // interrupted the writer; a failing write then is dropped quietly.
    ~ByteWriteBuffer();

    // A count of 0 or less appends nothing.
    void Append(const void* bytes, int64_t count);
    // Writes the waiting bytes to the stream and empties the block.
    void Flush();

    int32_t GetFill() const noexcept { return fill; }
    YStream& GetStream() const noexcept { return *stream; }

private:
    YStream* stream;
    uint8_t* buffer;
    int32_t capacity;
    bool borrowed;
    int32_t fill = 0;
};
