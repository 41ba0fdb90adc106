#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YStream.h"

namespace ByteWriteBufferTestsDetail {

// Keeps every write as its own chunk.
class RecordingStream : public YStream {
public:
    void Write(const void* bytes, int64_t size) override {
        if (failing) ThrowYException("Write failed.", YException::kData);
        writes.emplace_back(static_cast<const char*>(bytes), size_t(size));
    }
    std::string All() const {
        std::string all;
        for (const std::string& piece : writes) all += piece;
        return all;
    }
    std::vector<size_t> Sizes() const {
        std::vector<size_t> sizes;
        for (const std::string& piece : writes) sizes.push_back(piece.size());
        return sizes;
    }

    std::vector<std::string> writes;
    bool failing = false;
};

std::string Pattern(size_t count, size_t start = 0) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = char('a' + (start + i) % 26);
    return bytes;
}

TEST(ByteWriteBufferTests, PiecesReachTheStreamInFewWrites) {
    struct Case {
        const char* name;
        std::vector<size_t> pieces;
        std::vector<size_t> writesBeforeFlush, writesAfterFlush;
    };
    const Case cases[] = {
        {"small pieces wait for the flush", std::vector<size_t>(100, 10), {}, {1000}},
        {"a large piece goes directly", {2000}, {2000}, {2000}},
        {"waiting bytes go before a large piece", {10, 2000}, {10, 2000}, {10, 2000}},
        {"a piece that does not fit sends the waiting bytes", {1000, 100}, {1000}, {1000, 100}},
        {"a piece that fills the block exactly is kept", {24, 1000}, {}, {1024}},
        {"a whole block is kept", {1024, 1}, {1024}, {1024, 1}},
        {"empty pieces are nothing", {0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        RecordingStream stream;
        uint8_t block[1024];
        std::string expected;
        {
            ByteWriteBuffer buffer(stream, block, 1024, true);
            for (size_t piece : c.pieces) {
                const std::string bytes = Pattern(piece, expected.size());
                buffer.Append(bytes.data(), int64_t(bytes.size()));
                expected += bytes;
            }
            EXPECT_EQ(stream.Sizes(), c.writesBeforeFlush) << c.name;
            buffer.Flush();
            EXPECT_EQ(buffer.GetFill(), 0) << c.name;
        }
        EXPECT_EQ(stream.Sizes(), c.writesAfterFlush) << c.name;
        EXPECT_EQ(stream.All(), expected) << c.name;
    }
}

TEST(ByteWriteBufferTests, DestroyingSendsWhatIsWaiting) {
    RecordingStream stream;
    uint8_t borrowedBlock[16] = {};
    {
        ByteWriteBuffer buffer(stream, borrowedBlock, 16, true);
        buffer.Append("abc", 3);
    }
    EXPECT_EQ(stream.All(), "abc");
    borrowedBlock[0] = 1; // still the caller's

    // An owned block is deleted with the buffer (the sanitizer build checks it).
    {
        ByteWriteBuffer buffer(stream, new uint8_t[16], 16, false);
        buffer.Append("de", 2);
    }
    EXPECT_EQ(stream.All(), "abcde");
}

TEST(ByteWriteBufferTests, AFailingStreamNeverEscapesTheDestructor) {
    RecordingStream stream;
    uint8_t block[8];
    {
        ByteWriteBuffer buffer(stream, block, 8, true);
        buffer.Append("abc", 3);
        stream.failing = true;
        EXPECT_THROW(buffer.Append("0123456789", 10), YException);
        EXPECT_EQ(buffer.GetFill(), 0); // not written twice
        buffer.Append("xy", 2);
    }
    EXPECT_TRUE(stream.writes.empty());
}

} // namespace ByteWriteBufferTestsDetail
