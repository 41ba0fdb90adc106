/*
 * Exercises the variant value type end to end: values are built with the setters, read back
 * through every getter, compared, copied, written as binary records and turned into base64 text,
 * and the results are checked against exact expected values. Small helpers carry the data between
 * stages: one set builds variants, another turns them into byte strings through an in-memory
 * stream, and a third captures exception messages. Most tests loop over a table of cases and pass
 * the case's name or bytes to the failure message. The tests share no variants, but one of them
 * changes the process-wide inflate limit and has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YVariant.h"

namespace YVariantTestsDetail {

// A byte string stream that can be rewound and that may deliver its bytes
// in short reads.
class StringStream : public YStream {
public:
    // The default readPiece puts no cap on a read, so a request is served in full up to the end of
    // the data. A small value such as 2 makes a reader see its input in fragments.
    explicit StringStream(std::string bytes = {}, int64_t readPiece = INT64_MAX)
        : data(std::move(bytes)), readPiece(readPiece) {}
    // Appends at the end whatever position says, so writing doesn't disturb a read in progress.
    // The call is counted even when size is 0, which lets a test tell "wrote nothing" from "made
    // an empty write".
    void Write(const void* bytes, int64_t size) override {
        data.append(static_cast<const char*>(bytes), size_t(size));
        ++writes;
    }
    int64_t Read(void* buffer, int64_t size) override {
        // The smallest of the three limits wins: with 4 bytes of data, a readPiece of 2 and a
        // request for 192, the reads return 2, 2 and then 0.
        const int64_t n = std::min({size, readPiece, int64_t(data.size()) - position});
        // Covers the end of the data and also a position that Seek moved past it, where the
        // remaining count is negative and must not reach the size_t casts below.
        if (n <= 0) return 0;
        data.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }
    int64_t Seek(int64_t offset, int32_t origin) override {
        // Origin 0 counts from the start, 1 from the current position and anything else from the
        // end. The result isn't clamped; Read copes with a position beyond the data.
        position = origin == 0 ? offset : origin == 1 ? position + offset : int64_t(data.size()) + offset;
        return position;
    }

    std::string data;
    int64_t readPiece;
    int64_t position = 0;
    int writes = 0;
};

// "31 05" -> the two bytes 0x31 0x05.
std::string Hex(const char* text) {
    // A std::string rather than a C string, because decoded bytes may be zero, as in "73 00".
    // Digits must come in pairs, since each step consumes two characters; spaces may only stand
    // between pairs.
    std::string bytes;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        bytes.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type matters: a plain char of 0x80 or above could be negative, and c >> 4 would
    // then index before the digit table. 0xE9 gives indices 14 and 9, so "E9".
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

// This helper and its siblings name the setter explicitly, so the kind under test is fixed by the
// call and not by overload resolution on the argument.
YVariant Int64(int64_t v) {
    YVariant result;
    result.SetInt64(v);
    return result;
}
YVariant Int32(int32_t v) {
    YVariant result;
    result.SetInt(v);
    return result;
}
YVariant Int16(int16_t v) {
    YVariant result;
    result.SetInt16(v);
    return result;
}
YVariant Int8(int8_t v) {
    YVariant result;
    result.SetInt8(v);
    return result;
}
YVariant Float(float v) {
    YVariant result;
    result.SetFloat(v);
    return result;
}
YVariant Double(double v) {
    YVariant result;
    result.SetDouble(v);
    return result;
}
// SetText appends to a variant that already holds text, so a new variant is needed for the result
// to be exactly v.
YVariant Text(const YString& v) {
    YVariant result;
    result.SetText(v);
    return result;
}
YVariant Text(std::u16string_view v) {
    return Text(YString(v));
}
// With compress set, the variant keeps the compressed form, so its block differs from the bytes
// given here. An empty string yields an empty text and no block.
YVariant Bytes(const std::string& bytes, bool compress) {
    YVariant result;
    result.SetBuffer(bytes.data(), int64_t(bytes.size()), compress);
    return result;
}

// Returns the block as stored: for a compressed variant these are the compressed bytes, and
// WriteOut is the way to the original ones. A missing block and an empty block both give "".
std::string BlockBytes(const YVariant& v) {
    const YBuffer* block = v.GetBuffer();
    return block ? std::string(reinterpret_cast<const char*>(block->GetData()), size_t(block->GetSize()))
                 : "";
}

std::string Record(const YVariant& v) {
    StringStream stream;
    uint8_t block[1024];
    ByteWriteBuffer output(stream, block, 1024, true);
    v.SerializeBinary(output);
    // Bytes may still sit in the local block until the flush, so stream.data is complete only
    // after it.
    output.Flush();
    return stream.data;
}

// Reads the record at offset of document into v; returns the next offset.
int64_t ReadRecord(const std::string& document, YVariant& v, int64_t offset = 0) {
    YBuffer buffer;
    // The buffer refers to the document's own characters, hence the const_cast. Callers pass
    // temporaries and inspect v afterwards, so v has to own whatever it read.
    buffer.AttachExternal(const_cast<char*>(document.data()), int64_t(document.size()));
    return v.DeserializeBinary(buffer, offset);
}

// The message of the YException that body throws ("" when none).
template <typename Body> std::string ThrownMessage(Body&& body, int32_t* code = nullptr) {
    try {
        body();
    } catch (const YException& e) {
        if (code) *code = e.GetCode();
        return e.GetMessage().ToUtf8();
    }
    return "";
}

// The returned count is kept apart from the collected bytes so that a test can check that
// WriteToStream reports what it really wrote.
std::string WriteOut(const YVariant& v, bool tryInflate, bool dollar, int64_t maximum = INT64_MAX,
                     int64_t* count = nullptr) {
    StringStream out;
    const int64_t written = v.WriteToStream(out, tryInflate, dollar, maximum);
    if (count) *count = written;
    return out.data;
}

std::string Deflate(const std::string& bytes) {
    StringStream out;
    YZlibStream zlib;
    zlib.Init(&out, true, 100);
    zlib.Write(bytes.data(), int64_t(bytes.size()));
    // Finish has to come before out.data is read, because the compressor may hold back output
    // until the stream is ended.
    zlib.Finish();
    return out.data;
}

// The third argument of the encoder adds the leading '$'. With the dollar flag set on decoding,
// that character selects base64 over hexadecimal.
std::string DollarBase64(const std::string& bytes) {
    StringStream source(bytes);
    return Base64EncodeStream(source, false, true).ToUtf8();
}

std::string Decoded(const YString& text, bool dollar, uint64_t* count = nullptr) {
    StringStream out;
    const uint64_t n = Base64DecodeText(out, text, dollar);
    if (count) *count = n;
    return out.data;
}

// Some bytes with every value, long enough to span several copy chunks.
std::string Mixed(size_t count) {
    // Fully determined by count, so failures can be repeated. Two bytes in three follow the index;
    // since 256 is not a multiple of 3, every value turns up within 768 bytes. The remaining third
    // comes from a generator whose 32-bit state wraps by design, which breaks up the regular
    // pattern.
    std::string bytes(count, '\0');
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(i % 3 == 0 ? state >> 24 : i & 0xFF);
    }
    return bytes;
}

// Pins the conversion rules side by side, since the four getters don't agree on everything:
// GetBool looks at the whole of an integer but only at the low 8 bits of a number read from text,
// and it applies a small tolerance to reals.
TEST(YVariantTests, NumbersReadInEveryWidth) {
    struct Case {
        const char* name;
        YVariant value;
        int32_t asInt;
        int64_t asInt64;
        uint16_t asWord;
        bool asBool;
    };
    // Worked values: 70000.5 ties to the even 70000, whose low 16 bits are 70000 - 65536 = 4464.
    // 3e9 doesn't fit 32 bits, so even GetInt64 gives INT32_MIN, with low word 0. The text
    // 3000000000 is 0xB2D05E00: as an int it is 3000000000 - 2^32 = -1294967296, its low word
    // 0x5E00 is 24064, and its low byte 0 makes GetBool false. Text parsing accepts a leading '-'
    // but not '+' or a space, and stops at the first non-digit.
    const Case cases[] = {
        {"double 2.5 ties to even", Double(2.5), 2, 2, 2, true},
        {"double 3.5 ties to even", Double(3.5), 4, 4, 4, true},
        {"double -2.5 ties to even", Double(-2.5), -2, -2, 65534, true},
        {"double 3e9 is out of range", Double(3e9), INT32_MIN, INT32_MIN, 0, true},
        {"NaN", Double(std::nan("")), INT32_MIN, INT32_MIN, 0, false},
        {"float 1e-11 is false", Float(1e-11f), 0, 0, 0, false},
        {"float 1e-9 is true", Float(1e-9f), 0, 0, 0, true},
        {"float 70000.5", Float(70000.5f), 70000, 70000, 4464, true},
        {"int8 -1", Int8(-1), -1, -1, 65535, true},
        {"int16 -300", Int16(-300), -300, -300, 65236, true},
        {"int64 keeps its low bits", Int64(0x100000005), 5, 0x100000005, 5, true},
        {"int64 low bits zero is still true", Int64(0x100000000), 0, 0x100000000, 0, true},
        {"int32 0", Int32(0), 0, 0, 0, false},
        {"text 3000000000", Text(u"3000000000"), -1294967296, 3000000000, 24064, false},
        {"text 2^64 + 1 wraps in every width", Text(u"18446744073709551617"), 1, 1, 1, true},
        {"text -(2^32 + 1)", Text(u"-4294967297"), -1, -4294967297, 65535, true},
        {"text 12abc", Text(u"12abc"), 12, 12, 12, true},
        {"text -", Text(u"-"), 0, 0, 0, false},
        {"text +7", Text(u"+7"), 0, 0, 0, false},
        {"text space 5", Text(u" 5"), 0, 0, 0, false},
        {"text -1", Text(u"-1"), -1, -1, 65535, true},
        {"text 2", Text(u"2"), 2, 2, 2, true},
        {"text 256 wraps in 8 bits", Text(u"256"), 256, 256, 256, false},
        {"text true", Text(u"true"), 0, 0, 0, false},
        {"empty text", YVariant(), 0, 0, 0, false},
        {"a block", Bytes("12", false), 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.GetInt(), c.asInt) << c.name;
        EXPECT_EQ(c.value.GetInt64(), c.asInt64) << c.name;
        EXPECT_EQ(c.value.GetWord(), c.asWord) << c.name;
        EXPECT_EQ(c.value.GetBool(), c.asBool) << c.name;
    }
}

// The comparisons are exact, without a tolerance, so a change in rounding or in the order of
// conversions shows up here.
TEST(YVariantTests, RealsAndTextsReadAsReals) {
    struct Case {
        const char* name;
        YVariant value;
        double asDouble;
        float asFloat;
    };
    // Near 2^60 neighbouring floats are 2^37 apart and doubles 2^8 apart. Going through double
    // would drop the final + 1, so the direct conversion alone rounds up to 2^60 + 2^37, the
    // 1152921642045800448 expected below. A comma counts as a decimal separator, and blocks and
    // non-numeric texts read as 0.
    const Case cases[] = {
        {"text with a comma", Text(u"1,5"), 1.5, 1.5f},
        {"text with an exponent", Text(u"2.5e3"), 2500, 2500},
        {"text abc", Text(u"abc"), 0, 0},
        {"float widened", Float(0.1f), double(0.1f), 0.1f},
        {"double narrowed", Double(0.1), 0.1, 0.1f},
        {"large int64", Int64(INT64_MAX), 9223372036854775807.0, 9223372036854775807.0f},
        // 2^60 + 2^36 + 1 lies just above a float midpoint; through double it
        // would land on the midpoint and round down to 2^60.
        {"int64 rounds to float once", Int64((int64_t(1) << 60) + (int64_t(1) << 36) + 1),
         1152921573326323712.0, 1152921642045800448.0f},
        {"int8", Int8(-7), -7, -7},
        {"a block", Bytes("1", false), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.GetDouble(), c.asDouble) << c.name;
        EXPECT_EQ(c.value.GetFloat(), c.asFloat) << c.name;
    }
    // A stored float comes back bit for bit, a signalling NaN too.
    const float signalling = std::bit_cast<float>(0x7F800001u);
    // Compared as bits because a NaN is unequal even to itself. Quieting it on the way would set
    // the top mantissa bit and give 0x7FC00001.
    EXPECT_EQ(std::bit_cast<uint32_t>(Float(signalling).GetFloat()), 0x7F800001u);
}

// A float prints with six decimals and a double in a shorter form that switches to an exponent. A
// tiny negative float loses its sign: -1e-7 prints as "0.000000". A block prints as '$' followed
// by base64.
TEST(YVariantTests, TextsOfEveryKind) {
    struct Case {
        YVariant value;
        const char* text;
    };
    const Case cases[] = {
        {Float(0.5f), "0.500000"},
        {Float(-3.25f), "-3.250000"},
        {Float(1e-7f), "0.000000"},
        {Float(-1e-7f), "0.000000"},
        {Double(0.1), "0.1"},
        {Double(1234.5), "1234.5"},
        {Double(1e20), "1e+20"},
        {Double(1e-5), "1e-05"},
        {Int16(-42), "-42"},
        {Int64(INT64_MIN), "-9223372036854775808"},
        {Int8(1), "1"},
        {Bytes("abc", false), "$YWJj"},
        {Text(u"x\u00E9"), "x\u00E9"},
        {YVariant(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.GetString().ToUtf8(), c.text) << c.text;
        // Starts out non-empty so that a CopyTextTo that appended instead of replacing would be
        // caught.
        YString copied("old");
        c.value.CopyTextTo(copied);
        EXPECT_EQ(copied.ToUtf8(), c.text) << c.text;
    }
}

// SetText depends on the current kind: it extends a text but replaces a number. The other setters
// used here drop the previous content, a block included.
TEST(YVariantTests, SettersMoveBetweenKinds) {
    YVariant v = Text(u"ab");
    v.SetText(YString("cd"));
    EXPECT_EQ(v.GetType(), YVariant::kText);
    EXPECT_EQ(v.GetString(), "abcd");

    YVariant number = Int32(5);
    number.SetText(YString("cd"));
    EXPECT_EQ(number.GetType(), YVariant::kText);
    EXPECT_EQ(number.GetString(), "cd");

    // Storing zero bytes gives an empty text even with compression asked for, so no block kind
    // results from an empty SetBuffer.
    YVariant empty = Bytes("", true);
    EXPECT_EQ(empty.GetType(), YVariant::kText);
    EXPECT_TRUE(empty.IsEmptyText());
    // A numeric zero is not an empty text, although it reads as false.
    EXPECT_FALSE(Int32(0).IsEmptyText());
    EXPECT_FALSE(Text(u"a").IsEmptyText());

    YVariant block = Bytes("xyz", false);
    EXPECT_EQ(block.GetType(), YVariant::kBytes);
    EXPECT_FALSE(block.IsCompressed());
    block.SetDouble(2);
    EXPECT_EQ(block.GetBuffer(), nullptr);
    EXPECT_EQ(block.GetString(), "2");

    // A block may be stored from its own bytes.
    YVariant self = Bytes("hello", false);
    // The source points into the block that this call replaces, so the bytes must be taken over
    // before the old block is released. Skipping one byte of "hello" and taking three leaves
    // "ell".
    self.SetBuffer(self.GetBuffer()->GetData() + 1, 3, false);
    EXPECT_EQ(BlockBytes(self), "ell");
    self.SetBuffer(self.GetBuffer()->GetData(), 3, true);
    EXPECT_TRUE(self.IsCompressed());
    // WriteToStream inflates a compressed block even with tryInflate false; that flag matters for
    // texts.
    EXPECT_EQ(WriteOut(self, false, false), "ell");

    self.Clear();
    EXPECT_EQ(self.GetType(), YVariant::kText);
    EXPECT_TRUE(self.IsEmptyText());
}

// Walks appends across the storage forms and checks that the visible text doesn't depend on which
// one is in use. Thirty units plus "z" make 31 and fill the byte room exactly; one more unit
// forces the switch to a string. A single non-Latin-1 unit forces it at any length.
TEST(YVariantTests, TextFromUnitsAppendsAsATextDoes) {
    // Latin-1 texts of up to 31 units are held as bytes, the others as a
    // string (inline up to 3 units, else in a block): appends cross both.
    const std::u16string twenty(20, u'x'), thirty(30, u'y'), wide = u"\u0416\u00E9\u20AC";
    struct Case {
        const char* label;
        YVariant start;
        std::u16string units;
        std::u16string text;
    };
    const Case cases[] = {
        {"empty text", YVariant(), u"abc", u"abc"},
        {"appended", Text(u"ab"), u"cd", u"abcd"},
        {"nothing appended", Text(u"ab"), u"", u"ab"},
        {"number replaced", Int32(5), u"x", u"x"},
        {"block replaced", Bytes("xyz", false), u"", u""},
        {"grows out of the inline room", Text(twenty), u"abcd", twenty + u"abcd"},
        {"long into empty", YVariant(), thirty, thirty},
        {"long appended to long", Text(thirty), thirty, thirty + thirty},
        {"fills the byte room", Text(thirty), u"z", thirty + u"z"},
        {"one past the byte room", Text(thirty), u"z\u00FF", thirty + u"z\u00FF"},
        {"wide into empty", YVariant(), wide, wide},
        {"wide appended to bytes", Text(u"a\u00E9"), wide, u"a\u00E9" + wide},
        {"bytes appended to wide", Text(wide), u"\u00E9b", wide + u"\u00E9b"},
        {"zero units kept", Text(std::u16string(u"a\0b", 3)), std::u16string(u"\0c", 2),
         std::u16string(u"a\0b\0c", 5)},
    };
    for (const Case& c : cases) {
        // Through the view and through a string, and each result through
        // its record and a copy.
        YVariant value(c.start), fromString(c.start);
        value.SetText(std::u16string_view(c.units));
        fromString.SetText(YString(std::u16string_view(c.units)));
        for (const YVariant* v : {&value, &fromString}) {
            EXPECT_EQ(v->GetType(), YVariant::kText) << c.label;
            EXPECT_EQ(v->GetString().ToU16(), c.text) << c.label;
            // A record's text ends at its first zero unit.
            YVariant read;
            ReadRecord(Record(*v), read);
            // When there is no zero unit, find returns npos and substr keeps the whole text. For
            // "a\0b\0c" the expected read-back is just "a", while the copy on the next line keeps
            // all five units.
            EXPECT_EQ(read.GetString().ToU16(), c.text.substr(0, c.text.find(u'\0'))) << c.label;
            EXPECT_EQ(YVariant(*v).GetString().ToU16(), c.text) << c.label;
        }
    }
    // A long text's string shares the variant's own units.
    const std::u16string seventy(70, u'z');
    YVariant value = Text(seventy);
    const YString before = value.GetString();
    // The appended view lies inside the units the variant itself may be using, so growing them
    // must not invalidate the source. The variable before keeps those units alive during the call.
    // The result has 70 + 69 = 139 units.
    value.SetText(std::u16string_view(before.Units() + 1, size_t(before.Length() - 1)));
    EXPECT_EQ(value.GetString().ToU16(), seventy + seventy.substr(1));
}

// Compares addresses as well as contents: equal bytes at different addresses show that a copy has
// its own block, so destroying or changing one variant can't affect the other.
TEST(YVariantTests, CopiesOwnTheirBlocks) {
    YVariant original = Bytes("data", true);
    YVariant copy(original);
    ASSERT_NE(copy.GetBuffer(), nullptr);
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    EXPECT_NE(copy.GetBuffer()->GetData(), original.GetBuffer()->GetData());
    EXPECT_TRUE(copy.IsCompressed());
    EXPECT_EQ(copy.Compare(original), 0);

    // Starts as a long text so that the assignment has to release string storage before taking a
    // block, and the next one has to release the block for a number.
    YVariant assigned = Text(u"long enough to leave the inline storage of a short string");
    assigned = original;
    EXPECT_EQ(BlockBytes(assigned), BlockBytes(original));
    assigned = Double(1.5);
    EXPECT_EQ(assigned.GetBuffer(), nullptr);
    EXPECT_EQ(assigned.GetDouble(), 1.5);
    // Self-assignment must not release the content before copying it.
    assigned = assigned;
    EXPECT_EQ(assigned.GetDouble(), 1.5);
}

// Two values of the same small integer kind yield their difference, not just a sign, while int64,
// real and block comparisons here give -1, 0 or 1. The expected numbers are exact, so a change to
// plain signs would fail.
TEST(YVariantTests, CompareOrdersAndEquates) {
    struct Case {
        const char* name;
        YVariant first, second;
        int32_t result;
    };
    // Float 0.1 widens to about 0.1000000015, which exceeds double 0.1 by more than the 1e-10
    // tolerance. INT32_MIN - 1 wraps to INT32_MAX. Blocks are ordered by length first, so "zz"
    // comes before "aaa", and then by unsigned bytes, so 0x80 comes after 0x7F. A block meets a
    // text through its '$' form.
    const Case cases[] = {
        {"int32 and a double within 1e-10", Int32(1), Double(1.00000000001), 0},
        {"int32 and text", Int32(5), Text(u"5"), 0},
        {"float 0.1 widened is larger", Float(0.1f), Double(0.1), 1},
        {"case is significant", Text(u"a"), Text(u"A"), 1},
        {"accents are folded", Text(u"\u00E9"), Text(u"e"), 0},
        {"int64 order", Int64(-5), Int64(INT64_MAX), -1},
        {"int32 difference wraps", Int32(INT32_MIN), Int32(1), INT32_MAX},
        {"int16 difference", Int16(-3), Int16(4), -7},
        {"int8 difference", Int8(100), Int8(-100), 200},
        {"floats within tolerance", Float(1.0f), Float(1.0f), 0},
        {"doubles", Double(1), Double(2), -1},
        {"shorter block is smaller", Bytes("zz", false), Bytes("aaa", false), -1},
        {"blocks byte-wise unsigned", Bytes("\x80", false), Bytes("\x7F", false), 1},
        {"equal blocks", Bytes("abc", false), Bytes("abc", false), 0},
        {"block and its text", Bytes("abc", false), Text(u"$YWJj"), 0},
        {"int8 and int64", Int8(3), Int64(3), 0},
        {"double and int16", Double(-1.5), Int16(-1), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.first.Compare(c.second), c.result) << c.name;
}

// A record is a tag byte followed by the payload, low byte first. Integers are narrowed by value
// and not by the kind they were set as, so an int64 5 and an int8 5 share one form.
TEST(YVariantTests, RecordsUseTheSmallestForm) {
    struct Case {
        YVariant value;
        const char* bytes;
    };
    // The boundaries matter: -128 still fits one byte, -129 needs two (0xFF7F, written 7F FF), and
    // 2147483648 is one past the 32-bit maximum and takes eight. Latin-1 text ends in a zero byte,
    // so a text that contains a zero unit, or a unit above 0xFF, uses the counted UTF-8 form; the
    // count is in bytes, 3 for one euro sign.
    const Case cases[] = {
        {Int64(5), "31 05"},
        {Int32(300), "32 2C 01"},
        {Int32(-129), "32 7F FF"},
        {Int64(2147483648), "38 00 00 00 80 00 00 00 00"},
        {Int64(-2147483648), "34 00 00 00 80"},
        {Int16(-128), "31 80"},
        {Int8(1), "31 01"},
        {Float(1.0f), "66 00 00 80 3F"},
        {Double(1.0), "64 00 00 00 00 00 00 F0 3F"},
        {Text(u"abc"), "73 61 62 63 00"},
        {YVariant(), "73 00"},
        {Text(u"\u00E9"), "73 E9 00"},
        {Text(u"\u20AC"), "75 03 00 00 00 E2 82 AC"},
        {Text(u"\U0001F600"), "75 04 00 00 00 F0 9F 98 80"},
        {Text(std::u16string_view(u"a\0b", 3)), "75 03 00 00 00 61 00 62"},
        {Bytes("\x01\x02\x03", false), "62 03 00 00 00 01 02 03"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(Record(c.value)), c.bytes) << c.bytes;

    // The compressed bytes depend on zlib, so they are not spelled out; the record is checked
    // against the block the variant really holds.
    const YVariant compressed = Bytes("\x01\x02\x03", true);
    const std::string record = Record(compressed);
    EXPECT_EQ(record[0], 'z');
    const std::string stored = BlockBytes(compressed);
    const int32_t count = int32_t(stored.size());
    // The expected count is taken from the integer's own memory, so this comparison assumes a
    // little-endian machine. The content then starts at 1 + 4 = 5.
    EXPECT_EQ(record.substr(1, 4), std::string(reinterpret_cast<const char*>(&count), 4));
    EXPECT_EQ(record.substr(5), stored);
}

// One variant is reused throughout, so each read also has to discard what the previous one left.
TEST(YVariantTests, RecordsReadBack) {
    YVariant v;
    EXPECT_EQ(ReadRecord(Hex("31 FF"), v), 2);
    EXPECT_EQ(v.GetType(), YVariant::kInt8);
    EXPECT_EQ(v.GetInt(), -1);

    // Wide forms of blocks are read too.
    EXPECT_EQ(ReadRecord(Hex("5A 02 00 00 00 00 00 00 00 AB CD"), v), 11);
    EXPECT_TRUE(v.IsCompressed());
    EXPECT_EQ(BlockBytes(v), Hex("AB CD"));
    EXPECT_EQ(ReadRecord(Hex("42 00 00 00 00 00 00 00 00"), v), 9);
    // Unlike an empty SetBuffer, an empty block record keeps the block kind, yet IsEmptyText is
    // true for it as well.
    EXPECT_EQ(v.GetType(), YVariant::kBytes);
    EXPECT_TRUE(v.IsEmptyText());

    // Latin-1 bytes become the characters of the same code.
    EXPECT_EQ(ReadRecord(Hex("73 C4 FF 00"), v), 4);
    EXPECT_EQ(v.GetString(), std::u16string_view(u"\u00C4\u00FF"));

    // A text with U+0000 reads up to it; the next record follows its count.
    const std::string document = Record(Text(std::u16string_view(u"a\0b", 3))) + Record(Int32(300));
    EXPECT_EQ(ReadRecord(document, v), 8);
    EXPECT_EQ(v.GetString(), "a");
    EXPECT_EQ(ReadRecord(document, v, 8), 11);
    EXPECT_EQ(v.GetInt(), 300);

    // Invalid UTF-8 decodes to U+FFFD.
    EXPECT_EQ(ReadRecord(Hex("75 02 00 00 00 C0 80"), v), 7);
    EXPECT_EQ(v.GetString(), std::u16string_view(u"\uFFFD\uFFFD"));
}

TEST(YVariantTests, RecordsReplaceWhateverTheVariantHeld) {
    // Every kind read over every kind, with other records after it (where
    // numbers and short texts are read a word at a time) and at the very end.
    const YVariant values[] = {Int64(INT64_MIN),    Int32(-70000),
                               Int16(-1000),        Int8(-1),
                               Float(2.5f),         Double(-3.25),
                               Text(u""),           Text(u"caf\u00e9"),
                               Text(u"\u20AC"),     Text(YString(std::u16string(40, u'x'))),
                               Bytes("xyz", false), Bytes("xyz", true)};
    for (const YVariant& held : values) {
        for (const YVariant& value : values) {
            const std::string record = Record(value);
            // The trailing bytes are letters, so a read that took in too much would show up in the
            // text or the number. The returned offset must be the record's size in both
            // situations.
            for (const std::string& after : {std::string(), std::string(20, 'a')}) {
                // Copied afresh because the read overwrites it, and held is needed again for the
                // next value.
                YVariant v(held);
                EXPECT_EQ(ReadRecord(record + after, v), int64_t(record.size())) << ToHex(record);
                EXPECT_EQ(v.GetType(), value.GetType()) << ToHex(record);
                EXPECT_EQ(v.Compare(value), 0) << ToHex(record);
                EXPECT_EQ(v.GetString(), value.GetString()) << ToHex(record);
                // Writing the result again must give the same bytes, which catches state left over
                // from the previous kind that the getters might hide.
                EXPECT_EQ(Record(v), record) << ToHex(record);
            }
        }
    }
}

TEST(YVariantTests, DamagedRecordsThrow) {
    struct Case {
        const char* bytes;
        int64_t offset;
        const char* message;
    };
    // Covers unknown tags, offsets outside the document and counts beyond the data. Counts with
    // the top bit set, such as 5A with a last byte of 80, must be refused whether they are taken
    // as negative or as huge. A Latin-1 text fails differently depending on whether it has bytes
    // but no terminator or nothing after the tag.
    const Case cases[] = {
        {"78", 0, "Unknown variant type."},
        {"21", 0, "Unknown variant type."},
        {"", 0, "Data range not available."},
        {"31 05", 2, "Data range not available."},
        {"31 05", -1, "Data range not available."},
        {"75 05 00 00 00 61 62", 0, "Data range not available."},
        {"75 FF FF FF FF", 0, "Data range not available."},
        {"62 FF FF FF 7F 00", 0, "Data range not available."},
        {"42 FF FF FF FF FF FF FF 7F 00", 0, "Data range not available."},
        {"5A 00 00 00 00 00 00 00 80", 0, "Data range not available."},
        {"73 61 62", 0, "Not a terminated string for GetStringLength."},
        {"73", 0, "Invalid buffer GetStringLength call."},
    };
    for (const Case& c : cases) {
        YVariant v;
        // Preset to a value the exceptions don't carry, so the check for 0 below proves that the
        // code was really delivered.
        int32_t code = -1;
        EXPECT_EQ(ThrownMessage([&] { ReadRecord(Hex(c.bytes), v, c.offset); }, &code), c.message) << c.bytes;
        EXPECT_EQ(code, 0) << c.bytes;
    }
    // Every record cut short anywhere throws rather than reading past the end.
    for (const YVariant& value :
         {Int64(INT64_MIN), Int32(70000), Int16(1000), Int8(1), Float(2), Double(3), Text(u"abc"),
          Text(u"\u20AC\u20AC"), Bytes("xyz", false), Bytes("xyz", true)}) {
        const std::string record = Record(value);
        // Stops one short of the full size, since the whole record is valid. A cut of 0 gives an
        // empty document.
        for (size_t cut = 0; cut < record.size(); ++cut) {
            YVariant v;
            EXPECT_NE(ThrownMessage([&] { ReadRecord(record.substr(0, cut), v); }), "")
                << ToHex(record) << cut;
        }
    }
}

// Takes each value through two trips: its record alone, and its record wrapped in a block that is
// turned into text and decoded again. Values are compared through getters because the record may
// narrow the kind: an int64 of -3 is stored as 31 FD and returns as an int8.
TEST(YVariantTests, EveryKindSurvivesItsRecordAndItsBase64Text) {
    struct Case {
        const char* name;
        YVariant value;
        int32_t kindAfterRecord;
    };
    const std::string large = Mixed(200000);
    const Case cases[] = {
        {"int64 minimum", Int64(INT64_MIN), YVariant::kInt64},
        {"int64 small", Int64(-3), YVariant::kInt8},
        {"int32 maximum", Int32(INT32_MAX), YVariant::kInt32},
        {"int32 in 16 bits", Int32(-32768), YVariant::kInt16},
        {"int16", Int16(12345), YVariant::kInt16},
        {"int8 true", Int8(1), YVariant::kInt8},
        {"float", Float(-1.17549435e-38f), YVariant::kFloat},
        {"float infinity", Float(std::numeric_limits<float>::infinity()), YVariant::kFloat},
        {"double", Double(0.1), YVariant::kDouble},
        {"double denormal", Double(4.9e-324), YVariant::kDouble},
        {"double NaN", Double(std::nan("")), YVariant::kDouble},
        {"empty text", YVariant(), YVariant::kText},
        {"Latin-1 text", Text(u"Gain \u00E9\u00FF"), YVariant::kText},
        {"wide text", Text(u"\u20AC \U0001F600 \u4E2D"), YVariant::kText},
        {"long text", Text(YString::FromInteger(INT64_MIN).ToU16() + std::u16string(300, u'x')),
         YVariant::kText},
        {"bytes", Bytes(Hex("00 FF 80 7F 0A 3D"), false), YVariant::kBytes},
        {"compressed bytes", Bytes(Hex("00 FF 80 7F 0A 3D"), true), YVariant::kBytes},
        {"large bytes", Bytes(large, false), YVariant::kBytes},
        {"large compressed bytes", Bytes(large, true), YVariant::kBytes},
    };
    const auto expectSame = [](const YVariant& back, const YVariant& value, const char* name) {
        EXPECT_EQ(back.GetString(), value.GetString()) << name;
        EXPECT_EQ(back.GetInt64(), value.GetInt64()) << name;
        // Compared as bits so that the NaN case can pass and a lost sign or rounding would be
        // noticed.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.GetDouble()), std::bit_cast<uint64_t>(value.GetDouble()))
            << name;
        EXPECT_EQ(back.IsCompressed(), value.IsCompressed()) << name;
        EXPECT_EQ(BlockBytes(back), BlockBytes(value)) << name;
    };
    for (const Case& c : cases) {
        const std::string record = Record(c.value);
        YVariant back;
        EXPECT_EQ(ReadRecord(record, back), int64_t(record.size())) << c.name;
        EXPECT_EQ(back.GetType(), c.kindAfterRecord) << c.name;
        expectSame(back, c.value, c.name);

        // The record as a block value, stored plain and compressed, through its '$' + base64 text.
        for (bool compress : {false, true}) {
            const YVariant carrier = Bytes(record, compress);
            const YVariant text = Text(carrier.GetString());
            // Ends the test at once on failure, because without the '$' the decoder would take the
            // text for hexadecimal and the later checks would mean little.
            ASSERT_EQ(text.GetString().At(0), u'$') << c.name;
            // The carrier's text encodes the bytes as stored, so inflating is requested exactly
            // when the carrier was compressed.
            const std::string bytes = WriteOut(text, compress, true);
            ASSERT_EQ(bytes, record) << c.name << " compressed " << compress;
            YVariant again;
            ReadRecord(bytes, again);
            expectSame(again, c.value, c.name);
        }

        // A block's own text gives back the bytes once given to SetBuffer.
        if (c.value.GetType() == YVariant::kBytes) {
            // The original content is the inflated data for a compressed block and the stored
            // bytes otherwise.
            const std::string original =
                c.value.IsCompressed() ? WriteOut(c.value, false, false) : BlockBytes(c.value);
            EXPECT_EQ(WriteOut(Text(c.value.GetString()), c.value.IsCompressed(), true), original) << c.name;
        }
    }
    EXPECT_EQ(WriteOut(Bytes(large, true), false, false), large);
}

TEST(YVariantTests, WriteToStreamWritesByteValues) {
    const std::string zlib = Deflate("hello world");
    struct Case {
        const char* name;
        YVariant value;
        bool tryInflate, dollar;
        int64_t maximum;
        std::string bytes;
    };
    // With dollar set, a text without '$' is hexadecimal, so 414243 gives the bytes 41 42 43,
    // "ABC"; without dollar a text is plain base64. tryInflate passes data on unchanged when it is
    // not a zlib stream. The maximum limits the output after inflating, so 5 yields "hello", and a
    // negative one writes nothing.
    const Case cases[] = {
        {"base64 of a zlib stream, inflated", Text(YString::FromUtf8(DollarBase64(zlib))), true, true,
         INT64_MAX, "hello world"},
        {"base64 of a zlib stream, kept", Text(YString::FromUtf8(DollarBase64(zlib))), false, true, INT64_MAX,
         zlib},
        {"base64 of other bytes, unchanged", Text(u"$YWJj"), true, true, INT64_MAX, "abc"},
        {"hexadecimal text", Text(u"414243"), false, true, INT64_MAX, "ABC"},
        {"without dollar the text is base64", Text(u"YWJj"), false, false, INT64_MAX, "abc"},
        {"maximum on a plain block", Bytes("abcdef", false), false, false, 4, "abcd"},
        {"maximum on a compressed block", Bytes("abcdef", true), false, false, 2, "ab"},
        {"maximum on inflated text", Text(YString::FromUtf8(DollarBase64(zlib))), true, true, 5, "hello"},
        {"maximum on decoded text", Text(u"$YWJj"), false, true, 2, "ab"},
        {"negative maximum", Bytes("abc", false), false, false, -1, ""},
        {"empty text", YVariant(), true, true, INT64_MAX, ""},
        {"compressed block", Bytes("hello world", true), false, false, INT64_MAX, "hello world"},
    };
    for (const Case& c : cases) {
        int64_t count = -1;
        EXPECT_EQ(WriteOut(c.value, c.tryInflate, c.dollar, c.maximum, &count), c.bytes) << c.name;
        EXPECT_EQ(count, int64_t(c.bytes.size())) << c.name;
    }
}

TEST(YVariantTests, WriteToStreamFailures) {
    // Numbers have no byte form, so every numeric kind must be refused before anything reaches the
    // stream.
    for (const YVariant& number : {Int64(1), Int32(1), Int16(1), Int8(1), Float(1), Double(1)}) {
        int32_t code = -1;
        StringStream out;
        EXPECT_EQ(ThrownMessage([&] { number.WriteToStream(out, true, true, 100); }, &code),
                  "Not a buffer variant.");
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(out.data.empty());
    }
    // A compressed block whose bytes are not a zlib stream.
    YVariant damaged;
    // Reading succeeds because the block is stored unexamined; the damage surfaces when
    // WriteToStream inflates it.
    ReadRecord(Hex("7A 04 00 00 00 01 02 03 04"), damaged);
    EXPECT_EQ(ThrownMessage([&] { WriteOut(damaged, false, false); }),
              "Source compressed stream has invalid content.");
    // Inflating past the process-wide limit fails rather than passing the compressed bytes on.
    const int64_t limit = GetInflateLimit();
    SetInflateLimit(100);
    const YVariant bomb = Text(YString::FromUtf8(DollarBase64(Deflate(std::string(1000, 'x')))));
    StringStream inflated;
    EXPECT_EQ(ThrownMessage([&] { bomb.WriteToStream(inflated, true, true, INT64_MAX); }),
              "Decompressed data exceeds the size limit.");
    EXPECT_TRUE(inflated.data.empty());
    // A maximum equal to the limit ends the output at 100 bytes without going past it, so the same
    // data that failed above now succeeds.
    EXPECT_EQ(WriteOut(bomb, true, true, 100), std::string(100, 'x'));
    SetInflateLimit(limit);

    // A bad hexadecimal digit: the text is decoded in full before anything is written.
    StringStream out;
    EXPECT_EQ(ThrownMessage([&] { Text(u"41426G").WriteToStream(out, false, true, 100); }),
              "Invalid character to be converted to a number.");
    EXPECT_TRUE(out.data.empty());
}

TEST(YVariantTests, Base64EncodesWithTheFrameworkAlphabet) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // FB FF splits into the 6-bit groups 62, 63 and 60, which become '+', '-' and '8' plus one
    // '='. The digit for 63 is '-', where standard base64 has '/'.
    const Case cases[] = {
        {"a", "YQ=="},          {"ab", "YWI="}, {"abc", "YWJj"},
        {Hex("FB FF"), "+-8="}, {"", ""},       {Hex("00 00 00"), "AAAA"},
    };
    for (const Case& c : cases) {
        StringStream source(c.bytes);
        EXPECT_EQ(Base64EncodeStream(source, false, false).ToUtf8(), c.text) << c.text;
        // The first call has read the source to its end. Passing true as the second argument makes
        // the encoder start over, or the text would be just "$".
        EXPECT_EQ(Base64EncodeStream(source, true, true).ToUtf8(), std::string("$") + c.text) << c.text;
    }
    // Each chunk that the source delivers is encoded on its own.
    StringStream shortReads("abcd", 2);
    // The reads deliver "ab" and "cd", which become "YWI=" and "Y2Q=", so padding can occur in the
    // middle of a text.
    EXPECT_EQ(Base64EncodeStream(shortReads, false, false).ToUtf8(), "YWI=Y2Q=");
    // Full chunks of 192 bytes pad only at the end.
    const std::string bytes = Mixed(1000);
    StringStream whole(bytes);
    const YString text = Base64EncodeStream(whole, false, true);
    // 1000 bytes round up to 334 groups of 3, each 4 characters, plus the '$': 1337. One byte is
    // left over in the last group, so the text ends in two '=' and the first of them stands at
    // size - 2. As 192 is divisible by 3, earlier chunks need no padding.
    EXPECT_EQ(text.Length(), 1 + (1000 + 2) / 3 * 4);
    EXPECT_EQ(text.ToUtf8().find('='), text.ToUtf8().size() - 2);
    EXPECT_EQ(Decoded(text, true), bytes);
}

// Decoding ends quietly at the first character outside the alphabet and keeps the bytes gained so
// far; a newline is skipped, but a space ends it. Hexadecimal differs, as a bad digit there
// throws.
TEST(YVariantTests, Base64DecodingStopsWhereTheTextDoes) {
    struct Case {
        std::u16string_view text;
        bool dollar;
        std::string bytes;
    };
    // Two left-over characters hold 12 bits and give one byte, three hold 18 and give two, and a
    // single one has only 6 and gives none. '/' is not in this alphabet, so it ends the text, as
    // does data after padding. In hexadecimal an unpaired last digit is dropped: 61626 gives "ab".
    const Case cases[] = {
        {u"YQ==", false, "a"},          {u"YWJj\nYQ==", false, "abca"},
        {u"YWJj YQ", false, "abc"},     {u"YW", false, "a"},
        {u"YWI", false, "ab"},          {u"Y", false, ""},
        {u"YWJj/YWJj", false, "abc"},   {u"YWJjY/", false, "abc"},
        {u"YQ==YWJj", false, "a"},      {u"YWJj\u0100YQ", false, "abc"},
        {u"+-8=", false, Hex("FB FF")}, {u"", false, ""},
        {u"$YWJj", true, "abc"},        {u"$", true, ""},
        {u"616263", true, "abc"},       {u"61626", true, "ab"},
        {u"aBcD", true, Hex("AB CD")},  {u"$YWJj", false, ""},
    };
    for (const Case& c : cases) {
        uint64_t count = 0;
        EXPECT_EQ(Decoded(YString(c.text), c.dollar, &count), c.bytes) << YString(c.text).ToUtf8();
        EXPECT_EQ(count, c.bytes.size()) << YString(c.text).ToUtf8();
        // Fed in chunks of every size, the decoder gives the same bytes.
        if (c.dollar) continue;
        // Runs from single characters up to a piece longer than the text, so group boundaries fall
        // at every place within a chunk and the whole text is also tried at once.
        for (size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
            // A new decoder for each piece size, since it carries an unfinished group from one
            // Decode call to the next.
            YBase64Decoder decoder;
            std::string bytes;
            uint8_t out[64];
            for (size_t at = 0; at < c.text.size(); at += piece) {
                const std::u16string_view part = c.text.substr(at, piece);
                bytes.append(reinterpret_cast<char*>(out),
                             size_t(decoder.Decode(part.data(), int64_t(part.size()), out)));
            }
            // Only here does the decoder learn that no more characters follow, so any bytes still
            // owed by an incomplete group, as in "YW", must be collected as well.
            bytes.append(reinterpret_cast<char*>(out), size_t(decoder.Finish(out)));
            EXPECT_EQ(bytes, c.bytes) << YString(c.text).ToUtf8() << " in pieces of " << piece;
        }
    }
    // 8-bit texts decode alike.
    EXPECT_EQ(Decoded(YString("YWJj\nYQ=="), false), "abca");
    EXPECT_EQ(Decoded(YString("616263"), true), "abc");

    // A bad hexadecimal digit throws after the earlier pairs are written.
    StringStream partial;
    EXPECT_EQ(ThrownMessage([&] { Base64DecodeText(partial, YString("41426G"), true); }),
              "Invalid character to be converted to a number.");
    // Base64DecodeText writes as it goes, so 41 and 42 have reached the stream before 6G fails.
    // WriteToStream, by contrast, leaves its output empty for the same text.
    EXPECT_EQ(partial.data, "AB");
    EXPECT_EQ(ThrownMessage([&] { Decoded(YString("6G"), true); }),
              "Invalid character to be converted to a number.");
    StringStream nothing;
    EXPECT_EQ(Base64DecodeText(nothing, YString(), true), 0u);
    // An empty text must not cause even a zero-length write.
    EXPECT_EQ(nothing.writes, 0);
}

} // namespace YVariantTestsDetail
