#pragma once
#include <cstdint>

#include "io/streams/YStream.h"

// A window of fixed size over another stream: a reader of one entry of a
// large resource library, or of one image inside a container, reads through
// it and cannot run past the entry; a writer cannot write past the size.
// A seekable window starts at the inner stream's position at Init and seeks
// the inner stream within the window; any other window only moves forward.
// Threads: one thread at a time.
class YSizeStream : public YStream {
public:
    YSizeStream() = default;
    ~YSizeStream() override { ReleaseInner(); }

    // Releases an inner stream held before (unless it is the same one). A
    // negative size (or a missing inner stream) counts as 0; a seekable
    // window is shortened so that its end stays a valid position of the inner
    // stream.
    void Init(YStream* inner, int64_t size, bool seekable, bool ownsInner);
    // Deletes the inner stream when owned, else forgets it.
    void ReleaseInner() noexcept;

    YStream* GetSubStream() override { return inner; }
    // Writes what fits, then throws "The stream cannot be written, because
    // its size is out of range." (code 256) when more was given.
    void Write(const void* data, int64_t size) override;
    int64_t Read(void* buffer, int64_t size) override;
    // Seekable: clamps to 0 ... size, seeks the inner stream and returns the
    // position. Otherwise only a seek to the current position is allowed (the
    // origin is not looked at); another throws "Seeking operation is
    // forbidden for the size-stream." (code 256).
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return position == size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return inner != nullptr; }

private:
    YStream* inner = nullptr;
    bool ownsInner = false;
    bool seekable = false;
    // Where the window begins in the inner stream (0 when not seekable).
    int64_t baseOffset = 0;
    int64_t position = 0;
    int64_t size = 0;
};
