#pragma once
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "core/YBuffer.h"
#include "core/YString.h"

class ByteWriteBuffer;
class YStream;

namespace YVariantDetail {

// Writes count units (at most 31) as bytes to out when all are Latin-1 and
// returns true; otherwise false, with out[0..count) overwritten. Eight units
// a step, the last step overlapping the one before, so nothing past the
// units is read.
inline bool NarrowLatin1(const char16_t* text, int32_t count, char* out) noexcept {
    if (count < 8) {
        char16_t high = 0;
        for (int32_t i = 0; i < count; ++i) {
            high |= text[i];
            out[i] = char(uint8_t(text[i]));
        }
        return high <= 0xFF;
    }
    __m128i high = _mm_setzero_si128();
    const auto step = [&](int32_t at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        high = _mm_or_si128(high, units);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(units, units));
    };
    int32_t at = 0;
    for (; at + 8 <= count; at += 8) step(at);
    if (at < count) step(count - 8);
    const __m128i wide = _mm_and_si128(high, _mm_set1_epi16(short(0xFF00)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace YVariantDetail

// The value of the settings world: every XML attribute and item value, every
// stored parameter, window state, style setting and preset value. Holds one
// of eight kinds and converts on demand, so a stored double reads back as
// text and a parsed text reads back as a number. A byte block may be kept
// zlib-compressed; its text form is '$' and base64, its YBX form a counted
// block. The default value is the empty text.
// Threads: one owner at a time; only the buffer-header pool is shared (and locked).
class YVariant {
public:
    enum Kind : int32_t {
        kInt64 = 0,
        kInt32 = 1,
        kInt16 = 2,
        kInt8 = 3, // also booleans, 0 or 1
        kFloat = 4,
        kDouble = 5,
        kText = 6,
        kBytes = 7,
    };

    YVariant() noexcept : type(kText), compressed(0), form(kLatin1Text), latin1Length(0) { latin1[0] = 0; }
    // A byte block is copied into a new header with its own bytes.
    YVariant(const YVariant& other);
    YVariant& operator=(const YVariant& other) { return Assign(other); }
    ~YVariant();

    YVariant& Assign(const YVariant& other);
    // Back to the empty text; a byte block goes back to the pool.
    void Clear() noexcept;

    // Numbers are set in place: the tag and the number, no text, no block.
    void SetInt64(int64_t number) noexcept;
    void SetInt(int32_t number) noexcept;
    void SetInt16(int16_t number) noexcept;
    void SetInt8(int8_t number) noexcept;
    void SetFloat(float number) noexcept;
    void SetDouble(double number) noexcept;
    // A variant that is not a text becomes a copy of text; a text gets text
    // appended (the XML reader gathers character data that arrives in chunks).
    void SetText(const YString& text);
    // The same with text copied once, straight into the variant.
    void SetText(std::u16string_view text) {
        // The text readers' case, inline: a short Latin-1 text into the empty text.
        if (type == kText && form == kLatin1Text && latin1Length == 0 &&
            text.size() <= size_t(kLatin1Capacity) &&
            YVariantDetail::NarrowLatin1(text.data(), int32_t(text.size()), latin1)) {
            latin1[text.size()] = 0;
            latin1Length = uint8_t(text.size());
            return;
        }
        SetTextGeneral(text);
    }
    // The same for count Latin-1 bytes (the text reader's ASCII values).
    void SetLatin1Text(const char* bytes, int32_t count) {
        if (type == kText && form == kLatin1Text && latin1Length == 0 && count <= kLatin1Capacity) {
            StoreLatin1(bytes, count);
            return;
        }
        SetLatin1General(bytes, count);
    }
    // SetLatin1Text for bytes followed by at least 32 readable bytes (a
    // reader's buffer): a short text is copied in one step.
    void SetLatin1TextPadded(const char* bytes, int32_t count) {
        if (type == kText && form == kLatin1Text && latin1Length == 0 && count <= kLatin1Capacity) {
            std::memcpy(latin1, bytes, sizeof latin1);
            latin1[count] = 0;
            latin1Length = uint8_t(count);
            return;
        }
        SetLatin1General(bytes, count);
    }
    // Stores length bytes, deflated at level 9 when compress is set; a length
    // below 1 leaves the empty text. data may lie inside this variant's own block.
    void SetBuffer(const void* data, int64_t length, bool compress);

    int32_t GetType() const noexcept { return int32_t(type); }
    // Kind 7 only: the stored bytes are a zlib stream.
    bool IsCompressed() const noexcept { return type == kBytes && compressed != 0; }
    // The stored block of kind 7, else null.
    const YBuffer* GetBuffer() const noexcept { return type == kBytes ? buffer : nullptr; }

    // The conversions never fail: unreadable text reads as 0, a byte block
    // as 0 or false (its text is '$' and the base64 of the stored bytes).
    bool GetBool() const noexcept;
    uint16_t GetWord() const noexcept;
    int32_t GetInt() const noexcept;
    int64_t GetInt64() const noexcept;
    float GetFloat() const noexcept;
    double GetDouble() const noexcept;
    YString GetString() const;
    void CopyTextTo(YString& target) const { target = GetString(); }
    // True for the empty text and an empty byte block, false for numbers.
    bool IsEmptyText() const noexcept;
    // Whether the value holds memory of its own (a byte block or a shared
    // text), which only its destructor or Clear gives back.
    bool HoldsMemory() const noexcept {
        // Numbers first: a freed tree asks this of every value.
        if (type < kText) return false;
        return type == kBytes ? buffer != nullptr
                              : form == kUnitText && units.GetMode() == YSmallString::kShared;
    }

    // Below 0, 0 or above 0 as this orders before, with or after other.
    // Reals are equal within 1e-10; texts compare with accents folded and
    // case significant; mixed kinds with a text or block compare as texts.
    int32_t Compare(const YVariant& other) const;

    // Writes the byte value of a block or a text (base64 after '$', or pairs
    // of hexadecimal digits when dollar is set and there is no '$'); at most
    // maximum bytes. A compressed block is inflated; a text's bytes are
    // inflated when tryInflate is set and they are a zlib stream. Returns the
    // count written; numbers throw "Not a buffer variant.".
    int64_t WriteToStream(YStream& output, bool tryInflate, bool dollar, int64_t maximum) const;
    // Writes the value as one whole zlib stream (a block, or the bytes of a
    // text as WriteToStream reads them) inflated to its end, so that its
    // checksum is checked; throws "Value doesn't have correct format." when
    // it is no complete, intact zlib stream or inflates past maximum bytes.
    int64_t InflateToStream(YStream& output, bool dollar, int64_t maximum) const;

    // Appends the YBX value record: a code byte and the value in the smallest
    // form that holds it.
    void SerializeBinary(ByteWriteBuffer& output) const;
    // Reads the value record at offset of a YBX document held in memory into
    // this variant and returns the offset after it. Every read is checked
    // against the document's size; damaged records throw YException.
    int64_t DeserializeBinary(const YBuffer& document, int64_t offset);
    // The same for a variant that holds the empty text (a reader's new
    // node) or a number: nothing to release, so no look at what it held.
    int64_t DeserializeIntoEmpty(const YBuffer& document, int64_t offset);

private:
    // How a text is held: a short Latin-1 text as bytes in the variant
    // itself (the usual attribute value), anything else as a string.
    enum TextForm : uint8_t { kLatin1Text = 0, kUnitText = 1 };
    static constexpr int32_t kLatin1Capacity = 31;

    // DeserializeBinary for every record.
    int64_t DeserializeRecord(const YBuffer& document, int64_t offset);
    void TakeBlock(YBuffer* block, bool compressed) noexcept;
    // '$' and the base64 of the stored bytes.
    YString BlockToText() const;
    // The empty text, without releasing anything.
    void SetEmptyText() noexcept {
        type = kText;
        compressed = 0;
        form = kLatin1Text;
        latin1Length = 0;
        latin1[0] = 0;
    }
    // Replaces the empty text by count units, Latin-1 bytes when bytes is
    // set, else UTF-16 units; throws (leaving the empty text) only when a
    // long text's block cannot be made.
    void StoreText(const char* bytes, const char16_t* text, int32_t count);
    void SetTextGeneral(std::u16string_view text);
    void SetLatin1General(const char* bytes, int32_t count);
    // Replaces the empty text by made (as bytes when they hold it).
    void TakeText(YSmallString&& made) noexcept;
    // Replaces the empty text by count Latin-1 bytes (count <= kLatin1Capacity).
    void StoreLatin1(const char* bytes, int32_t count) noexcept {
        // An empty view may come without bytes.
        if (count > 0) std::memcpy(latin1, bytes, size_t(count));
        latin1[count] = 0;
        SetLatin1Kind(uint8_t(count));
    }
    // Appends count units to a text value (as StoreText gives them).
    void AppendText(const char* bytes, const char16_t* text, int32_t count);
    // Calls use with the text as a string: a Latin-1 text is lent as a
    // static string over the variant's own bytes, valid during the call.
    template <typename Use> decltype(auto) WithText(Use&& use) const {
        if (form == kLatin1Text) return use(YSmallString::Static(latin1, latin1Length));
        return use(units);
    }

    void SetLatin1Kind(uint8_t length) noexcept {
        type = kText;
        compressed = 0;
        form = kLatin1Text;
        latin1Length = length;
    }

    union Number {
        int64_t int64;
        int32_t int32;
        int16_t int16;
        int8_t int8;
        float real32;
        double real64;
    };

    // One header word, then the one payload that the kind uses: 40 bytes,
    // so that an attribute node fills one cache line.
    uint8_t type;
    uint8_t compressed; // kind 7: the bytes are a zlib stream
    uint8_t form;       // kind 6: a TextForm
    uint8_t latin1Length;
    union {
        Number value;
        YBuffer* buffer;
        // Terminated, so that a lent static string reads as a C text too.
        char latin1[kLatin1Capacity + 1];
        YSmallString units;
    };
};

[[gnu::always_inline]] inline int64_t YVariant::DeserializeIntoEmpty(const YBuffer& document,
                                                                     int64_t offset) {
    const int64_t available = document.GetSize() - offset;
    if (offset >= 0 && available >= 9) {
        const uint8_t* record = document.GetData() + offset;
        // A number, the most common record of a settings tree, is read with
        // one load: its bytes, zeros after them, are the stored number. Its
        // kind is told by branches, not a table: the kinds of a tree repeat,
        // so they are predicted, and each record's size is then a constant,
        // so the next record's offset need not wait for this record's bytes.
        uint64_t bytes;
        std::memcpy(&bytes, record + 1, sizeof bytes);
        const auto number = [&](Kind kind, uint64_t mask, int64_t size) {
            value.int64 = int64_t(bytes & mask);
            type = uint8_t(kind);
            return offset + 1 + size;
        };
        switch (record[0]) {
        case '1':
            return number(kInt8, 0xFF, 1);
        case '2':
            return number(kInt16, 0xFFFF, 2);
        case '4':
            return number(kInt32, 0xFFFFFFFF, 4);
        case 'f':
            return number(kFloat, 0xFFFFFFFF, 4);
        case '8':
            return number(kInt64, ~uint64_t(0), 8);
        case 'd':
            return number(kDouble, ~uint64_t(0), 8);
        case 's':
            // An 8-bit text, the next most common record, copied as it is.
            // With 32 bytes of the document after the code, a short text's
            // end is found in them at once and the bytes copied whole.
            if (available > int64_t(sizeof latin1)) {
                const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 1));
                const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 17));
                const __m128i zero = _mm_setzero_si128();
                const uint32_t zeros = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero))) |
                                       uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(second, zero))) << 16;
                if (zeros != 0) {
                    const int32_t length = __builtin_ctz(zeros);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(latin1), first);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(latin1 + 16), second);
                    SetLatin1Kind(uint8_t(length));
                    return offset + 2 + length;
                }
            } else {
                const int64_t length = document.GetStringLength(offset + 1);
                if (length <= kLatin1Capacity) {
                    std::memcpy(latin1, record + 1, size_t(length));
                    latin1[length] = 0;
                    SetLatin1Kind(uint8_t(length));
                    return offset + 2 + length;
                }
            }
            break;
        default:
            break;
        }
    }
    return DeserializeRecord(document, offset);
}

inline int64_t YVariant::DeserializeBinary(const YBuffer& document, int64_t offset) {
    // A variant that holds a number or the empty text is read as the empty
    // text is; a damaged record met there leaves it as it was. Every other
    // read clears the variant first.
    if (type != kBytes && (type != kText || (form == kLatin1Text && latin1Length == 0)))
        return DeserializeIntoEmpty(document, offset);
    return DeserializeRecord(document, offset);
}

// The base64 text of the source's remaining bytes (all of them after a rewind
// to the start), '$' first when dollar is set. The alphabet ends with '+' and
// '-'; the source is read in chunks of 192 bytes, each encoded on its own.
YString Base64EncodeStream(YStream& source, bool rewind, bool dollar);
// Decodes text and writes the bytes to output in one write; returns their
// count. With dollar set, a text that starts with '$' is base64 after it and
// any other text is pairs of hexadecimal digits (a bad digit throws "Invalid
// character to be converted to a number." after the earlier pairs are
// written). Base64 skips line feeds, ends at '=' and stops at any other
// character outside its alphabet, which is not an error.
uint64_t Base64DecodeText(YStream& output, const YString& text, bool dollar);

// Base64 that arrives in chunks, decoded as Base64DecodeText decodes it whole:
// Decode takes each chunk (out needs room for 3 bytes per 4 units) and
// returns the bytes written; Finish writes the last incomplete group (room
// for 2). After '=' or a unit outside the alphabet the rest is not read.
// Threads: one decoder on one thread.
class YBase64Decoder {
public:
    template <typename Unit> int64_t Decode(const Unit* units, int64_t count, uint8_t* out) noexcept;
    int64_t Finish(uint8_t* out) noexcept;
    // '=' or a unit outside the alphabet came, or Finish ran.
    bool HasEnded() const noexcept { return ended; }

private:
    uint32_t group = 0;
    int values = 0;
    bool ended = false;
    bool stopped = false;
};
