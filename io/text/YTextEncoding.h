#pragma once
#include <cstdint>

#include "core/YBuffer.h"
#include "core/YString.h"

class ByteWriteBuffer;
class YStream;

// The caller's input buffer in front of a stream, from which ReadLine takes
// one line at a time. ReadLine refills data from the stream when position
// reaches filled; bytes it has buffered but not used stay in data.
// Threads: one caller at a time.
struct YTextInputBuffer {
    YStream* stream = nullptr;
    uint8_t* data = nullptr;
    // Size of data in bytes; a refill reads at most this many.
    int64_t capacity = 0;
    // Valid bytes in data.
    int32_t filled = 0;
    // Index of the next byte to read; the buffer is used up when it is not below filled.
    int32_t position = 0;
};

// Converts between the UTF-16 text of YString and bytes: a whole buffer at
// once (Decode, Encode), or a line at a time through a caller's buffer in
// front of a stream (ReadLine, WriteText). The kinds are "ascii" (Latin-1,
// the default), "utf8", "utf16" (little-endian, with the mark FF FE written
// and checked by the header operations) and 28 single-byte code pages.
// Encoders that cannot represent a character write '?' in its place; the
// ascii Encode first folds a letter with diacritics to its base letter.
// Threads: the encoding objects are shared by every thread and live for the
// whole process; every operation may be called from any thread. Find and
// the first encode through a code page build shared tables once, also when
// two threads get there at the same time.
class YTextEncoding {
public:
    YTextEncoding(const YTextEncoding&) = delete;
    YTextEncoding& operator=(const YTextEncoding&) = delete;

    // The encoding for a name, never null. An empty name gives ascii; "utf8",
    // "utf-8", "utf16" and "utf-16" and the code-page names match without
    // regard to case and accents. Throws YException "No codec found for
    // encoding {0}." with the name when none matches.
    static const YTextEncoding* Find(const YString& name);
    // Frees the name map and the code pages' reverse maps; the next Find and
    // the next encode build them again. Called by the module's destruction,
    // while no other thread uses an encoding.
    static void ReleaseTables() noexcept;

    // The static name text ("ascii", "utf8", "utf16" or the code page's first name).
    virtual YString GetName() const = 0;
    // Decodes at most the buffer's size, stopping at the end mark (a zero
    // byte; for UTF-16 a zero unit).
    virtual YString Decode(const YBuffer& bytes) const = 0;
    // The encoded text in new owned bytes, followed by one zero byte (UTF-16:
    // one zero unit) that counts in the size when zeroTerminate is set. No
    // byte-order mark.
    virtual YBuffer Encode(const YString& text, bool zeroTerminate) const = 0;
    // Called once on the stream before the first ReadLine; UTF-16 reads the
    // mark FF FE ("Invalid UTF8 header." when it is another), the others do
    // nothing.
    virtual void ReadHeader(YStream& stream) const;
    // Called once on the stream before the first WriteText; UTF-16 writes FF
    // FE, the others nothing.
    virtual void WriteHeader(YStream& stream) const;
    // Empties line and reads the next line into it: a line ends at a line
    // feed or a zero character, carriage returns are dropped, and a last
    // line without an end counts. False only when the data ended before any
    // character of the line. Failures of the stream other than its end pass on.
    virtual bool ReadLine(YTextInputBuffer& input, YString& line) const = 0;
    // Appends the encoded text to the output buffer.
    virtual void WriteText(ByteWriteBuffer& output, const YString& text) const = 0;
    // WriteText of the text followed by one line feed (no carriage return).
    void WriteLine(ByteWriteBuffer& output, const YString& text) const;

protected:
    YTextEncoding() = default;
    ~YTextEncoding() = default;
};

// The UTF-8 bytes of a text (the utf8 Encode): surrogate pairs become one
// four-byte sequence, a surrogate without its partner becomes '?', and the
// code points U+10FE01 to U+10FEFF are raw bytes carried in text and become
// the single byte of their low 8 bits.
YBuffer ToUTF8(const YString& text, bool zeroTerminate);
// The Latin-1 bytes of a text (the ascii Encode): a character from U+0100 up
// becomes the base letter it folds to when that is below U+0100, else '?'.
YBuffer ToLatin1(const YString& text, bool zeroTerminate);
