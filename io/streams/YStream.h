#pragma once
#include <cstdint>

#include "core/YString.h"

// The one byte-stream interface of the system: files, memory, compressed,
// enciphered and hashed streams, sockets and HTTP replies. Positions and
// sizes are signed 64-bit byte counts; seek origins are 0 start, 1 current,
// 2 end. An operation a kind does not provide throws YException code 1
// ("Service \"read from stream\" is not implemented.").
// Threads: one thread at a time per stream.
class YStream {
public:
    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;
    virtual ~YStream() = default;

    // The stream this one wraps, not owned by the caller.
    virtual YStream* GetSubStream();
    // Writes all of data or throws.
    virtual void Write(const void* data, int64_t size);
    virtual void WriteZeros(int64_t count);
    // Bytes read: fewer at the end, 0 or less when nothing is left.
    virtual int64_t Read(void* buffer, int64_t size);
    // Reads one line of 8-bit text into buffer (always zero-terminated; CR is
    // skipped, LF or 0 ends the line). Returns 0 when a line was read, 1 when
    // the buffer filled first, 2 when the stream was at its end.
    virtual int32_t ReadLine(char* buffer, int32_t capacity);
    // UTF-8, no terminator; a static Latin-1 literal is written byte for byte.
    virtual void WriteText(const YString& text);
    // WriteText, then CR LF.
    virtual void WriteLine(const YString& text);
    // The base can only skip forward by reading.
    virtual int64_t Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    [[noreturn]] static void ReadRequiredFailed();
    [[noreturn]] static void NoMoreDataFailed();
    // Throws YException code 1 naming the service.
    [[noreturn]] static void NotImplemented(const char* service);

    // Reads exactly size bytes or throws "Could not read the required data from stream.".
    void ReadRequired(void* buffer, int64_t size);
    // One line of any length, each byte one character (Latin-1); false only
    // when the stream was already at its end.
    bool ReadLineText(YString& text);
    // Throws "Could not load a line from stream." at the end.
    void ReadRequiredLine(YString& text);
    // The rest (or, with rewind, the whole) of the stream as text, zero bytes
    // as line feeds and control characters other than tab and line feed removed.
    YString ReadAllText(bool rewind);
    // The rest (or the whole) of the stream as upper-case hexadecimal digits.
    YString ReadAllHex(bool rewind);
    // Copies at most maximum bytes to target; returns the bytes copied.
    int64_t CopyTo(YStream& target, int64_t maximum);
};

// A stream with a name (the file name used in its error messages).
class YNamedStream : public YStream {
public:
    const YString& GetName() const { return name; }
    void SetName(const YString& newName) { name = newName; }

protected:
    YString name;
};

// Base64 with the framework's alphabet (digit 62 '+', digit 63 '-'). Writes
// 4 characters per started group of 3 bytes, '=' padded, no terminator;
// returns the number of characters written.
int32_t Base64EncodeBlock(const uint8_t* bytes, int32_t length, char* output);
