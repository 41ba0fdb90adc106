#pragma once
#include <cstdint>
#include <cstdio>

#include "io/streams/YStream.h"

// A stream over a file named by a path (UTF-8 at the system's boundary; '/'
// separates folders), read and written through the C library's buffered
// files, whose buffering is the only buffering. Every settings, preset,
// style, image, font-cache and audio file goes through it. Every operation
// except Open, Close and IsOpen throws "File stream is not initialized."
// (code 258) while the stream is closed.
// Threads: one thread at a time.
class YFileStream : public YNamedStream {
public:
    // Open flags.
    static constexpr int32_t kRead = 1;
    // Reading and writing an existing file, contents kept.
    static constexpr int32_t kWrite = 2;
    // With kWrite: the file is deleted first and made anew. With any flags it
    // selects the creation message when the open fails.
    static constexpr int32_t kCreate = 4;

    // A closed stream without a name.
    YFileStream() = default;
    // Opens at once; a failing open makes the construction fail with its exception.
    YFileStream(const YString& fileName, int32_t flags);
    ~YFileStream() override;

    // Closes what is open, then opens fileName (an empty name reopens the
    // previous file) by the flags; returns the file's size. Throws "Empty
    // filename cannot be created. This is an internal error." (code 0) when
    // there is no name at all, and the could-not-be-opened or
    // could-not-be-created message (code 257) when the system refuses; the
    // stream is then closed with its name set. Read-only, only a regular file
    // opens (without waiting): a device or a pipe throws "File \"{0}\" is not
    // a regular file and is not read." (code 257).
    int64_t Open(const YString& fileName, int32_t flags);
    // Errors of the C library are ignored.
    void Close() noexcept;
    void CheckOpen() const;

    // Writes all bytes; a count of 0 or less writes nothing.
    void Write(const void* data, int64_t size) override;
    // Fewer bytes than asked at the end of the file, without an error.
    // Throws "Trying to read a block of negative size." for a negative size.
    int64_t Read(void* buffer, int64_t size) override;
    // Origin 0 start, 1 current, 2 end; returns 0.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Throws the write error when the buffered bytes cannot be written out.
    void Flush() override;
    // Compares the position with the size the file had when it was opened.
    bool IsEnd() override;
    // Cuts the file at the current position.
    void Truncate() override;
    // The current length, including what was written since the open.
    int64_t GetSize() override;
    bool IsOpen() override { return readHandle || writeHandle; }

    int64_t GetSizeAtOpen() const noexcept { return sizeAtOpen; }

protected:
    [[noreturn]] void FailWithSystemError(const char* format, int32_t code) const;

    int64_t sizeAtOpen = 0;
    std::FILE* readHandle = nullptr;
    std::FILE* writeHandle = nullptr;
    // False for handles that belong to the process (the standard streams):
    // closing then only forgets them.
    bool ownsHandles = true;

private:
    // The C library needs a seek between writing and reading one file.
    void BeginReading();
    void BeginWriting();

    enum class Access : uint8_t { None, Reading, Writing };
    Access lastAccess = Access::None;
};

// The process's standard input and output behind the stream interface. Its
// own Read, Write and text operations go to the standard streams directly;
// the remaining operations are the file stream's, on the standard handles.
// Text goes out as UTF-8 (the encoding of Linux terminals).
// Threads: one thread at a time; the module holds one as a member.
class YConsoleStream : public YFileStream {
public:
    YConsoleStream();
    ~YConsoleStream() override;

    // Byte by byte to the standard output; failures are ignored.
    void Write(const void* data, int64_t size) override;
    // Bytes until the count or the end of the input; returns the count read.
    int64_t Read(void* buffer, int64_t size) override;
    // One line with the C library's line read; the last CR and the last LF
    // are cut off. Returns 0, or 2 when nothing could be read; a line longer
    // than the buffer comes in chunks, each with 0.
    int32_t ReadLine(char* buffer, int32_t capacity) override;
    void WriteText(const YString& text) override;
    // The text, then a single LF.
    void WriteLine(const YString& text) override;
};
