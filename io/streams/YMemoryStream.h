#pragma once
#include <cstdint>

#include "core/YBuffer.h"
#include "io/streams/YStream.h"

// The system's scratch and transfer stream: state chunks handed to hosts,
// compressed documents, embedded resources, clipboard data and intermediate
// buffers. It either owns its storage, which grows geometrically on writes,
// or refers to memory attached by a caller, which it never frees or
// reallocates: a write that would need more room than attached memory has
// throws instead.
// Threads: one thread at a time.
class YMemoryStream : public YStream {
public:
    // An empty stream; it allocates nothing until the first write.
    YMemoryStream() = default;
    // Reads (or overwrites in place) length bytes of the caller's memory.
    YMemoryStream(void* data, int64_t length) { AttachExternal(data, length); }
    ~YMemoryStream() override { FreeStorage(); }

    // Throws "Trying to write a block of negative size." for a negative size,
    // and "The stream cannot be written, because its size is out of range."
    // (code 256) when attached memory would have to grow or the end would
    // pass the largest position; nothing has changed after a failed write.
    void Write(const void* data, int64_t size) override;
    // Throws "Trying to read a block of negative size." for a negative size.
    int64_t Read(void* buffer, int64_t size) override;
    // As the base's, but a zero byte is stored rather than ending the line,
    // and a line ends at the end of the data. Throws "Trying to read a string
    // of negative size." for a negative capacity; a capacity of 0 returns 0.
    int32_t ReadLine(char* buffer, int32_t capacity) override;
    // Clamps the position to 0 ... size and returns it.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override {}
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }

    // Frees owned storage, then refers to the caller's memory (which must
    // outlive the stream): capacity and size are the length, position 0.
    // Throws "Trying to read a block of negative size." for a negative length.
    void AttachExternal(void* data, int64_t length);
    // Refers to a buffer's bytes in place, as AttachExternal does.
    void AttachBuffer(const YBuffer& buffer) { AttachExternal(buffer.GetData(), buffer.GetSize()); }
    // Frees owned storage, forgets attached memory; the stream is empty again.
    void FreeStorage() noexcept;
    // Hands the storage over, shortened to the size (attached memory as it
    // is, still marked external), and leaves the stream empty.
    YBuffer DetachBuffer();

    const uint8_t* GetData() const noexcept { return storage.GetData(); }
    int64_t GetCapacity() const noexcept { return storage.GetSize(); }
    bool IsExternal() const noexcept { return storage.IsExternal(); }

private:
    // Data pointer, capacity (its size) and the not-owned flag.
    YBuffer storage;
    int64_t size = 0;
    int64_t position = 0;
};

// The seek rule of the streams whose size is known (memory, mapped file,
// size window): the target is offset from the start (origin 0), from the
// position (1) or from the size (2), clamped to 0 ... size without
// overflowing. Another origin throws "Invalid seek origin." (code 2).
// Expects 0 <= position <= size.
int64_t ClampedSeekTarget(int64_t offset, int32_t origin, int64_t position, int64_t size);
