#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "core/YBuffer.h"
#include "core/YString.h"

class ByteWriteBuffer;
class YStream;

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

    YVariant() noexcept : type(kText) { value.int64 = 0; }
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
    // appended (the XML reader gathers character data that arrives in pieces).
    void SetText(const YString& text);
    // The same with text copied once, straight into the variant.
    void SetText(std::u16string_view text);
    // Stores length bytes, deflated at level 9 when compress is set; a length
    // below 1 leaves the empty text. data may lie inside this variant's own block.
    void SetBuffer(const void* data, int64_t length, bool compress);

    int32_t GetType() const noexcept { return type; }
    // Kind 7 only: the stored bytes are a zlib stream.
    bool IsCompressed() const noexcept { return type == kBytes && value.bytes[0] != 0; }
    // The stored block of kind 7, else null.
    const YBuffer* GetBuffer() const noexcept { return buffer; }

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
    bool HoldsMemory() const noexcept { return buffer || text.GetMode() == YShortString::kShared; }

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

    // Appends the YBX value record: a code byte and the value in the smallest
    // form that holds it.
    void SerializeBinary(ByteWriteBuffer& output) const;
    // Reads the value record at offset of a YBX document held in memory into
    // this variant and returns the offset after it. Every read is checked
    // against the document's size; damaged records throw YException.
    int64_t DeserializeBinary(const YBuffer& document, int64_t offset);

private:
    // DeserializeBinary for every record.
    int64_t DeserializeRecord(const YBuffer& document, int64_t offset);
    void TakeBlock(YBuffer* block, bool compressed) noexcept;
    // '$' and the base64 of the stored bytes.
    YString BlockToText() const;

    // The text's inline units come last: a number or a short text leaves
    // the end of the variant untouched, which saves a cache line per
    // attribute node when a tree is built or freed.
    int32_t type;
    union Number {
        int64_t int64;
        int32_t int32;
        int16_t int16;
        int8_t int8;
        float real32;
        double real64;
        uint8_t bytes[8]; // kind 7: bytes[0] is the compressed flag
    } value;
    YBuffer* buffer = nullptr;
    YShortString text;
};

namespace YVariantDetail {

// The number records of YBX by their type byte: payload size (0 for the
// other records), the mask of its bytes in a 64-bit word, the kind read.
struct NumberRecord {
    int32_t size;
    int32_t kind;
    uint64_t mask;
};

constexpr auto kNumberRecords = [] {
    std::array<NumberRecord, 256> forms{};
    const auto set = [&forms](char code, int32_t size, int32_t kind) {
        forms[uint8_t(code)] = NumberRecord{size, kind, ~uint64_t(0) >> (64 - 8 * size)};
    };
    set('8', 8, YVariant::kInt64);
    set('4', 4, YVariant::kInt32);
    set('2', 2, YVariant::kInt16);
    set('1', 1, YVariant::kInt8);
    set('f', 4, YVariant::kFloat);
    set('d', 8, YVariant::kDouble);
    return forms;
}();

} // namespace YVariantDetail

inline int64_t YVariant::DeserializeBinary(const YBuffer& document, int64_t offset) {
    // A number into a variant that holds no text, the most common record
    // of a settings tree, is read here with one load and no branch on its
    // kind: its bytes, zeros after them, are the stored number.
    if (offset >= 0 && document.GetSize() - offset >= 9 && !buffer && text.IsEmpty() &&
        text.GetMode() == YShortString::kStatic) {
        const uint8_t* record = document.GetData() + offset;
        const YVariantDetail::NumberRecord form = YVariantDetail::kNumberRecords[record[0]];
        if (form.size > 0) {
            uint64_t bytes;
            std::memcpy(&bytes, record + 1, sizeof bytes);
            value.int64 = int64_t(bytes & form.mask);
            type = form.kind;
            return offset + 1 + form.size;
        }
        // An 8-bit text, the next most common record, widened in place.
        if (record[0] == 's') {
            const int64_t length = document.GetStringLength(offset + 1);
            if (length <= YShortString::kMaxLength) {
                text.AssignLatin1(reinterpret_cast<const char*>(record + 1), int32_t(length));
                type = kText;
                value.int64 = 0;
                return offset + 2 + length;
            }
        }
    }
    return DeserializeRecord(document, offset);
}

// The base64 text of the source's remaining bytes (all of them after a rewind
// to the start), '$' first when dollar is set. The alphabet ends with '+' and
// '-'; the source is read in pieces of 192 bytes, each encoded on its own.
YString Base64EncodeStream(YStream& source, bool rewind, bool dollar);
// Decodes text and writes the bytes to output in one write; returns their
// count. With dollar set, a text that starts with '$' is base64 after it and
// any other text is pairs of hexadecimal digits (a bad digit throws "Invalid
// character to be converted to a number." after the earlier pairs are
// written). Base64 skips line feeds, ends at '=' and stops at any other
// character outside its alphabet, which is not an error.
uint64_t Base64DecodeText(YStream& output, const YString& text, bool dollar);
