#include "io/streams/YSizeStream.h"

#include <algorithm>
#include <limits>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"

void YSizeStream::Init(YStream* newInner, int64_t newSize, bool newSeekable, bool newOwnsInner) {
    if (newInner != inner) ReleaseInner();
    inner = newInner;
    ownsInner = newOwnsInner;
    seekable = newSeekable;
    position = 0;
    baseOffset = seekable && inner ? std::max<int64_t>(inner->GetPosition(), 0) : 0;
    size = inner ? std::clamp<int64_t>(newSize, 0, std::numeric_limits<int64_t>::max() - baseOffset) : 0;
}

void YSizeStream::ReleaseInner() noexcept {
    if (ownsInner) delete inner;
    inner = nullptr;
    ownsInner = false;
}

void YSizeStream::Write(const void* data, int64_t count) {
    if (count < 0)
        ThrowYException(YString::Static("Trying to write a block of negative size."), YException::kGeneral);
    const int64_t room = size - position;
    const int64_t fitting = std::min(room, count);
    if (fitting > 0) {
        inner->Write(data, fitting);
        position += fitting;
    }
    if (count > room)
        ThrowYException(YString::Static("The stream cannot be written, because its size is out of range."),
                        YException::kData);
}

int64_t YSizeStream::Read(void* buffer, int64_t count) {
    if (count < 0)
        ThrowYException(YString::Static("Trying to read a block of negative size."), YException::kGeneral);
    const int64_t asked = std::min(size - position, count);
    if (asked <= 0) return 0;
    const int64_t read = inner->Read(buffer, asked);
    // An inner stream may report its end as a negative count; it moves nothing.
    if (read > 0) position += std::min(read, asked);
    return read;
}

int64_t YSizeStream::Seek(int64_t offset, int32_t origin) {
    if (!seekable) {
        if (offset == position) return position;
        ThrowYException(YString::Static("Seeking operation is forbidden for the size-stream."),
                        YException::kData);
    }
    position = ClampedSeekTarget(offset, origin, position, size);
    if (inner) inner->Seek(baseOffset + position, 0);
    return position;
}

void YSizeStream::Flush() {
    if (inner) inner->Flush();
}
