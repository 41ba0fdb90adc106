#include "io/text/YTextEncoding.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLibraryGlobal.h"
#include "core/YStringHashMap.h"
#include "core/YTextCompare.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YStream.h"

namespace YTextEncodingDetail {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char16_t kByteOrderMark = 0xFEFF;
// Written in place of a character that an encoding cannot represent, so that
// the loss shows instead of the character silently disappearing.
constexpr uint8_t kUnrepresentable = '?';

// A single-byte code page: its names (first name first, ending at the first
// null) and the characters of the bytes 0x80 to 0xFF. The bytes 0x00 to 0x7F
// are ASCII in every page.
struct CodePageTable {
    const char* names[7];
    char16_t upper[128];
};

constexpr CodePageTable kCodePages[] = {
#include "io/text/YCodePages.inc"
};
constexpr int32_t kCodePageCount = int32_t(std::size(kCodePages));
static_assert(kCodePageCount == 28);

// Calls unit(c) for each UTF-16 unit of a text; a static 8-bit text's bytes
// are the units U+0000 to U+00FF.
template <typename Unit> void ForEachUnit(const YString& text, Unit&& unit) {
    const int32_t length = text.Length();
    if (const char* bytes = text.StaticText()) {
        for (int32_t i = 0; i < length; ++i) unit(char16_t(uint8_t(bytes[i])));
    } else {
        const char16_t* units = text.Units();
        for (int32_t i = 0; i < length; ++i) unit(units[i]);
    }
}

// Byte sink of the whole-buffer encoders: memory sized for the worst case.
class ArraySink {
public:
    explicit ArraySink(uint8_t* bytes) noexcept : start(bytes), next(bytes) {}
    void Put(uint8_t byte) noexcept { *next++ = byte; }
    int64_t Count() const noexcept { return next - start; }

private:
    uint8_t* start;
    uint8_t* next;
};

// Byte sink of WriteText: gathers bytes in a small block so that the output
// buffer gets a few appends instead of one per byte.
class BlockSink {
public:
    explicit BlockSink(ByteWriteBuffer& output) noexcept : output(output) {}
    void Put(uint8_t byte) {
        if (count == kBlockSize) Flush();
        block[count++] = byte;
    }
    void Flush() {
        output.Append(block, count);
        count = 0;
    }

private:
    static constexpr int32_t kBlockSize = 256;
    ByteWriteBuffer& output;
    uint8_t block[kBlockSize];
    int32_t count = 0;
};

// Room for count units (and the terminator) in a fresh text; count is capped
// so that a size beyond any text fails as the text's own allocation failure.
char16_t* PrepareUnits(YString& text, int64_t count) {
    text.Reserve(int32_t(std::clamp<int64_t>(count, 1, INT32_MAX)));
    return text.Buffer();
}

// ---- UTF-8

void PutCodePoint(uint32_t codePoint, auto& sink) {
    if (codePoint < 0x80) {
        sink.Put(uint8_t(codePoint));
    } else if (codePoint < 0x800) {
        sink.Put(uint8_t(0xC0 | codePoint >> 6));
        sink.Put(uint8_t(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        sink.Put(uint8_t(0xE0 | codePoint >> 12));
        sink.Put(uint8_t(0x80 | ((codePoint >> 6) & 0x3F)));
        sink.Put(uint8_t(0x80 | (codePoint & 0x3F)));
    } else if (codePoint >= 0x10FE01 && codePoint <= 0x10FEFF) {
        // A raw byte carried in text goes out as that byte.
        sink.Put(uint8_t(codePoint & 0xFF));
    } else {
        sink.Put(uint8_t(0xF0 | codePoint >> 18));
        sink.Put(uint8_t(0x80 | ((codePoint >> 12) & 0x3F)));
        sink.Put(uint8_t(0x80 | ((codePoint >> 6) & 0x3F)));
        sink.Put(uint8_t(0x80 | (codePoint & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void EncodeUTF8(const YString& text, auto& sink) {
    char16_t high = 0;
    ForEachUnit(text, [&](char16_t unit) {
        if (high != 0) {
            if (IsLowSurrogate(unit)) {
                PutCodePoint((uint32_t(high) << 10) + unit - 0x35FDC00, sink);
                high = 0;
                return;
            }
            // A high surrogate without its low half has no UTF-8 form.
            sink.Put(kUnrepresentable);
            high = 0;
        }
        if (IsHighSurrogate(unit))
            high = unit;
        else if (IsLowSurrogate(unit))
            sink.Put(kUnrepresentable); // a low surrogate without its high half
        else
            PutCodePoint(unit, sink);
    });
    if (high != 0) sink.Put(kUnrepresentable);
}

// The UTF-8 state machine shared by Decode and ReadLine, fed one byte at a
// time. No byte is dropped unseen: a byte that no sequence has room for (a
// continuation byte without its lead, 11111xxx), a sequence that a byte
// breaks off (the byte then starts afresh) or that the data ends inside,
// overlong forms, surrogates and values above U+10FFFF each give U+FFFD; a
// byte-order mark is dropped wherever it stands.
class UTF8Decoder {
public:
    bool IsPending() const noexcept { return pending != 0; }

    // Writes the units that the byte completes to out (room for 2); returns their count.
    int32_t Feed(uint8_t byte, char16_t* out) noexcept {
        int32_t written = 0;
        if (pending != 0) {
            if ((byte & 0xC0) == 0x80) {
                value = value << 6 | (byte & 0x3F);
                if (--pending != 0) return 0;
                return Complete(out);
            }
            pending = 0;
            out[written++] = kReplacementCharacter;
        }
        if (byte < 0x80)
            out[written++] = byte;
        else if ((byte & 0xE0) == 0xC0)
            Start(1, byte & 0x1F);
        else if ((byte & 0xF0) == 0xE0)
            Start(2, byte & 0x0F);
        else if ((byte & 0xF8) == 0xF0)
            Start(3, byte & 0x07);
        else
            out[written++] = kReplacementCharacter;
        return written;
    }
    // The end of the data: a sequence it broke off gives U+FFFD (out has
    // room for 1); returns the count.
    int32_t Finish(char16_t* out) noexcept {
        if (pending == 0) return 0;
        pending = 0;
        out[0] = kReplacementCharacter;
        return 1;
    }

private:
    void Start(int32_t continuationBytes, uint32_t bits) noexcept {
        pending = length = continuationBytes;
        value = bits;
    }

    int32_t Complete(char16_t* out) const noexcept {
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            out[0] = kReplacementCharacter;
            return 1;
        }
        if (value == kByteOrderMark) return 0;
        if (value < 0x10000) {
            out[0] = char16_t(value);
            return 1;
        }
        out[0] = char16_t(0xD800 + ((value - 0x10000) >> 10));
        out[1] = char16_t(0xDC00 + (value & 0x3FF));
        return 2;
    }

    int32_t pending = 0;
    int32_t length = 0;
    uint32_t value = 0;
};

// ---- Line reading

// Gathers the units of one line in a local block and appends the block to
// the line when it is full and when the line ends, so the line grows a
// block at a time.
class LineCollector {
public:
    explicit LineCollector(YString& line) : line(line) { line = YString(); }

    // Takes one decoded unit; false when it ends the line.
    bool Add(char16_t unit) {
        if (unit == 0 || unit == 0x0A) return false;
        if (unit == 0x0D) return true;
        if (count == kBlockSize) Flush();
        block[count++] = unit;
        return true;
    }
    // The line ended with a line end: it counts, also when empty.
    bool EndLine() {
        Flush();
        return true;
    }
    // The data ended: whatever was read is the last line, if anything was.
    bool EndData() {
        Flush();
        return !line.IsEmpty();
    }

private:
    static constexpr int32_t kBlockSize = 64;

    void Flush() {
        if (count == 0) return;
        const int32_t length = line.Length();
        YString::CheckLength(int64_t(length) + count);
        line.SetLength(length + count);
        std::memcpy(line.Buffer() + length, block, size_t(count) * sizeof(char16_t));
        line.CommitLength(length + count);
        count = 0;
    }

    YString& line;
    char16_t block[kBlockSize];
    int32_t count = 0;
};

// Reads the next chunk of the stream into the input buffer after the keep
// bytes already at its start. False when the stream has nothing more, which
// is the end of the data (and not an error); other failures of the stream
// pass on.
bool Refill(YTextInputBuffer& input, int32_t keep) {
    const int64_t room = std::min<int64_t>(input.capacity, INT32_MAX) - keep;
    if (room <= 0 || input.stream == nullptr) return false;
    const int64_t read = input.stream->Read(input.data + keep, room);
    if (read <= 0) return false;
    input.filled = keep + int32_t(std::min(read, room));
    input.position = 0;
    return true;
}

// What the end of the data completes in a kind without sequences: nothing.
struct NothingPending {
    int32_t operator()(char16_t*) const noexcept { return 0; }
};

// ReadLine of the byte-oriented kinds; decode turns one byte into 0 to 2
// units and returns their count, finish gives the unit (0 or 1) that the
// end of the data completes.
template <typename DecodeByte, typename Finish = NothingPending>
bool ReadLineOfBytes(YTextInputBuffer& input, YString& line, DecodeByte&& decode,
                     Finish&& finish = Finish()) {
    LineCollector collector(line);
    for (;;) {
        if (input.position >= input.filled && !Refill(input, 0)) {
            char16_t unit;
            if (finish(&unit) == 1) collector.Add(unit);
            return collector.EndData();
        }
        const int32_t end = input.filled;
        while (input.position < end) {
            char16_t units[2];
            const int32_t count = decode(input.data[input.position++], units);
            for (int32_t i = 0; i < count; ++i)
                if (!collector.Add(units[i])) return collector.EndLine();
        }
    }
}

// ---- Code-page reverse maps

// Character -> byte of one code page: 32 buckets, each sorted by character
// and searched by bisection. Built on the first encode through the page.
class ReverseMap {
public:
    static constexpr int32_t kBucketCount = 32;

    // The byte of a character from U+0080 up, or -1 when the page has none.
    int32_t Find(char16_t unit) const noexcept {
        const Bucket& bucket = buckets[unit & (kBucketCount - 1)];
        const Entry* entry = std::lower_bound(bucket.begin(), bucket.end(), unit,
                                              [](const Entry& e, char16_t key) { return e.unit < key; });
        return entry != bucket.end() && entry->unit == unit ? entry->byte : -1;
    }

    // Builds the map once; a second thread arriving at the same time waits for the first.
    void BuildOnce(const CodePageTable& table) {
        std::call_once(built, [&] {
            buckets.SetCapacity(kBucketCount);
            while (buckets.Count() < kBucketCount) buckets.Add();
            for (int32_t k = 0; k < 128; ++k) Insert(table.upper[k], uint8_t(0x80 + k));
        });
    }

private:
    struct Entry {
        char16_t unit;
        uint8_t byte;
    };
    using Bucket = YInlineArray<Entry, 4>;

    // Keeps the first byte of a character that several bytes decode to (only
    // U+FFFD does), so U+FFFD encodes to the lowest undefined byte.
    void Insert(char16_t unit, uint8_t byte) {
        Bucket& bucket = buckets[unit & (kBucketCount - 1)];
        int32_t index = 0;
        while (index < bucket.Count() && bucket[index].unit < unit) ++index;
        if (index < bucket.Count() && bucket[index].unit == unit) return;
        bucket.InsertAt(index, Entry{unit, byte});
    }

    std::once_flag built;
    YArray<Bucket> buckets;
};

// ---- The encodings

class AsciiEncoding final : public YTextEncoding {
public:
    YString GetName() const override { return YString("ascii"); }

    YString Decode(const YBuffer& bytes) const override {
        const uint8_t* data = bytes.GetData();
        const void* zero = bytes.GetSize() > 0 ? std::memchr(data, 0, size_t(bytes.GetSize())) : nullptr;
        const int64_t count = zero ? static_cast<const uint8_t*>(zero) - data : bytes.GetSize();
        YString text;
        char16_t* units = PrepareUnits(text, count);
        for (int64_t i = 0; i < count; ++i) units[i] = data[i];
        text.CommitLength(int32_t(count));
        return text;
    }

    YBuffer Encode(const YString& text, bool zeroTerminate) const override {
        return ToLatin1(text, zeroTerminate);
    }

    bool ReadLine(YTextInputBuffer& input, YString& line) const override {
        return ReadLineOfBytes(input, line, [](uint8_t byte, char16_t* out) {
            out[0] = byte;
            return 1;
        });
    }

    void WriteText(ByteWriteBuffer& output, const YString& text) const override {
        BlockSink sink(output);
        // Characters beyond Latin-1 have no byte here.
        ForEachUnit(text, [&](char16_t unit) { sink.Put(unit < 0x100 ? uint8_t(unit) : kUnrepresentable); });
        sink.Flush();
    }
};

class UTF8Encoding final : public YTextEncoding {
public:
    YString GetName() const override { return YString("utf8"); }

    YString Decode(const YBuffer& bytes) const override {
        const uint8_t* data = bytes.GetData();
        const int64_t size = bytes.GetSize();
        YString text;
        char16_t* units = PrepareUnits(text, size + 1);
        int64_t count = 0;
        UTF8Decoder decoder;
        for (int64_t i = 0; i < size && data[i] != 0; ++i) count += decoder.Feed(data[i], units + count);
        count += decoder.Finish(units + count);
        text.CommitLength(int32_t(count));
        return text;
    }

    YBuffer Encode(const YString& text, bool zeroTerminate) const override {
        return ToUTF8(text, zeroTerminate);
    }

    bool ReadLine(YTextInputBuffer& input, YString& line) const override {
        UTF8Decoder decoder;
        return ReadLineOfBytes(
            input, line, [&](uint8_t byte, char16_t* out) { return decoder.Feed(byte, out); },
            [&](char16_t* out) { return decoder.Finish(out); });
    }

    void WriteText(ByteWriteBuffer& output, const YString& text) const override {
        BlockSink sink(output);
        EncodeUTF8(text, sink);
        sink.Flush();
    }
};

class UTF16Encoding final : public YTextEncoding {
public:
    YString GetName() const override { return YString("utf16"); }

    YString Decode(const YBuffer& bytes) const override {
        const uint8_t* data = bytes.GetData();
        const int64_t available = bytes.GetSize() / 2;
        YString text;
        char16_t* units = PrepareUnits(text, available);
        int64_t count = 0;
        for (; count < available; ++count) {
            const char16_t unit = char16_t(data[2 * count] | data[2 * count + 1] << 8);
            if (unit == 0) break;
            units[count] = unit;
        }
        text.CommitLength(int32_t(count));
        return text;
    }

    YBuffer Encode(const YString& text, bool zeroTerminate) const override {
        YBuffer result;
        result.Resize((int64_t(text.Length()) + (zeroTerminate ? 1 : 0)) * 2);
        uint8_t* out = result.GetData();
        ForEachUnit(text, [&](char16_t unit) {
            *out++ = uint8_t(unit);
            *out++ = uint8_t(unit >> 8);
        });
        if (zeroTerminate) out[0] = out[1] = 0;
        return result;
    }

    void ReadHeader(YStream& stream) const override {
        uint8_t first = 0, second = 0;
        if (stream.Read(&first, 1) != 1) YStream::ReadRequiredFailed();
        if (stream.Read(&second, 1) != 1) YStream::ReadRequiredFailed();
        if (first != 0xFF || second != 0xFE) ThrowYException("Invalid UTF8 header.");
    }

    void WriteHeader(YStream& stream) const override {
        static const uint8_t mark[2] = {0xFF, 0xFE};
        stream.Write(&mark[0], 1);
        stream.Write(&mark[1], 1);
    }

    bool ReadLine(YTextInputBuffer& input, YString& line) const override {
        LineCollector collector(line);
        for (;;) {
            if (input.filled - input.position < 2) {
                // Move an odd byte left over to the front and fill the rest.
                const int32_t leftover = std::max(input.filled - input.position, 0);
                if (leftover > 0) input.data[0] = input.data[input.position];
                if (!Refill(input, leftover)) return collector.EndData();
                continue;
            }
            const uint8_t* pair = input.data + input.position;
            input.position += 2;
            if (!collector.Add(char16_t(pair[0] | pair[1] << 8))) return collector.EndLine();
        }
    }

    void WriteText(ByteWriteBuffer& output, const YString& text) const override {
        BlockSink sink(output);
        ForEachUnit(text, [&](char16_t unit) {
            sink.Put(uint8_t(unit));
            sink.Put(uint8_t(unit >> 8));
        });
        sink.Flush();
    }
};

class CodePageEncoding final : public YTextEncoding {
public:
    void SetTable(const CodePageTable& newTable) noexcept { table = &newTable; }
    const CodePageTable& GetTable() const noexcept { return *table; }
    // Forgets the reverse map; the next encode builds it again.
    void ReleaseReverseMap() noexcept { reverse.emplace(); }

    YString GetName() const override { return YString::Static(table->names[0]); }

    YString Decode(const YBuffer& bytes) const override {
        const uint8_t* data = bytes.GetData();
        const void* zero = bytes.GetSize() > 0 ? std::memchr(data, 0, size_t(bytes.GetSize())) : nullptr;
        const int64_t count = zero ? static_cast<const uint8_t*>(zero) - data : bytes.GetSize();
        YString text;
        char16_t* units = PrepareUnits(text, count);
        for (int64_t i = 0; i < count; ++i) units[i] = DecodeByte(data[i]);
        text.CommitLength(int32_t(count));
        return text;
    }

    YBuffer Encode(const YString& text, bool zeroTerminate) const override {
        YBuffer result;
        result.Resize(int64_t(text.Length()) + (zeroTerminate ? 1 : 0));
        ArraySink sink(result.GetData());
        EncodeInto(text, sink);
        if (zeroTerminate) sink.Put(0);
        return result;
    }

    bool ReadLine(YTextInputBuffer& input, YString& line) const override {
        return ReadLineOfBytes(input, line, [this](uint8_t byte, char16_t* out) {
            out[0] = DecodeByte(byte);
            return 1;
        });
    }

    void WriteText(ByteWriteBuffer& output, const YString& text) const override {
        BlockSink sink(output);
        EncodeInto(text, sink);
        sink.Flush();
    }

private:
    char16_t DecodeByte(uint8_t byte) const noexcept {
        return byte < 0x80 ? byte : table->upper[byte - 0x80];
    }

    void EncodeInto(const YString& text, auto& sink) const {
        reverse->BuildOnce(*table);
        const ReverseMap& map = *reverse;
        ForEachUnit(text, [&](char16_t unit) {
            if (unit < 0x80) {
                sink.Put(uint8_t(unit));
                return;
            }
            // A character that the page has no byte for cannot be represented.
            const int32_t byte = map.Find(unit);
            sink.Put(byte >= 0 ? uint8_t(byte) : kUnrepresentable);
        });
    }

    const CodePageTable* table = nullptr;
    mutable std::optional<ReverseMap> reverse{std::in_place};
};

// Code-page name -> encoding. The map does not own the encodings.
class EncodingNameMap : public YStringHashMapCore {
public:
    EncodingNameMap() noexcept : YStringHashMapCore([](void*) noexcept {}) {}

    const YTextEncoding* Find(const YString& name) const noexcept {
        return static_cast<const YTextEncoding*>(FindObject(name));
    }
    void Set(const YString& name, const YTextEncoding& encoding) {
        SetObject(name, const_cast<YTextEncoding*>(&encoding));
    }
};

// The name map with the flag that it has been filled.
struct NameRegistry {
    std::once_flag registered;
    EncodingNameMap map;
};

// Every encoding object of the process and the name map. Made on first use,
// so that static initialisers of any unit may look encodings up.
struct Encodings {
    Encodings() {
        for (int32_t i = 0; i < kCodePageCount; ++i) pages[i].SetTable(kCodePages[i]);
    }

    AsciiEncoding ascii;
    UTF8Encoding utf8;
    UTF16Encoding utf16;
    CodePageEncoding pages[kCodePageCount];
    std::optional<NameRegistry> names{std::in_place};
};

Encodings& GetEncodings() {
    static YLibraryGlobal<Encodings> encodings;
    return encodings.Get();
}

bool IsName(const YString& name, const YString& fixedName) noexcept {
    return CompareTextNoCase(name, fixedName) == 0;
}

} // namespace YTextEncodingDetail

const YTextEncoding* YTextEncoding::Find(const YString& name) {
    using namespace YTextEncodingDetail;
    Encodings& encodings = GetEncodings();
    if (name.IsEmpty()) return &encodings.ascii;
    if (IsName(name, "utf8") || IsName(name, "utf-8")) return &encodings.utf8;
    if (IsName(name, "utf16") || IsName(name, "utf-16")) return &encodings.utf16;
    NameRegistry& names = *encodings.names;
    std::call_once(names.registered, [&] {
        for (CodePageEncoding& page : encodings.pages)
            for (const char* pageName : page.GetTable().names) {
                if (pageName == nullptr) break;
                names.map.Set(YString::Static(pageName), page);
            }
    });
    if (const YTextEncoding* found = names.map.Find(name)) return found;
    YFormatter formatter(YString("No codec found for encoding {0}."));
    formatter.AddText(name);
    throw YException::FromFormatter(YString(), formatter);
}

void YTextEncoding::ReleaseTables() noexcept {
    using namespace YTextEncodingDetail;
    Encodings& encodings = GetEncodings();
    encodings.names.emplace();
    for (CodePageEncoding& page : encodings.pages) page.ReleaseReverseMap();
}

void YTextEncoding::ReadHeader(YStream&) const {}

void YTextEncoding::WriteHeader(YStream&) const {}

void YTextEncoding::WriteLine(ByteWriteBuffer& output, const YString& text) const {
    WriteText(output, text);
    WriteText(output, YString("\n"));
}

YBuffer ToUTF8(const YString& text, bool zeroTerminate) {
    using namespace YTextEncodingDetail;
    YBuffer result;
    result.Resize(3 * int64_t(text.Length()) + 1);
    ArraySink sink(result.GetData());
    EncodeUTF8(text, sink);
    if (zeroTerminate) sink.Put(0);
    result.Resize(sink.Count());
    return result;
}

YBuffer ToLatin1(const YString& text, bool zeroTerminate) {
    const int32_t length = text.Length();
    YBuffer result;
    result.Resize(int64_t(length) + (zeroTerminate ? 1 : 0));
    uint8_t* out = result.GetData();
    if (const char* bytes = text.StaticText()) {
        if (length > 0) std::memcpy(out, bytes, size_t(length));
    } else {
        const char16_t* units = text.Units();
        for (int32_t i = 0; i < length; ++i) {
            const char16_t unit = units[i] < 0x100 ? units[i] : FoldAccent(units[i]);
            // A character that folds to nothing within Latin-1 cannot be represented.
            out[i] = unit < 0x100 ? uint8_t(unit) : YTextEncodingDetail::kUnrepresentable;
        }
    }
    if (zeroTerminate) out[length] = 0;
    return result;
}
