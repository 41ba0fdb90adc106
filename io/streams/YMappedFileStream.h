#pragma once
#include <cstdint>

#include "io/streams/YStream.h"

// A read-only stream over a whole file mapped into memory, for large
// resource libraries: reads are copies out of the mapping. Writing,
// flushing and truncating keep the base's not-implemented services.
// Threads: one thread at a time.
class YMappedFileStream : public YNamedStream {
public:
    YMappedFileStream() = default;
    ~YMappedFileStream() override { Close(); }

    // Maps the whole file; the position is not moved. The name is kept as
    // passed. Throws (code 0) "Could not open file {0} for mapping. Error:
    // {1}", "Could not retrieve size of file {0} for mapping. Error: {1}",
    // "Could not create file mapping for {0}. Error: {1}" (an empty file or
    // one that is not a regular file) or "Could not map file {0} to memory.
    // Error: {1}"; what was opened before the failure stays open until Close.
    void Open(const YString& fileName);
    // Unmaps and closes what is open and empties the name.
    void Close() noexcept;

    // Throws "Trying to read a block of negative size." for a negative size.
    int64_t Read(void* buffer, int64_t size) override;
    // Clamps the position to 0 ... size and returns it.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return view != nullptr; }
    // The mapped bytes (GetSize of them), or null while nothing is mapped.
    const uint8_t* GetView() const noexcept { return view; }

private:
    [[noreturn]] void FailMapping(const char* format) const;

    int file = -1;
    const uint8_t* view = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};
