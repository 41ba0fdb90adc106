/*
 * Pins down the memory stream: how its storage grows, how seeks are clamped, how lines are read,
 * and who owns the bytes. Most tests write a short text, seek back, because writing leaves the
 * position at the end, and then compare data, position and capacity. The stream works either on
 * storage of its own, which grows, or on attached memory, which is used in place and keeps its
 * size. Failing calls are also checked for leaving the stream as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "testing/YExpectThrows.h"

namespace YMemoryStreamTestsDetail {

// Takes the length from GetSize, so zero bytes are kept and neither the position nor spare
// capacity matters.
std::string Contents(YMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

TEST(YMemoryStreamTests, NewStreamIsEmptyAndAllocatesNothing) {
    YMemoryStream s;
    char byte = 0;
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(&byte, 1), 0);
    // Checked after the Read, so reading from an empty stream must not allocate either.
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetData(), nullptr);
}

TEST(YMemoryStreamTests, FirstAllocationIsExactThenCapacityDoubles) {
    YMemoryStream s;
    s.Write("abc", 3);
    EXPECT_EQ(s.GetCapacity(), 3);
    s.Write("de", 2);
    // Five bytes are needed and the capacity becomes 8, not twice 3: growth goes to a power of
    // two. The 11 bytes below give 16 in the same way.
    EXPECT_EQ(s.GetCapacity(), 8);
    EXPECT_EQ(s.Seek(1, 0), 1);
    // Starting at position 1, the ten bytes overwrite "bcde" and append six more, so the size is 1
    // + 10 = 11.
    s.Write("0123456789", 10);
    EXPECT_EQ(s.GetSize(), 11);
    EXPECT_EQ(s.GetCapacity(), 16);
    EXPECT_EQ(s.GetPosition(), 11);
    EXPECT_EQ(Contents(s), "a0123456789");

    YMemoryStream single;
    for (int64_t expected : {1, 2, 4, 4, 8}) {
        single.Write("x", 1);
        EXPECT_EQ(single.GetCapacity(), expected);
    }
}

TEST(YMemoryStreamTests, SeekClampsToTheDataWithoutOverflow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t start, offset;
        int32_t origin;
        int64_t expected;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: -3 from the
    // end of 10 bytes is 7. 4 + kMax and 10 + kMax do not fit in int64_t, so the clamp cannot rest
    // on a plain sum.
    for (const Case& c :
         {Case{4, -5, 0, 0}, Case{4, 100, 0, 10}, Case{4, 3, 1, 7}, Case{4, -3, 2, 7}, Case{4, kMax, 1, 10},
          Case{4, kMin, 1, 0}, Case{4, kMax, 2, 10}, Case{4, kMin, 2, 0}}) {
        YMemoryStream s;
        s.Write("0123456789", 10);
        s.Seek(c.start, 0);
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        EXPECT_EQ(s.GetPosition(), c.expected);
    }
    YMemoryStream s;
    ExpectThrows([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(YMemoryStreamTests, ReadLineKeepsZeroBytesAndEndsAtTheData) {
    struct Case {
        std::string input;
        int32_t capacity;
        std::vector<std::pair<std::string, int32_t>> lines;
    };
    // Result 0 is a finished line, 1 a full buffer and 2 no data left. With capacity 4, "abcde"
    // comes as "abc" and "de", as one byte goes to the terminator. A line that exactly fills the
    // buffer leaves its line feed behind, which then reads as an empty line. Capacity 1 has room
    // for the terminator alone, so the call repeats without moving on.
    const Case cases[] = {
        {std::string("x\r\ny"), 256, {{"x", 0}, {"y", 0}, {"", 2}}},
        {std::string("abcde\n"), 4, {{"abc", 1}, {"de", 0}, {"", 2}}},
        {std::string("abc\n"), 4, {{"abc", 1}, {"", 0}, {"", 2}}},
        // Filling the buffer at the end of the data is still a fragment.
        {std::string("abc"), 4, {{"abc", 1}, {"", 2}}},
        {std::string("a\0b\nc", 5), 256, {{std::string("a\0b", 3), 0}, {"c", 0}, {"", 2}}},
        {std::string("\r\r"), 256, {{"", 0}, {"", 2}}},
        {std::string("ab"), 1, {{"", 1}, {"", 1}}},
    };
    for (const Case& c : cases) {
        YMemoryStream s;
        s.Write(c.input.data(), int64_t(c.input.size()));
        s.Seek(0, 0);
        for (const auto& [text, result] : c.lines) {
            char buffer[256];
            // Filled with a non-zero byte so that a zero found later was written by ReadLine.
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(s.ReadLine(buffer, c.capacity), result) << c.input << " / " << text;
            // Looks at the single byte after the text and gives null unless it is zero. Searching
            // from the start would stop too early, as the text may hold zero bytes itself.
            const char* end = static_cast<const char*>(std::memchr(buffer + text.size(), 0, 1));
            EXPECT_EQ(std::string(buffer, text.size()), text) << c.input;
            EXPECT_NE(end, nullptr) << "terminator after " << text;
        }
    }
}

TEST(YMemoryStreamTests, ReadLineEndsAtTheDataAndMovesPastLineFeeds) {
    YMemoryStream s;
    s.Write("x\r\ny", 4);
    s.Seek(0, 0);
    char buffer[8];
    s.ReadLine(buffer, sizeof buffer);
    // The position passes 'x', the carriage return and the line feed, although the buffer receives
    // just "x".
    EXPECT_EQ(s.GetPosition(), 3);
    s.ReadLine(buffer, sizeof buffer);
    EXPECT_EQ(s.GetPosition(), 4);

    s.Seek(0, 0);
    buffer[0] = '#';
    // Without room even for a terminator the call returns 0, leaving buffer and position
    // untouched.
    EXPECT_EQ(s.ReadLine(buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(s.GetPosition(), 0);
    ExpectThrows([&] { s.ReadLine(buffer, -1); }, "Trying to read a string of negative size.", 0);
}

TEST(YMemoryStreamTests, NegativeAndOverflowingSizesFailWithoutChange) {
    YMemoryStream s;
    s.Write("abc", 3);
    s.Seek(1, 0);
    char buffer[4];
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    ExpectThrows([&] { s.Write("x", -1); }, "Trying to write a block of negative size.", 0);
    ExpectThrows([&] { s.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    // From position 1 the end would lie beyond int64_t. The source is one character long, so the
    // size has to be refused before any copying.
    ExpectThrows([&] { s.Write("x", kMax); },
                 "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_EQ(s.GetCapacity(), 3);
    EXPECT_EQ(Contents(s), "abc");
    s.Write("x", 0);
    EXPECT_EQ(s.GetSize(), 3);
}

TEST(YMemoryStreamTests, AttachedMemoryIsWrittenInPlaceButNeverGrown) {
    char memory[] = "hello";
    YMemoryStream s;
    s.Write("owned", 5);
    // Replaces the owned bytes and rewinds. The length 5 leaves the array's terminator outside the
    // stream, which the string comparisons below depend on.
    s.AttachExternal(memory, 5);
    EXPECT_TRUE(s.IsExternal());
    EXPECT_EQ(s.GetSize(), 5);
    EXPECT_EQ(s.GetPosition(), 0);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 8), 5);
    EXPECT_STREQ(buffer, "hello");

    s.Seek(1, 0);
    s.Write("EL", 2);
    EXPECT_STREQ(memory, "hELlo");
    // Position 3 plus 3 bytes is past the end at 5. Nothing is stored, not even the two bytes that
    // would fit.
    ExpectThrows([&] { s.Write("xyz", 3); },
                 "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_STREQ(memory, "hELlo");
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.GetData(), reinterpret_cast<uint8_t*>(memory));

    // Lets go of the attached memory without altering it. The next write allocates storage of the
    // stream's own, again with an exact first size.
    s.FreeStorage();
    EXPECT_STREQ(memory, "hELlo");
    EXPECT_FALSE(s.IsExternal());
    EXPECT_EQ(s.GetSize(), 0);
    s.Write("ab", 2);
    EXPECT_EQ(s.GetCapacity(), 2);
    ExpectThrows([&] { s.AttachExternal(memory, -1); }, "Trying to read a block of negative size.", 0);
}

TEST(YMemoryStreamTests, AttachBufferReadsTheBufferInPlace) {
    YBuffer buffer;
    buffer.Resize(3);
    std::memcpy(buffer.GetData(), "xyz", 3);
    YMemoryStream s;
    s.AttachBuffer(buffer);
    // Equal pointers prove that nothing was copied. The buffer is declared first and so outlives
    // the stream that reads it.
    EXPECT_EQ(s.GetData(), buffer.GetData());
    EXPECT_EQ(s.ReadAllText(false).ToUtf8(), "xyz");
}

TEST(YMemoryStreamTests, DetachBufferHandsOverTheBytesAndEmptiesTheStream) {
    YMemoryStream s;
    s.Write("abc", 3);
    s.Write("de", 2);
    ASSERT_EQ(s.GetCapacity(), 8);
    YBuffer owned = s.DetachBuffer();
    // The buffer's size is the 5 bytes of data, not the capacity of 8.
    EXPECT_EQ(owned.GetSize(), 5);
    EXPECT_FALSE(owned.IsExternal());
    EXPECT_EQ(std::memcmp(owned.GetData(), "abcde", 5), 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    s.Write("xyz", 3);
    // The exact capacity shows that the stream starts afresh after giving its storage away.
    EXPECT_EQ(s.GetCapacity(), 3);

    char memory[] = "external";
    YMemoryStream attached(memory, 8);
    YBuffer external = attached.DetachBuffer();
    // Detaching attached memory yields a buffer that is still external: it points at the local
    // array and does not own it.
    EXPECT_TRUE(external.IsExternal());
    EXPECT_EQ(external.GetData(), reinterpret_cast<uint8_t*>(memory));
    EXPECT_EQ(external.GetSize(), 8);
    EXPECT_FALSE(attached.IsExternal());
    EXPECT_EQ(attached.GetSize(), 0);
}

} // namespace YMemoryStreamTestsDetail
