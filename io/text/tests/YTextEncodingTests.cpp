/*
 * Checks every encoding by comparing exact bytes and UTF-16 units, in memory and through a stream
 * that hands out its bytes in small pieces. Input bytes go into a TextTestStream or a YBuffer,
 * pass through the encoding that Get looks up, and come back through ReadAllLines, Decode, Bytes
 * or Written as plain strings to compare. Most tests are tables of cases, while the round trip
 * builds its text from the encoding itself. The name map and reverse maps are shared by the whole
 * process, so the tests that release them do so while no thread of theirs is running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YStream.h"
#include "io/text/YTextEncoding.h"
#include "testing/YExpectThrows.h"

// The tests share the helpers' namespace so that other test files of the
// unity build never see these names.
namespace YTextEncodingTestsDetail {

// A stream over a byte string that hands out at most `chunk` bytes per read,
// so that line reading has to refill in the middle of characters.
class TextTestStream : public YStream {
public:
    // The defaults give an empty stream to write into, with reads practically unlimited. In the
    // initialisers the name outside the parentheses is the member and the one inside is the
    // parameter.
    explicit TextTestStream(std::string bytes = {}, int64_t chunk = 1 << 30)
        : bytes(std::move(bytes)), chunk(chunk) {}
    void Write(const void* data, int64_t size) override {
        bytes.append(static_cast<const char*>(data), size_t(size));
    }
    // Returns fewer bytes than asked for without being at the end; 0 alone means the end. The
    // failure check comes before the read, so the read that reaches failAfter still delivers its
    // bytes and the next call throws.
    int64_t Read(void* buffer, int64_t size) override {
        if (failAfter >= 0 && position >= failAfter) ThrowYException("Broken source.", YException::kData);
        // With 64 bytes, chunk 16 and position 48, a request for 100 gives 16; the next finds 0
        // left and reports the end.
        const int64_t n = std::min({size, chunk, int64_t(bytes.size()) - position});
        if (n <= 0) return 0;
        bytes.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }

    std::string bytes;
    int64_t chunk;
    // Offset of the next read. Write appends at the end and leaves it alone, so written bytes can
    // be read back from the start.
    int64_t position = 0;
    // Reads throw once this many bytes were read; -1 never.
    int64_t failAfter = -1;
};

// Every line that ReadLine gives, then false.
std::vector<std::u16string> ReadAllLines(const YTextEncoding& encoding, TextTestStream& stream,
                                         int64_t capacity = 1024) {
    // The block has at least one byte even for a capacity of 0, while the input is still given the
    // capacity as passed.
    std::vector<uint8_t> block(size_t(std::max<int64_t>(capacity, 1)));
    // filled and position both start at 0, so the buffer counts as used up and the first ReadLine
    // has to refill it.
    YTextInputBuffer input{&stream, block.data(), capacity, 0, 0};
    std::vector<std::u16string> lines;
    // Starts with text in it so that an empty stream also shows whether ReadLine empties the line
    // before it returns false; the check after the loop would otherwise pass by itself.
    YString line("not emptied");
    while (encoding.ReadLine(input, line)) {
        lines.push_back(line.ToU16());
        // Stops after 101 lines, so a ReadLine that never returns false makes the comparison fail
        // instead of hanging the run.
        if (lines.size() > 100) break;
    }
    EXPECT_TRUE(line.IsEmpty());
    return lines;
}

// The bytes that write produces through a small output buffer.
template <typename Write> std::string Written(Write&& write) {
    TextTestStream stream;
    uint8_t block[16];
    ByteWriteBuffer output(stream, block, sizeof block, true);
    // The callback gets both ends: headers go straight to the stream, text goes into the buffer. A
    // header must therefore be written before the text, or buffered bytes could already be ahead
    // of it.
    write(output, stream);
    // The bytes are copied out while output still exists, so whatever is left in the block has to
    // be pushed to the stream first.
    output.Flush();
    return stream.bytes;
}

// Takes the length from the buffer's size, not from a zero byte, so terminators stay visible to
// the comparisons.
std::string Bytes(const YBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()));
}

// The size is passed explicitly, so bytes behind a zero belong to the buffer and stopping at the
// zero is the decoder's own doing.
YString Decode(const YTextEncoding& encoding, const std::string& bytes) {
    YBuffer buffer;
    buffer.AttachExternal(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    return encoding.Decode(buffer);
}

// The empty name finds ascii (the name "ascii" itself is not looked up).
const YTextEncoding& Get(const char* name) {
    // Find throws for an unknown name instead of returning null, so the dereference is valid. The
    // object lives as long as the process, so the reference may be kept, even across
    // ReleaseTables.
    return *YTextEncoding::Find(YString::ConstructAnsi(name));
}

// The code pages in their order, by first name.
const char* const kCodePageNames[] = {
    "KOI8-R",       "KOI8-U",       "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",
    "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-13",
    "ISO-8859-14",  "ISO-8859-16",  "IBM850",       "IBM874",       "IBM866",       "windows-1250",
    "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "Apple Roman",  "roman8"};

// Every character that an encoding can carry in a line (no line end, no
// zero): each one once, in order, plus for the Unicode kinds supplementary
// characters as surrogate pairs.
std::u16string RepresentableText(const YTextEncoding& encoding) {
    const std::u16string name = encoding.GetName().ToU16();
    std::u16string text;
    auto add = [&](char16_t c) {
        // A zero would end the text in Decode, and ReadLine splits at line feeds and drops
        // carriage returns, so none of the three could survive a round trip.
        if (c != 0 && c != 0x0A && c != 0x0D) text.push_back(c);
    };
    if (name == u"ascii") {
        for (int c = 1; c < 0x100; ++c) add(char16_t(c));
    } else if (name == u"utf8" || name == u"utf16") {
        // For utf16 the single surrogate units stay in, and so do units such as U+010A, whose low
        // byte is 0A; a reader that looked for line ends byte by byte would split there.
        for (int c = 1; c < 0x10000; ++c) {
            // UTF-8 has no form for a lone surrogate and drops U+FEFF as a byte-order mark.
            if (name == u"utf8" && ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF)) continue;
            add(char16_t(c));
        }
        // Code points U+10FE01 to U+10FEFF are raw bytes in UTF-8, so they stay out.
        for (char32_t c : {U'\U00010000', U'\U0001F600', U'\U0010FE00', U'\U0010FF00', U'\U0010FFFF'}) {
            // The high unit takes the bits above the lowest ten after subtracting 0x10000, the low
            // unit the lowest ten, which the subtraction does not change. U+1F600 gives 0xF600 >>
            // 10 = 0x3D and 0x200, so D83D DE00.
            text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    } else {
        // The page's own Decode supplies the characters, so the round trip proves that both
        // directions agree, not that the mapping is right. Undefined bytes add U+FFFD, which
        // encodes to the lowest undefined byte and decodes to U+FFFD again. Byte 0 is left out
        // because it decodes to an empty text, which has no character [0].
        for (int byte = 1; byte < 0x100; ++byte) add(Decode(encoding, std::string(1, char(byte)))[0]);
    }
    return text;
}

TEST(YTextEncodingTests, FindMatchesNamesWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* found;
    };
    // Aliases are recognised by the first name of the encoding they lead to. Note that
    // "iso-8859-1" leads to windows-1252 and not to ascii, so its byte 80 is the euro sign and not
    // U+0080.
    for (const Case& c :
         {Case{"", "ascii"}, Case{"UTF-8", "utf8"}, Case{"uTf8", "utf8"}, Case{"Utf16", "utf16"},
          Case{"UTF-16", "utf16"}, Case{"latin2", "ISO-8859-2"}, Case{"LATIN2", "ISO-8859-2"},
          Case{"ISO-8859-2", "ISO-8859-2"}, Case{"iso-8859-1", "windows-1252"}, Case{"KOI8-RU", "KOI8-U"},
          Case{"iso 8859-8-i", "ISO-8859-8"}, Case{"ISO-8859-10:1992", "ISO-8859-10"},
          Case{"hp-roman8", "roman8"}, Case{"asmo-708", "ISO-8859-6"}, Case{"cp866", "IBM866"}})
        EXPECT_EQ(Get(c.name).GetName(), c.found) << c.name;
    // Also checks how the name is stored: as static text, not only with the right characters.
    EXPECT_EQ(Get("utf8").GetName().GetMode(), YString::kStatic);
}

TEST(YTextEncodingTests, FindFailsForUnknownNames) {
    // Near misses: "ISO-8859-15" and "utf-8x" start with a known name and "latin" is the start of
    // one, so matching by prefix in either direction would fail here.
    for (const char* name : {"ISO-8859-15", "EBCDIC", "utf-8x", "latin"}) {
        ExpectThrows([&] { YTextEncoding::Find(YString::ConstructAnsi(name)); },
                     std::string("No codec found for encoding ") + name + ".", YException::kGeneral);
    }
}

TEST(YTextEncodingTests, CodePagesAreDistinctAndNamedByTheirFirstName) {
    // Encodings are told apart by address. The three that are not code pages are entered first, so
    // a page name that led to one of them would be counted as a duplicate.
    std::vector<const YTextEncoding*> seen = {&Get(""), &Get("utf8"), &Get("utf16")};
    for (const char* name : kCodePageNames) {
        const YTextEncoding& page = Get(name);
        EXPECT_EQ(page.GetName(), name);
        // Has to come before the push_back below, or each page would find itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), &page), 0) << name;
        seen.push_back(&page);
    }
}

TEST(YTextEncodingTests, DecodeMapsBytesAndStopsAtTheEndMark) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::u16string text;
    };
    // Inputs with a zero inside carry an explicit length, because a plain literal would be cut at
    // the zero. The eight UTF-16 bytes form the units 0041, 010A, 0000, 0042, and decoding stops
    // at the third. In the three-byte input the odd last byte makes no unit and is dropped.
    const Case cases[] = {
        {"windows-1252", "\x80", u"\u20AC"},
        {"ISO-8859-1", "\x80\xE9", u"\u20AC\u00E9"},
        {"windows-1252", "\x81", u"\uFFFD"},
        {"ISO-8859-7", "\xA4\xA5\xAA\xC1", u"\uFFFD\uFFFD\uFFFD\u0391"},
        {"ISO-8859-8", "\xAF\xFD\xFE\xE0", u"\u203E\uFFFD\uFFFD\u05D0"},
        {"KOI8-R", "\xC1", u"\u0430"},
        {"IBM874", "\x80", u"\u20AC"},
        {"Apple Roman", "\xDB\xF0", u"\u20AC\uF8FF"},
        {"roman8", "\x80\x9F\xA1", u"\uFFFD\uFFFD\u00C0"},
        {"windows-1256", "\x81", u"\u067E"},
        {"", "\xE9\x80", u"\u00E9\u0080"},
        {"", std::string("A\0B", 3), u"A"},
        {"KOI8-R", std::string("A\0\xC1", 3), u"A"},
        {"utf8", std::string("A\0B", 3), u"A"},
        {"utf16", std::string("A\0\x0A\x01\0\0B\0", 8), u"A\u010A"},
        {"utf16", std::string("\x3D\xD8\0\xDC", 4), u"\xD83D\xDC00"},
        {"utf16", std::string("A\0B", 3), u"A"},
        {"utf8", "", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(Get(c.encoding), c.bytes).ToU16(), c.text) << c.encoding;
}

TEST(YTextEncodingTests, UTF8DecodingHandlesMalformedInput) {
    struct Case {
        std::string bytes;
        std::u16string text;
        const char* why;
    };
    // One broken sequence gives one U+FFFD however many of its bytes were taken, so C0 80 gives
    // one while F8 FF gives two. Literals are split before letters such as A and B, which are hex
    // digits and would otherwise be read as part of the \x escape.
    const Case cases[] = {
        {"\xE2\x82\xAC", u"\u20AC", "three bytes"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", "four bytes make a pair"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", "the largest code point"},
        {"\xEF\xBB\xBF"
         "A",
         u"A", "a leading byte-order mark is dropped"},
        {"A\xEF\xBB\xBF"
         "B",
         u"AB", "a byte-order mark is dropped anywhere"},
        {"\xC3"
         "A",
         u"\uFFFD"
         u"A",
         "a broken sequence gives U+FFFD and the breaking byte starts afresh"},
        {std::string("\xC3\0B", 3), u"\uFFFD",
         "a zero byte that breaks a sequence ends the text after U+FFFD"},
        {"\xE2\x82"
         "AB",
         u"\uFFFD"
         u"AB",
         "a broken three-byte sequence"},
        {"\x80"
         "A",
         u"\uFFFD"
         u"A",
         "a stray continuation byte gives U+FFFD"},
        {"\xF8\xFF"
         "A",
         u"\uFFFD\uFFFD"
         u"A",
         "bytes 11111xxx give U+FFFD each"},
        {"A\xE2\x82", u"A\uFFFD", "a sequence cut off by the end gives U+FFFD"},
        {"\xC0\x80", u"\uFFFD", "an overlong zero"},
        {"\xC1\xBF", u"\uFFFD", "an overlong two-byte form"},
        {"\xE0\x80\xAF", u"\uFFFD", "an overlong three-byte form"},
        {"\xF0\x82\x82\xAC", u"\uFFFD", "an overlong four-byte form"},
        {"\xED\xA0\x80", u"\uFFFD", "an encoded high surrogate"},
        {"\xED\xBF\xBF", u"\uFFFD", "an encoded low surrogate"},
        {"\xF4\x90\x80\x80", u"\uFFFD", "above U+10FFFF"},
        {"\xF7\xBF\xBF\xBF"
         "A",
         u"\uFFFDA", "the largest four-byte value"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(Get("utf8"), c.bytes).ToU16(), c.text) << c.why;
}

TEST(YTextEncodingTests, UTF8EncodingCombinesPairsAndMarksLoneSurrogates) {
    struct Case {
        std::u16string text;
        std::string bytes;
        const char* why;
    };
    // DBFF DE41 stands for 0x10000 + (0x3FF << 10) + 0x241 = U+10FE41, inside the raw-byte range,
    // so its low 8 bits, 41, come out as "A". In D800 D801 DC00 the first unit has no partner and
    // becomes '?', and the other two still join to U+10400.
    const Case cases[] = {
        {u"\u00E9", "\xC3\xA9", "two bytes"},
        {u"\u20AC", "\xE2\x82\xAC", "three bytes"},
        {u"\xD83D\xDE00"
         "A",
         "\xF0\x9F\x98\x80"
         "A",
         "a pair becomes four bytes"},
        {u"\xDC00", "?", "a lone low surrogate"},
        {u"\xD800"
         "A",
         "?A", "a high surrogate before another character"},
        {u"A\xD800", "A?", "a high surrogate at the end"},
        {u"\xD800\xD801\xDC00", "?\xF0\x90\x90\x80", "a high surrogate before a pair"},
        {u"\xDBFF\xDE41", "A", "U+10FE41 is the raw byte 41"},
        {u"\xDBFF\xDEFF", "\xFF", "U+10FEFF is the raw byte FF"},
        {u"\xDBFF\xDE00", "\xF4\x8F\xB8\x80", "U+10FE00 is an ordinary code point"},
    };
    for (const Case& c : cases) {
        // Each case runs through the whole-buffer encoder and then through WriteText; for utf8 the
        // two must give the same bytes.
        EXPECT_EQ(Bytes(ToUTF8(YString(c.text), false)), c.bytes) << c.why;
        EXPECT_EQ(
            Written([&](ByteWriteBuffer& out, YStream&) { Get("utf8").WriteText(out, YString(c.text)); }),
            c.bytes)
            << c.why;
    }
}

TEST(YTextEncodingTests, EncodeReadsStaticTextsAsLatin1AndAddsTheTerminator) {
    struct Case {
        const char* encoding;
        std::string bytes;
    };
    // A static 8-bit text holding "é!".
    const YString text = YString::Static("\xE9!");
    // KOI8-R has no é, hence the '?'. The sizes include the terminator: two bytes for é, one for
    // '!' and one zero make 4 in UTF-8, and three two-byte units make 6 in UTF-16.
    for (const Case& c :
         {Case{"utf8", std::string("\xC3\xA9!\0", 4)}, Case{"utf16", std::string("\xE9\0!\0\0\0", 6)},
          Case{"", std::string("\xE9!\0", 3)}, Case{"latin2", std::string("\xE9!\0", 3)},
          Case{"KOI8-R", std::string("?!\0", 3)}}) {
        EXPECT_EQ(Bytes(Get(c.encoding).Encode(text, true)), c.bytes) << c.encoding;
        // The same characters held as UTF-16 must encode to the same bytes as the static 8-bit
        // text, so the result does not depend on how the text is stored.
        EXPECT_EQ(Bytes(Get(c.encoding).Encode(YString(text.ToU16()), true)), c.bytes) << c.encoding;
    }
    EXPECT_EQ(Get("utf8").Encode(YString(), false).GetSize(), 0);
    // Even an empty text gets its terminator, which for UTF-16 is a whole unit of two bytes.
    EXPECT_EQ(Bytes(Get("utf16").Encode(YString(), true)), std::string(2, '\0'));
}

TEST(YTextEncodingTests, UnrepresentableCharactersBecomeQuestionMarks) {
    struct Case {
        const char* encoding;
        std::u16string text;
        std::string encoded, written;
        const char* why;
    };
    // The columns encoded and written differ for ascii alone, where Encode folds and WriteText
    // does not. The code pages do not fold in either: é becomes '?' in KOI8-R, not "e".
    const Case cases[] = {
        {"", u"\u0100", "A", "?", "Encode folds to the base letter, WriteText does not"},
        {"", u"\u0416", "?", "?", "a letter outside Latin-1 without a Latin-1 base"},
        {"", u"\u1E09", "c", "?", "a fold through several marks"},
        {"KOI8-R", u"a\u00E9b", "a?b", "a?b", "a character without a byte in the page"},
        {"KOI8-R", u"\u0430", "\xC1", "\xC1", "a character with a byte"},
        {"windows-1252", u"\uFFFD", "\x81", "\x81", "U+FFFD takes the lowest undefined byte"},
        {"windows-1256", u"\uFFFD", "?", "?", "a page without undefined bytes"},
        {"latin2", u"\xD83D\xDE00", "??", "??", "each unit of a pair"},
    };
    for (const Case& c : cases) {
        const YTextEncoding& encoding = Get(c.encoding);
        EXPECT_EQ(Bytes(encoding.Encode(YString(c.text), false)), c.encoded) << c.why;
        EXPECT_EQ(Written([&](ByteWriteBuffer& out, YStream&) { encoding.WriteText(out, YString(c.text)); }),
                  c.written)
            << c.why;
    }
}

// Every encoding gives back every text it can represent, through whole
// buffers and through lines read in small chunks.
TEST(YTextEncodingTests, RoundTripsAreExactForEveryEncoding) {
    std::vector<const char*> names = {"", "utf8", "utf16"};
    names.insert(names.end(), std::begin(kCodePageNames), std::end(kCodePageNames));
    for (const char* name : names) {
        const YTextEncoding& encoding = Get(name);
        const std::u16string original = RepresentableText(encoding);
        const YString text(original);
        // A nearly empty text would pass the comparisons below without proving much. ASSERT leaves
        // the whole test, so the names after a failing one are not tried.
        ASSERT_GT(original.size(), 100u) << name;

        EXPECT_EQ(encoding.Decode(encoding.Encode(text, false)).ToU16(), original) << name;
        // With the terminator in the bytes the decoder must stop before it; without one, as above,
        // it must stop at the buffer's size.
        EXPECT_EQ(encoding.Decode(encoding.Encode(text, true)).ToU16(), original) << name;

        // Writes a full line, an empty line and a last line without a line feed. Reads then give
        // at most 5 bytes, an odd number, so UTF-16 units and longer UTF-8 sequences get cut
        // between two refills.
        TextTestStream stream(Written([&](ByteWriteBuffer& out, YStream& target) {
                                  encoding.WriteHeader(target);
                                  encoding.WriteLine(out, text);
                                  encoding.WriteLine(out, YString());
                                  encoding.WriteText(out, text);
                              }),
                              5);
        // Must precede the first ReadLine: for utf16 the mark would otherwise be read as the first
        // character of the first line.
        encoding.ReadHeader(stream);
        const std::vector<std::u16string> lines = ReadAllLines(encoding, stream, 7);
        // ASSERT, because the checks below index three lines.
        ASSERT_EQ(lines.size(), 3u) << name;
        EXPECT_EQ(lines[0], original) << name;
        EXPECT_EQ(lines[1], u"") << name;
        EXPECT_EQ(lines[2], original) << name;
    }
}

TEST(YTextEncodingTests, ReadLineSplitsAtLineFeedsAndZerosAndDropsCarriageReturns) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    const std::string hundred(100, 'x');
    // A lone "\r" gives no line, since a dropped character does not count, while "a\r" gives "a".
    // In the last case the units are A, CR, LF, zero, B and one stray byte: LF ends "A", the zero
    // right after it ends an empty line, B is the last line and the stray byte is dropped. In C3
    // 0A the line feed breaks the sequence and still ends the line.
    const Case cases[] = {
        {"", "a\r\nb", {u"a", u"b"}},
        {"", "\n\n", {u"", u""}},
        {"", hundred, {std::u16string(100, u'x')}},
        {"", "", {}},
        {"", "\r", {}},
        {"", "a\r", {u"a"}},
        {"", std::string("a\0b", 3), {u"a", u"b"}},
        {"", "\xE9\n", {u"\u00E9"}},
        {"KOI8-R", "\xC1\r\n\xC2", {u"\u0430", u"\u0431"}},
        {"utf8",
         "\xEF\xBB\xBF"
         "a\r\n\xE2\x82\xAC\n",
         {u"a", u"\u20AC"}},
        {"utf8", "\xC3\na\nb", {u"\uFFFD", u"a", u"b"}},
        {"utf8", std::string("\xE2\x82", 2), {u"\uFFFD"}},
        {"utf8",
         "0.\xB4"
         "95\n",
         {u"0.\uFFFD"
          u"95"}},
        {"utf16", std::string("A\0\x0A\x01\x0A\0", 6), {u"A\u010A"}},
        {"utf16", std::string("A\0\r\0\n\0\0\0B\0C", 11), {u"A", u"", u"B"}},
    };
    for (const Case& c : cases)
        for (int64_t chunk : {1, 3, 1000}) {
            // Reading uses the stream up, so each chunk size gets a new one. The input block holds
            // 4 bytes: chunk 1 cuts every longer character, and with 1000 the block's capacity is
            // the limit.
            TextTestStream stream(c.bytes, chunk);
            EXPECT_EQ(ReadAllLines(Get(c.encoding), stream, 4), c.lines) << c.encoding << " " << chunk;
        }
}

TEST(YTextEncodingTests, ReadLineLetsStreamFailuresThrough) {
    for (const char* name : {"", "utf8", "utf16", "KOI8-R"}) {
        // No line feed in 64 bytes, and the first read delivers 16, so the second read throws in
        // the middle of a line. A ReadLine that took the failure for the end of the data would
        // return a shortened line instead.
        TextTestStream stream(std::string(64, 'a'), 16);
        stream.failAfter = 16;
        EXPECT_THROW(ReadAllLines(Get(name), stream, 16), YException) << name;
    }
}

TEST(YTextEncodingTests, UTF16HeaderIsTheMarkFFFE) {
    EXPECT_EQ(Written([](ByteWriteBuffer& out, YStream& stream) {
                  Get("utf16").WriteHeader(stream);
                  Get("utf16").WriteLine(out, "abc");
              }),
              std::string("\xFF\xFE"
                          "a\0b\0c\0\n\0",
                          10));
    EXPECT_EQ(Written([](ByteWriteBuffer& out, YStream& stream) {
                  Get("utf8").WriteHeader(stream);
                  Get("utf8").WriteLine(out, "abc");
              }),
              "abc\n");

    struct Case {
        std::string bytes;
        const char* message;
    };
    // A null message marks the case that must succeed. FF alone fails with the stream's message
    // for missing data, not with the one for a wrong mark.
    for (const Case& c : {Case{"\xFF\xFE", nullptr}, Case{"AB", "Invalid UTF8 header."},
                          Case{"\xFE\xFF", "Invalid UTF8 header."},
                          Case{"\xFF", "Could not read the required data from stream."},
                          Case{"", "Could not read the required data from stream."}}) {
        TextTestStream stream(c.bytes);
        try {
            Get("utf16").ReadHeader(stream);
            // Reached when nothing was thrown, so it fails for the cases that expect a message;
            // the handler below covers the opposite mix-up by comparing with an empty text.
            EXPECT_EQ(c.message, nullptr);
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage(), YString::ConstructAnsi(c.message ? c.message : ""));
        }
        // The bytes are used up on failure too: a wrong mark is not put back, and a single byte is
        // taken before the shortage is reported.
        EXPECT_EQ(stream.position, int64_t(c.bytes.size()));
    }
    TextTestStream stream("AB");
    EXPECT_NO_THROW(Get("utf8").ReadHeader(stream));
    // The utf8 header operation must not touch the stream, or the first line would lose its
    // beginning.
    EXPECT_EQ(stream.position, 0);
}

TEST(YTextEncodingTests, ReleasedTablesAreBuiltAgain) {
    // Builds both tables: Get needs the name map and Encode the page's reverse map. After the
    // release, the two checks below need each of them again.
    EXPECT_EQ(Bytes(Get("KOI8-R").Encode(YString(u"\u0430"), false)), "\xC1");
    YTextEncoding::ReleaseTables();
    EXPECT_EQ(Get("KOI8-R").GetName(), "KOI8-R");
    EXPECT_EQ(Bytes(Get("KOI8-R").Encode(YString(u"\u0430"), false)), "\xC1");
    YTextEncoding::ReleaseTables();
    EXPECT_EQ(Bytes(Get("utf8").Encode(YString(u"\u0430"), false)), "\xD0\xB0");
}

// The name map and a reverse map are built on first use; threads that get
// there at the same time must all see them whole.
TEST(YTextEncodingTests, FirstUseFromSeveralThreadsBuildsTheTablesOnce) {
    // Earlier tests may have built the tables already; releasing them here, before a thread
    // starts, makes the threads meet at a real first use.
    YTextEncoding::ReleaseTables();
    const YString text(u"\u0416\u0430 \u0451\u00A0!");
    const std::string expected = "\xF6\xC1 \xA3\x9A!";
    // Sized in advance, so each thread writes its own element without a lock and the vector never
    // moves its elements.
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            // Odd threads ask in lower case and even ones in upper case, so both spellings race
            // for the same map and must reach the same page.
            const YTextEncoding* page =
                YTextEncoding::Find(YString::ConstructAnsi(i % 2 ? "koi8-r" : "KOI8-R"));
            results[i] = Bytes(page->Encode(text, false));
        });
    // Results may be read only after the joins, and destroying a thread that was not joined would
    // end the process.
    for (std::thread& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, expected);
}

} // namespace YTextEncodingTestsDetail
