/*
 * Keeps a stream's bytes in one block of memory that is either owned and growing or attached from
 * the caller and fixed. The position stays within 0 to size, and size within the storage's
 * capacity; reading, writing and seeking all rely on this. DetachBuffer hands the contents on and
 * leaves the stream at size 0.
 */
#include "io/streams/YMemoryStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/YException.h"

namespace YMemoryStreamDetail {

[[noreturn]] void Fail(const char* message, int32_t code) {
    ThrowYException(YString::Static(message), code);
}

} // namespace YMemoryStreamDetail

// Limits the target to the stream instead of failing. With position 30, size 100 and origin 1, an
// offset of 20 gives 50, 80 gives 100 and -50 gives 0. The mapped file stream uses it too.
int64_t ClampedSeekTarget(int64_t offset, int32_t origin, int64_t position, int64_t size) {
    int64_t base = 0;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = position;
        break;
    case 2:
        base = size;
        break;
    default:
        YMemoryStreamDetail::Fail("Invalid seek origin.", YException::kBadArgument);
    }
    // base lies in 0 ... size, so neither difference can overflow.
    if (offset >= size - base) return size;
    if (offset <= -base) return 0;
    return base + offset;
}

void YMemoryStream::Write(const void* data, int64_t count) {
    if (count < 0)
        YMemoryStreamDetail::Fail("Trying to write a block of negative size.", YException::kGeneral);
    if (count == 0) return;
    // Compared by subtraction, because position + count could itself overflow.
    if (count > std::numeric_limits<int64_t>::max() - position)
        YMemoryStreamDetail::Fail("The stream cannot be written, because its size is out of range.",
                                  YException::kData);
    // Overwriting inside the contents needs no growth: 5 bytes at position 90 of 100 still need
    // 100.
    const int64_t needed = std::max(size, position + count);
    const int64_t capacity = storage.GetSize();
    if (needed > capacity) {
        // Attached memory belongs to the caller: it is neither grown nor
        // silently replaced by a copy the caller would never see.
        if (storage.IsExternal())
            YMemoryStreamDetail::Fail("The stream cannot be written, because its size is out of range.",
                                      YException::kData);
        // With capacity 100 and 130 bytes needed, the new capacity is 256. Above 2^62 the next
        // power of two would not fit int64_t, so the exact size is used.
        int64_t grown = needed;
        // The first allocation is exact; later ones double, so many small
        // writes cost few reallocations.
        if (capacity > 0 && needed <= (int64_t(1) << 62)) grown = int64_t(std::bit_ceil(uint64_t(needed)));
        storage.Resize(std::max(grown, capacity));
    }
    std::memcpy(storage.GetData() + position, data, size_t(count));
    // Position and size change only after the checks and the resize, so a write that throws there
    // leaves both as they were.
    position += count;
    size = std::max(size, position);
}

int64_t YMemoryStream::Read(void* buffer, int64_t count) {
    if (count < 0)
        YMemoryStreamDetail::Fail("Trying to read a block of negative size.", YException::kGeneral);
    const int64_t available = std::min(count, size - position);
    if (available <= 0) return 0;
    std::memcpy(buffer, storage.GetData() + position, size_t(available));
    position += available;
    return available;
}

int32_t YMemoryStream::ReadLine(char* buffer, int32_t capacity) {
    if (capacity < 0)
        YMemoryStreamDetail::Fail("Trying to read a string of negative size.", YException::kGeneral);
    if (capacity == 0) return 0;
    if (position >= size) {
        buffer[0] = 0;
        return 2;
    }
    const uint8_t* bytes = storage.GetData();
    int32_t stored = 0;
    while (position < size) {
        // Tested before a byte is taken, so nothing is lost when the buffer is full. With capacity
        // 4, "abcdef\n" comes as "abc" and "def" with result 1, then as an empty rest with 0.
        if (stored == capacity - 1) break;
        const uint8_t byte = bytes[position++];
        // A CR is dropped wherever it stands and takes no room in the buffer.
        if (byte == 13) continue;
        if (byte == 10) {
            buffer[stored] = 0;
            return 0;
        }
        buffer[stored++] = char(byte);
    }
    buffer[stored] = 0;
    // A full buffer is a fragment of a longer line, even when the data end
    // with it: the next call answers the end.
    return stored == capacity - 1 ? 1 : 0;
}

int64_t YMemoryStream::Seek(int64_t offset, int32_t origin) {
    position = ClampedSeekTarget(offset, origin, position, size);
    return position;
}

void YMemoryStream::AttachExternal(void* data, int64_t length) {
    if (length < 0)
        YMemoryStreamDetail::Fail("Trying to read a block of negative size.", YException::kGeneral);
    // From here on writes go straight into the caller's memory, up to length bytes.
    storage.AttachExternal(data, length);
    size = length;
    position = 0;
}

void YMemoryStream::FreeStorage() noexcept {
    storage.Free();
    size = 0;
    position = 0;
}

YBuffer YMemoryStream::DetachBuffer() {
    if (storage.IsExternal()) {
        YBuffer result;
        // The result refers to the same attached memory, limited to size bytes; the stream then
        // lets go of it.
        result.AttachExternal(storage.GetData(), size);
        FreeStorage();
        return result;
    }
    // Cuts off the spare capacity left by growth, so that the buffer's size equals the contents,
    // for example 130 bytes instead of 256.
    storage.Resize(size);
    YBuffer result(std::move(storage));
    size = 0;
    position = 0;
    return result;
}
