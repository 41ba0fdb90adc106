// The outer forms of a YVariant: the YBX value record, the '$' + base64 text
// and the byte value written to a stream.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YTextScanner.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YVariant.h"

namespace YVariantRecordDetail {

// Chunks in which byte values move between streams.
constexpr int64_t kCopyPiece = 65536;
// Bytes of one base64 encoding step (a multiple of 3: only the last chunk pads).
constexpr int32_t kEncodePiece = 192;

// Appends the base64 of count bytes to text, 4 characters per started group of 3.
void AppendBase64(YString& text, const uint8_t* bytes, int64_t count) {
    if (count <= 0) return;
    // The size is worked out in 64 bits and checked before it is narrowed: 4 bytes give (4 + 2) /
    // 3 * 4 = 8 characters, the last two of them padding.
    const int64_t characters = (count + 2) / 3 * 4;
    const int32_t start = text.Length();
    YString::CheckLength(characters + start);
    const int32_t total = start + int32_t(characters);
    text.SetLength(total);
    char16_t* out = text.Buffer() + start;
    // Holds one full piece, since 3 * 1024 bytes encode to 4 * 1024 characters. Pieces before the
    // last are multiples of 3, so padding can appear only at the very end.
    char encoded[4 * 1024];
    while (count > 0) {
        const int32_t piece = int32_t(std::min<int64_t>(count, 3 * 1024));
        const int32_t written = Base64EncodeBlock(bytes, piece, encoded);
        for (int32_t i = 0; i < written; ++i) out[i] = char16_t(encoded[i]);
        out += written;
        bytes += piece;
        count -= piece;
    }
    text.CommitLength(total);
}

// The decoding table: values 0 to 63, line feed skipped, '=' ends the text,
// every other code invalid.
constexpr uint8_t kSkip = 64, kEnd = 65, kInvalid = 255;
// Built at compile time and indexed by character code. The alphabet ends in '+' and '-', so '/' is
// invalid here, and so is a carriage return: only the line feed is skipped.
constexpr std::array<uint8_t, 256> kDecodeTable = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kInvalid);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    for (uint8_t i = 0; i < 64; ++i) table[uint8_t(alphabet[i])] = i;
    table['\n'] = kSkip;
    table['='] = kEnd;
    return table;
}();

// Feeds units to decoder: the whole of them once, the groups written in one go.
template <typename Unit> void DecodeBase64(const Unit* units, int32_t count, std::vector<uint8_t>& decoded) {
    // Room for every group the text can hold, allocated once.
    decoded.resize((size_t(count) + 3) / 4 * 3);
    YBase64Decoder decoder;
    // The decoder writes without a bound, so the vector is sized beforehand and trimmed
    // afterwards: 6 digits reserve (6 + 3) / 4 * 3 = 6 bytes, of which 4 remain.
    uint8_t* out = decoded.data();
    out += decoder.Decode(units, count, out);
    out += decoder.Finish(out);
    decoded.resize(size_t(out - decoded.data()));
}

// Pairs of hexadecimal digits, high digit first; an odd last digit is ignored.
// A bad digit throws after the bytes of the earlier pairs have been written.
template <typename Unit> uint64_t DecodeHex(YStream& output, const Unit* units, int32_t count) {
    std::vector<uint8_t> out;
    out.reserve(size_t(count / 2));
    try {
        for (int32_t i = 0; i + 1 < count; i += 2) {
            // Where char is signed, the cast keeps a code above 127 in the range 128 to 255
            // instead of widening it to one near 65535. '4' and 'A' give 4 << 4 | 10 = 74.
            const uint8_t high = HexDigitValue(char16_t(std::make_unsigned_t<Unit>(units[i])));
            const uint8_t low = HexDigitValue(char16_t(std::make_unsigned_t<Unit>(units[i + 1])));
            out.push_back(uint8_t(high << 4 | low));
        }
    } catch (const YException&) {
        if (!out.empty()) output.Write(out.data(), int64_t(out.size()));
        throw;
    }
    if (!out.empty()) output.Write(out.data(), int64_t(out.size()));
    return out.size();
}

// With dollar set, a leading '$' marks base64 and any other text is read as hexadecimal; without
// it the whole text is base64, in which a '$' is an invalid character. Returns the number of bytes
// written.
template <typename Unit> uint64_t DecodeText(YStream& output, const Unit* units, int32_t count, bool dollar) {
    if (count == 0) return 0;
    if (dollar) {
        if (units[0] != Unit('$')) return DecodeHex(output, units, count);
        ++units;
        --count;
    }
    std::vector<uint8_t> out;
    DecodeBase64(units, count, out);
    if (!out.empty()) output.Write(out.data(), int64_t(out.size()));
    return out.size();
}

// Reads chunks of min(remaining, 65536) bytes from source into target until
// a short chunk or until maximum bytes have moved; returns the count.
int64_t CopyPieces(YStream& source, YStream& target, int64_t maximum) {
    std::vector<uint8_t> piece(size_t(std::min(std::max<int64_t>(maximum, 0), kCopyPiece)));
    int64_t total = 0;
    while (total < maximum) {
        // Capping the request at what is left keeps it within piece, which may be smaller than
        // 65536: a maximum of 100000 gives requests of 65536 and 34464 bytes.
        const int64_t asked = std::min(maximum - total, kCopyPiece);
        const int64_t got = source.Read(piece.data(), asked);
        if (got > 0) {
            target.Write(piece.data(), got);
            total += got;
        }
        if (got < kCopyPiece) break;
    }
    return total;
}

// Code and number go out in a single Append with no padding between them: 'z' with an int32_t of 5
// becomes the bytes 'z', 5, 0, 0, 0.
template <typename T> void AppendNumber(ByteWriteBuffer& output, char code, T number) {
    uint8_t record[1 + sizeof(T)];
    record[0] = uint8_t(code);
    std::memcpy(record + 1, &number, sizeof(T)); // little-endian on this platform
    output.Append(record, int64_t(sizeof record));
}

// The range test subtracts rather than adds, so a huge offset cannot overflow. memcpy is used
// because a number in a document may start at an unaligned address.
template <typename T> T ReadNumber(const YBuffer& document, int64_t offset) {
    // Checked here, where the compiler sees it; CheckRange gives the error.
    if (offset < 0 || int64_t(sizeof(T)) > document.GetSize() - offset)
        document.CheckRange(offset, int64_t(sizeof(T)));
    T number;
    std::memcpy(&number, document.GetData() + offset, sizeof(T));
    return number;
}

} // namespace YVariantRecordDetail

// Without rewind, encoding starts where source stands. A full 192-byte piece becomes 256
// characters without padding, so the pieces join into one text. An empty source gives "$" or an
// empty text.
YString Base64EncodeStream(YStream& source, bool rewind, bool dollar) {
    using namespace YVariantRecordDetail;
    if (rewind) source.Seek(0, 0);
    YString text;
    if (dollar) text.Append(u'$');
    uint8_t piece[kEncodePiece];
    for (;;) {
        const int64_t got = source.Read(piece, kEncodePiece);
        if (got < 1) break;
        AppendBase64(text, piece, std::min<int64_t>(got, kEncodePiece));
    }
    return text;
}

// An unfinished group stays in group and values between calls, so a text may be cut at any
// character, as DecodeDollarLine does with its pieces. out needs room for (values + count) / 4 * 3
// bytes. Once the end has been seen, further calls write nothing and return 0.
template <typename Unit>
int64_t YBase64Decoder::Decode(const Unit* units, int64_t count, uint8_t* out) noexcept {
    using YVariantRecordDetail::kDecodeTable;
    using YVariantRecordDetail::kInvalid;
    using YVariantRecordDetail::kSkip;
    uint8_t* const start = out;
    for (int64_t i = 0; i < count && !ended; ++i) {
        const uint32_t code = uint32_t(std::make_unsigned_t<Unit>(units[i]));
        const uint8_t digit = code > 255 ? kInvalid : kDecodeTable[code];
        if (digit < 64) {
            // "TWFu" has the values 19, 22, 5 and 46, which shift together into 0x4D616E and leave
            // as the three bytes of "Man".
            group = group << 6 | digit;
            if (++values == 4) {
                out[0] = uint8_t(group >> 16);
                out[1] = uint8_t(group >> 8);
                out[2] = uint8_t(group);
                out += 3;
                values = 0;
                group = 0;
            }
            continue;
        }
        if (digit == kSkip) continue;
        ended = true;
        // A stop at '=' leaves stopped false, which lets Finish write the last one or two bytes.
        stopped = digit == kInvalid; // an unfinished group is dropped
    }
    return out - start;
}

// Belongs after the last Decode; out needs room for 2 bytes. "TQ==" leaves 19 << 6 | 16 = 1232,
// and 1232 >> 4 = 77 is 'M'. A single leftover value has only 6 bits, too few for a byte, and is
// dropped.
int64_t YBase64Decoder::Finish(uint8_t* out) noexcept {
    // At the end or at '=': two values give one byte, three give two.
    ended = true;
    int64_t written = 0;
    if (!stopped && values == 2) {
        out[written++] = uint8_t(group >> 4);
    } else if (!stopped && values == 3) {
        out[written++] = uint8_t(group >> 10);
        out[written++] = uint8_t(group >> 2);
    }
    values = 0;
    return written;
}

template int64_t YBase64Decoder::Decode(const char*, int64_t, uint8_t*) noexcept;
template int64_t YBase64Decoder::Decode(const char16_t*, int64_t, uint8_t*) noexcept;

uint64_t Base64DecodeText(YStream& output, const YString& text, bool dollar) {
    using YVariantRecordDetail::DecodeText;
    if (const char* bytes = text.StaticText()) return DecodeText(output, bytes, text.Length(), dollar);
    return DecodeText(output, text.Units(), text.Length(), dollar);
}

// The stored bytes are encoded as they are, so a compressed block stays compressed in the text.
// Without a block the result is just "$".
YString YVariant::BlockToText() const {
    YString result(u"$");
    if (buffer) YVariantRecordDetail::AppendBase64(result, buffer->GetData(), buffer->GetSize());
    return result;
}

void YVariant::SetBuffer(const void* data, int64_t length, bool compress) {
    if (length < 1) {
        Clear();
        return;
    }
    // The new block is complete before the old one goes, so data may lie in it.
    YBuffer* block = nullptr;
    if (compress) {
        YMemoryStream deflated;
        {
            YZlibStream zlib;
            zlib.Init(&deflated, true, 100);
            zlib.Write(data, length);
            zlib.Finish();
        }
        YBuffer stored = deflated.DetachBuffer();
        block = new (GetBufferPool().Allocate()) YBuffer(std::move(stored));
    } else {
        // Until TakeBlock the block belongs to this function alone, so a failing Resize must give
        // it back; the variant still has its old value then.
        block = AllocateBuffer();
        try {
            block->Resize(length);
        } catch (...) {
            ReleaseBuffer(block);
            throw;
        }
        std::memcpy(block->GetData(), data, size_t(length));
    }
    TakeBlock(block, compress);
}

// tryInflate and dollar matter only for text; a byte value is inflated exactly when it is stored
// compressed. maximum and the returned count refer to the bytes written, after any inflating.
int64_t YVariant::WriteToStream(YStream& output, bool tryInflate, bool dollar, int64_t maximum) const {
    using namespace YVariantRecordDetail;
    if (type != kText && type != kBytes) ThrowYException("Not a buffer variant.");
    maximum = std::max<int64_t>(maximum, 0);
    if (type == kBytes) {
        const uint8_t* bytes = buffer ? buffer->GetData() : nullptr;
        const int64_t size = buffer ? buffer->GetSize() : 0;
        if (!IsCompressed()) {
            const int64_t count = std::min(size, maximum);
            if (count > 0) output.Write(bytes, count);
            return count;
        }
        YMemoryStream stored(const_cast<uint8_t*>(bytes), size);
        YZlibStream inflater;
        inflater.Init(&stored, false, 100);
        return CopyPieces(inflater, output, maximum);
    }

    YMemoryStream decoded;
    WithText([&](const auto& text) { return Base64DecodeText(decoded, YString(text), dollar); });
    decoded.Seek(0, 0);
    if (tryInflate) {
        // Inflating into memory first keeps output untouched until the attempt has succeeded;
        // otherwise a failure halfway would leave inflated bytes in front of the raw ones.
        YMemoryStream inflated;
        bool isZlib = true;
        try {
            YZlibStream inflater;
            inflater.Init(&decoded, false, 100);
            CopyPieces(inflater, inflated, maximum);
        } catch (const YException& e) {
            // A zlib stream that inflates past the limit is an error, not raw bytes.
            if (e.GetMessage() == "Decompressed data exceeds the size limit.") throw;
            // Not a zlib stream: nothing is written yet, the decoded bytes go out as they are.
            isZlib = false;
            decoded.Seek(0, 0);
        }
        if (isZlib) {
            const int64_t count = inflated.GetSize();
            for (int64_t at = 0; at < count; at += kCopyPiece)
                output.Write(inflated.GetData() + at, std::min(kCopyPiece, count - at));
            return count;
        }
    }
    return CopyPieces(decoded, output, maximum);
}

// Unlike WriteToStream, this inflates a byte value whether or not it is marked compressed, and has
// no raw fallback. Output is written while inflating, so it may already hold bytes when the error
// is thrown.
int64_t YVariant::InflateToStream(YStream& output, bool dollar, int64_t maximum) const {
    using namespace YVariantRecordDetail;
    if (type != kText && type != kBytes) ThrowYException("Not a buffer variant.");
    YMemoryStream source;
    if (type == kBytes) {
        if (buffer) source.AttachBuffer(*buffer);
    } else {
        WithText([&](const auto& text) { return Base64DecodeText(source, YString(text), dollar); });
        source.Seek(0, 0);
    }
    maximum = std::max<int64_t>(maximum, 0);
    try {
        YZlibStream inflater;
        inflater.Init(&source, false, 100);
        // One byte past the maximum shows an overrun; the stream must end within it.
        const int64_t count = CopyPieces(inflater, output, maximum + 1);
        // With a maximum of 10, a longer stream gives a count of 11 and is refused, while exactly
        // 10 bytes pass if the stream has ended.
        if (count > maximum || !inflater.IsEnd()) ThrowYException("Value doesn't have correct format.");
        return count;
    } catch (const YException&) {
        ThrowYException("Value doesn't have correct format.");
    }
}

// Writes one record, a code character and its payload, for DeserializeRecord to read back. The
// integer type is not kept: a kInt64 holding 300 is written as '2', 0x2C, 0x01 and comes back as
// kInt16.
void YVariant::SerializeBinary(ByteWriteBuffer& output) const {
    using YVariantRecordDetail::AppendNumber;
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8: {
        // The smallest signed form that holds the value.
        const int64_t number = GetInt64();
        if (number >= INT8_MIN && number <= INT8_MAX) return AppendNumber(output, '1', int8_t(number));
        if (number >= INT16_MIN && number <= INT16_MAX) return AppendNumber(output, '2', int16_t(number));
        if (number >= INT32_MIN && number <= INT32_MAX) return AppendNumber(output, '4', int32_t(number));
        return AppendNumber(output, '8', number);
    }
    case kFloat:
        return AppendNumber(output, 'f', value.real32);
    case kDouble:
        return AppendNumber(output, 'd', value.real64);
    case kText: {
        // The 's' form ends at its first zero byte, so a text containing one must take the counted
        // 'u' form below.
        if (form == kLatin1Text && !std::memchr(latin1, 0, latin1Length)) {
            uint8_t record[kLatin1Capacity + 2];
            record[0] = 's';
            std::memcpy(record + 1, latin1, latin1Length);
            record[latin1Length + 1] = 0;
            output.Append(record, int64_t(latin1Length) + 2);
            return;
        }
        return WithText([&output](const auto& text) {
            const int32_t length = text.Length();
            bool narrow = true;
            for (int32_t i = 0; i < length && narrow; ++i) narrow = text[i] >= 1 && text[i] <= 255;
            if (narrow) {
                std::vector<uint8_t> record(size_t(length) + 2);
                record[0] = 's';
                for (int32_t i = 0; i < length; ++i) record[size_t(i) + 1] = uint8_t(text[i]);
                output.Append(record.data(), int64_t(record.size()));
                return;
            }
            // Surrogate pairs become one four-byte sequence; the text's length
            // limit keeps the count far below 2^31.
            const std::string utf8 = text.ToUtf8();
            // The count is in bytes, not characters: the single character U+20AC is written as
            // 'u', 3, 0, 0, 0 and three bytes.
            AppendNumber(output, 'u', int32_t(utf8.size()));
            output.Append(utf8.data(), int64_t(utf8.size()));
        });
    }
    case kBytes: {
        const int64_t size = buffer ? buffer->GetSize() : 0;
        const bool zlib = IsCompressed();
        // Lower-case codes carry a 4-byte count, upper-case ones an 8-byte count for larger
        // blocks. The letter z in either case marks a block written in its compressed form.
        if (size <= INT32_MAX)
            AppendNumber(output, zlib ? 'z' : 'b', int32_t(size));
        else
            AppendNumber(output, zlib ? 'Z' : 'B', size);
        if (size > 0) output.Append(buffer->GetData(), size);
        return;
    }
    default: {
        const uint8_t unknown = '!';
        output.Append(&unknown, 1);
        return;
    }
    }
}

// Returns the offset just past the record, where a next one can start: at offset 10, a '2' record
// has its number at 11 and 12 and returns 13. Since Clear runs first, a record that throws still
// costs the variant its old value.
int64_t YVariant::DeserializeRecord(const YBuffer& document, int64_t offset) {
    using YVariantRecordDetail::ReadNumber;
    Clear();
    const uint8_t code = ReadNumber<uint8_t>(document, offset);
    const int64_t payload = offset + 1;
    // Numbers go straight into the cleared value (no second clear per value).
    switch (code) {
    case '1':
        value.int64 = 0;
        value.int8 = ReadNumber<int8_t>(document, payload);
        // Set after ReadNumber has returned, here and in the other number cases, so a record cut
        // short keeps the type that Clear left.
        type = kInt8;
        return payload + 1;
    case '2':
        value.int64 = 0;
        value.int16 = ReadNumber<int16_t>(document, payload);
        type = kInt16;
        return payload + 2;
    case '4':
        value.int64 = 0;
        value.int32 = ReadNumber<int32_t>(document, payload);
        type = kInt32;
        return payload + 4;
    case '8':
        value.int64 = ReadNumber<int64_t>(document, payload);
        type = kInt64;
        return payload + 8;
    case 'f':
        value.int64 = 0;
        value.real32 = ReadNumber<float>(document, payload);
        type = kFloat;
        return payload + 4;
    case 'd':
        value.real64 = ReadNumber<double>(document, payload);
        type = kDouble;
        return payload + 8;
    case 's': {
        const int64_t length = document.GetStringLength(payload);
        const char* bytes = reinterpret_cast<const char*>(document.GetData() + payload);
        // Short strings go to StoreLatin1 and those up to kMaxLength are assigned by length.
        // ConstructAnsi gets no length and so depends on the terminating zero.
        if (length <= kLatin1Capacity) {
            StoreLatin1(bytes, int32_t(length));
        } else {
            YSmallString made;
            if (length <= YSmallString::kMaxLength)
                made.AssignLatin1(bytes, int32_t(length));
            else
                made = YSmallString::ConstructAnsi(bytes);
            TakeText(std::move(made));
        }
        return payload + length + 1;
    }
    case 'u': {
        const int32_t count = ReadNumber<int32_t>(document, payload);
        // Must come before memchr, which would otherwise read wherever a damaged count leads.
        document.CheckRange(payload + 4, count);
        const char* bytes = reinterpret_cast<const char*>(document.GetData() + payload + 4);
        // The UTF-8 decoding stops early at a zero byte.
        const void* zero = std::memchr(bytes, 0, size_t(count));
        const size_t used = zero ? size_t(static_cast<const char*>(zero) - bytes) : size_t(count);
        TakeText(YSmallString::FromUtf8(std::string_view(bytes, used)));
        // Steps by count, not by used: for a count of 5 and the bytes "ab", 0, "cd" the text is
        // "ab", yet all 5 bytes are passed.
        return payload + 4 + count;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z': {
        const bool wide = code == 'B' || code == 'Z';
        const int64_t count =
            wide ? ReadNumber<int64_t>(document, payload) : int64_t(ReadNumber<int32_t>(document, payload));
        const int64_t start = payload + (wide ? 8 : 4);
        // Checked before allocating, so a count larger than the document fails without asking for
        // that much memory. A 'b' record of 3 bytes at offset 0 has its count at 1 and its data at
        // 5, and returns 8.
        document.CheckRange(start, count);
        YBuffer* block = AllocateBuffer();
        try {
            block->Resize(count);
        } catch (...) {
            ReleaseBuffer(block);
            throw;
        }
        if (count > 0) std::memcpy(block->GetData(), document.GetData() + start, size_t(count));
        // The bytes stay as they were stored; inflating waits for WriteToStream or
        // InflateToStream.
        TakeBlock(block, code == 'z' || code == 'Z');
        return start + count;
    }
    default:
        ThrowYException("Unknown variant type.");
    }
}
