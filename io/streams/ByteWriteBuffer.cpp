#include "io/streams/ByteWriteBuffer.h"

#include <cstring>

#include "io/streams/YStream.h"

ByteWriteBuffer::~ByteWriteBuffer() {
    try {
        Flush();
    } catch (...) {
        // The writer has already failed; its exception is the one that counts.
    }
    if (!borrowed) delete[] buffer;
}

void ByteWriteBuffer::Append(const void* bytes, int64_t count) {
    if (count <= 0) return;
    if (count > int64_t(capacity) - fill) {
        Flush();
        if (count > capacity) {
            stream->Write(bytes, count);
            return;
        }
    }
    std::memcpy(buffer + fill, bytes, size_t(count));
    fill += int32_t(count);
}

void ByteWriteBuffer::Flush() {
    if (fill <= 0) return;
    // Empty the block before writing, so that a failing write is not repeated by the destructor.
    const int32_t waiting = fill;
    fill = 0;
    stream->Write(buffer, waiting);
}
