/*
 * Checks that bytes put into an XML item with Set come back through ReadInflated, ReadBytes and
 * ReadToStream, and how these answer values that are damaged, short, long, empty or numeric. The
 * tests share no state, but within a test an item or buffer is often reused, so the order of the
 * calls matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"

TEST(YXMLBinaryValueTests, ReadInflatedChecksTheWholeStream) {
    std::vector<uint8_t> data(4000);
    // 251 is prime, so the pattern passes through 251 different values before it repeats: i = 36
    // gives 252 % 251 = 1. The repeats give deflate something to shrink.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 251);
    YXMLItem compressed;
    YXMLBinaryValue::Set(compressed, data.data(), int64_t(data.size()), true);
    YMemoryStream out;
    EXPECT_EQ(YXMLBinaryValue::ReadInflated(compressed, out, 4000), 4000);
    EXPECT_EQ(std::memcmp(out.GetData(), data.data(), data.size()), 0);

    // The deflated bytes themselves, damaged in the ways a stored value can be.
    YMemoryStream deflated;
    YXMLBinaryValue::ReadToStream(compressed, deflated, false);
    const std::vector<uint8_t> stream(deflated.GetData(), deflated.GetData() + deflated.GetSize());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t maximum;
    };
    std::vector<uint8_t> checksum = stream, cut(stream.begin(), stream.end() - 5);
    checksum.back() ^= 1;
    // The raw pattern fails at its first byte, which is 0: the low four bits of a zlib header must
    // be 8 for deflate. The last limit is one byte short of the 4000 that the value inflates to.
    const Case cases[] = {{"checksum", checksum, 4000},
                          {"cut short", cut, 4000},
                          {"not zlib", data, 4000},
                          {"past the maximum", stream, 3999}};
    for (const Case& c : cases)
        for (bool asText : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (asText ? " as text" : " as block"));
            YXMLItem item;
            // Set with false stores the bytes as they are, so the damage stays in. The text
            // variant then replaces this block with its Base64 form, which must fail with the same
            // message.
            YXMLBinaryValue::Set(item, c.bytes.data(), int64_t(c.bytes.size()), false);
            if (asText) {
                YMemoryStream source(const_cast<uint8_t*>(c.bytes.data()), int64_t(c.bytes.size()));
                item.Value().SetText(Base64EncodeStream(source, true, true));
            }
            YMemoryStream target;
            ExpectThrows([&] { YXMLBinaryValue::ReadInflated(item, target, c.maximum); },
                         "Value doesn't have correct format.", 0);
        }
    YXMLItem empty;
    EXPECT_EQ(YXMLBinaryValue::ReadInflated(empty, out, 10), 0);
}

TEST(YXMLBinaryValueTests, ReadBytesFollowsTheStrictness) {
    const uint8_t bytes[3] = {1, 2, 3};
    YXMLItem item;
    YXMLBinaryValue::Set(item, bytes, 3, false);
    struct Case {
        int32_t strictness;
        int64_t result;
        uint8_t tail; // expected bytes 3..7
    };
    for (const Case& c : {Case{1, 3, 0xAA}, Case{2, 3, 0}, Case{5, 3, 0}}) {
        uint8_t out[8];
        // 0xAA is neither a stored byte nor 0, so the tail tells a buffer left alone (strictness
        // 1) from one that was cleared (2 and 5).
        std::memset(out, 0xAA, sizeof out);
        EXPECT_EQ(YXMLBinaryValue::ReadBytes(item, out, 8, false, c.strictness), c.result) << c.strictness;
        EXPECT_EQ(std::memcmp(out, bytes, 3), 0);
        for (int i = 3; i < 8; i++) EXPECT_EQ(out[i], c.tail) << c.strictness << " byte " << i;
    }
    uint8_t out[8];
    // At strictness 0 a value of 3 bytes is too short for a buffer of 8.
    ExpectThrows([&] { YXMLBinaryValue::ReadBytes(item, out, 8, false, 0); },
                 "Value doesn't have correct format.", 0);
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(item, out, 2, false, 0), 2); // a longer value is cut

    // A number is not a byte value: strictness other than 0 empties the buffer.
    item.Value().SetInt(4);
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(item, out, 8, false, 1), 0);
    for (uint8_t b : out) EXPECT_EQ(b, 0);
    EXPECT_THROW(YXMLBinaryValue::ReadBytes(item, out, 8, false, 0), YException);

    // An empty value gives 0, and a zeroed buffer unless strict.
    YXMLBinaryValue::Set(item, bytes, 0, false);
    EXPECT_TRUE(item.GetValue().IsEmptyText());
    // Refilled to tell the next two calls apart: strictness 0 returns 0 and leaves 0xAA standing,
    // strictness 2 clears it.
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(item, out, 8, false, 0), 0);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(item, out, 8, false, 2), 0);
    EXPECT_EQ(out[7], 0);
}

TEST(YXMLBinaryValueTests, ReadToStreamWritesAndRewinds) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 7);
    for (bool compress : {false, true}) {
        YXMLItem item;
        YXMLBinaryValue::Set(item, bytes.data(), int64_t(bytes.size()), compress);
        YMemoryStream stream;
        YXMLBinaryValue::ReadToStream(item, stream, false);
        // The Read below starts at the current position, so it relies on this rewind.
        EXPECT_EQ(stream.GetPosition(), 0);
        ASSERT_EQ(stream.GetSize(), int64_t(bytes.size())) << compress;
        std::vector<uint8_t> back(bytes.size());
        stream.Read(back.data(), int64_t(back.size()));
        EXPECT_EQ(back, bytes) << compress;
    }
    YXMLItem empty;
    YMemoryStream stream;
    YXMLBinaryValue::ReadToStream(empty, stream, false);
    EXPECT_EQ(stream.GetSize(), 0);
}
