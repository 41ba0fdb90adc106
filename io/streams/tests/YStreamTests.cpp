/*
 * Tests what the stream base class supplies by itself: exceptions for missing services, and
 * helpers for zeros, lines, text, hex, copying and seeking. BytesStream implements just Write,
 * Read, GetPosition and GetSize, so the helpers have to work through these. Its record of write
 * sizes shows how a helper splits its output. The last test covers the Base64 block encoder, which
 * needs no stream.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "testing/YExpectThrows.h"

namespace YStreamTestsDetail {

// A stream over a byte string that records the size of every write.
class BytesStream : public YStream {
public:
    explicit BytesStream(std::string data = {}) : data(std::move(data)) {}
    void Write(const void* bytes, int64_t size) override {
        // Appends regardless of the read position, so writing does not disturb a read in progress.
        data.append(static_cast<const char*>(bytes), size_t(size));
        writes.push_back(size);
    }
    int64_t Read(void* buffer, int64_t size) override {
        const int64_t n = std::min<int64_t>(size, int64_t(data.size()) - position);
        // At the end of the data n is 0, and for a negative size it is negative. Returning here
        // keeps such a value from being cast to a huge size_t.
        if (n <= 0) return 0;
        data.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return int64_t(data.size()); }

    std::string data;
    int64_t position = 0;
    std::vector<int64_t> writes;
};

// A stream that provides nothing beyond the base.
class BareStream : public YStream {};

} // namespace YStreamTestsDetail

using namespace YStreamTestsDetail;

TEST(YStreamTests, MissingServicesThrowCodeOne) {
    BareStream bare;
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    char byte = 0;
    const Case cases[] = {
        {"Service \"return substream\" is not implemented.", [&] { bare.GetSubStream(); }},
        {"Service \"write to stream\" is not implemented.", [&] { bare.Write(&byte, 1); }},
        {"Service \"read from stream\" is not implemented.", [&] { bare.Read(&byte, 1); }},
        {"Service \"get stream position\" is not implemented.", [&] { bare.GetPosition(); }},
        {"Service \"flush stream\" is not implemented.", [&] { bare.Flush(); }},
        {"Service \"end of stream test\" is not implemented.", [&] { bare.IsEnd(); }},
        {"Service \"truncate stream\" is not implemented.", [&] { bare.Truncate(); }},
        {"Service \"stream size detection\" is not implemented.", [&] { bare.GetSize(); }},
    };
    // Code 1 marks a missing service in all these cases; the message names which one.
    for (const Case& c : cases) {
        ExpectThrows(c.call, c.message, 1);
    }
    // Unlike the services above, IsOpen has a default answer.
    EXPECT_TRUE(bare.IsOpen());
}

TEST(YStreamTests, WriteZerosWritesKilobytePieces) {
    BytesStream s;
    s.WriteZeros(0);
    s.WriteZeros(-5);
    // Zero and negative counts make no Write call at all, not even an empty one.
    EXPECT_TRUE(s.writes.empty());
    s.WriteZeros(2500);
    // 2500 = 1024 + 1024 + 452.
    EXPECT_EQ(s.writes, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(s.data, std::string(2500, '\0'));
}

TEST(YStreamTests, ReadLineReportsFullBuffersAndTheEnd) {
    struct Case {
        std::string input;
        int32_t capacity;
        std::vector<std::pair<std::string, int32_t>> lines;
    };
    // The results mean 0 for a line, 1 for a full buffer and 2 for the end. Unlike in the memory
    // stream, a zero byte ends a line here, so "a\0b" reads as "a" and "b". Carriage returns are
    // dropped, and input made of nothing else reports the end at once.
    const Case cases[] = {
        {"abcde\n", 4, {{"abc", 1}, {"de", 0}, {"", 2}}},
        {"abcdef\n", 4, {{"abc", 1}, {"def", 1}, {"", 0}, {"", 2}}},
        {"a\r\nb", 16, {{"a", 0}, {"b", 0}, {"", 2}}},
        {std::string("a\0b", 3), 16, {{"a", 0}, {"b", 0}}},
        {"x\r\r", 16, {{"x", 0}, {"", 2}}},
        {"\r\r", 16, {{"", 2}}},
        {"abc", 1, {{"", 1}}},
    };
    for (const Case& c : cases) {
        BytesStream s(c.input);
        for (const auto& [text, result] : c.lines) {
            // Old text in the buffer makes a missing terminator show up in the comparison below,
            // which reads up to the first zero.
            char buffer[16] = "garbage";
            EXPECT_EQ(s.ReadLine(buffer, c.capacity), result) << c.input;
            EXPECT_EQ(std::string(buffer), text) << c.input;
        }
    }
}

TEST(YStreamTests, ReadLineTextJoinsLongLines) {
    BytesStream s(std::string(600, 'x') + "\xE9");
    YString line;
    EXPECT_TRUE(s.ReadLineText(line));
    EXPECT_EQ(line.Length(), 601);
    // The lone byte 0xE9 is not valid UTF-8 and is taken as the Latin-1 character, so the length
    // is 600 + 1.
    EXPECT_EQ(line[600], u'\u00E9');
    EXPECT_FALSE(s.ReadLineText(line));
    // A failed read clears the line rather than leaving the previous text in it.
    EXPECT_TRUE(line.IsEmpty());
    ExpectThrows([&] { s.ReadRequiredLine(line); }, "Could not load a line from stream.", 256);
}

// BytesStream has no Seek and moves its position in Read alone, so the inherited Seek gets forward
// by reading.
TEST(YStreamTests, DefaultSeekOnlySkipsForward) {
    BytesStream s("0123456789");
    s.Seek(3, 0);
    EXPECT_EQ(s.position, 3);
    s.Seek(2, 1);
    EXPECT_EQ(s.position, 5);
    // One before the end of 10 bytes is 9, which lies ahead of position 5 and can be reached.
    // Going back to 1 afterwards cannot.
    s.Seek(-1, 2);
    EXPECT_EQ(s.position, 9);
    ExpectThrows([&] { s.Seek(1, 0); }, "Service \"backward seek in a stream\" is not implemented.", 1);
    ExpectThrows([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(YStreamTests, TextAndLineWritingUseUtf8) {
    BytesStream s;
    s.WriteText(YString("caf\xE9")); // a static Latin-1 literal goes out unchanged
    s.WriteLine(YString(u"\u00E9\U0001F3B5"));
    // The first E9 is the literal's own byte. The wide text is encoded: U+00E9 as C3 A9 and
    // U+1F3B5 as four bytes, followed by the CR LF of WriteLine.
    EXPECT_EQ(s.data, "caf\xE9\xC3\xA9\xF0\x9F\x8E\xB5\r\n");
}

TEST(YStreamTests, ReadAllTextAndHex) {
    BytesStream s(std::string("a\r\nb\0c\x01\td", 9));
    // CR LF becomes one line feed, the zero byte also becomes a line feed, the control character 1
    // is dropped and the tab stays.
    EXPECT_EQ(s.ReadAllText(false), "a\nb\nc\td");
    BytesStream hex(std::string("\x00\xAB\xFF", 3));
    EXPECT_EQ(hex.ReadAllHex(false), "00ABFF");
    // Rewinds through the field, because the inherited Seek refuses to go backward.
    hex.position = 0;
    EXPECT_EQ(hex.ReadAllHex(false), "00ABFF");
}

TEST(YStreamTests, CopyToStopsAtTheMaximum) {
    BytesStream source(std::string(100000, 'q')), target;
    EXPECT_EQ(source.CopyTo(target, 70000), 70000);
    // Data moves in blocks of 65536 bytes, and the last block is cut to the maximum: 70000 - 65536
    // = 4464.
    EXPECT_EQ(target.writes, (std::vector<int64_t>{65536, 4464}));
    BytesStream shortSource("abc"), other;
    // A source that ends before the maximum is no error; the result is the number of bytes copied.
    EXPECT_EQ(shortSource.CopyTo(other, 1 << 20), 3);
}

TEST(YStreamTests, ReadRequiredFailsOnShortData) {
    BytesStream s("ab");
    char buffer[4];
    // Two bytes are there and three are wanted. A plain Read would return 2, while ReadRequired
    // throws.
    EXPECT_THROW(s.ReadRequired(buffer, 3), YException);
}

TEST(YStreamTests, Base64UsesPlusAndMinus) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // Value 62 is '+' and value 63 is '-', where standard Base64 has '/'. 0xFC splits into 63 and
    // 0, giving "-A" and two padding signs. 0xFB 0xEF 0xBE is four times 62.
    for (const Case& c : {Case{"\xFC", "-A=="}, Case{"\xFF\xFF", "--8="}, Case{"Man", "TWFu"},
                          Case{"\xFB\xEF\xBE", "++++"}, Case{"", ""}}) {
        char out[16] = {};
        const int32_t n =
            Base64EncodeBlock(reinterpret_cast<const uint8_t*>(c.bytes.data()), int32_t(c.bytes.size()), out);
        // The text is cut by the returned length, so the check does not depend on a terminator.
        EXPECT_EQ(std::string(out, size_t(n)), c.text);
    }
}
