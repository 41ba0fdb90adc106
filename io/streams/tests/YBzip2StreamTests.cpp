/*
 * Exercises YBzip2Stream in both directions over BytesStream, an in-memory inner stream that
 * counts flushes and can refuse writes. Init fixes the direction and the inner stream; a
 * compressor must be finished before its output is complete and before it may be given another
 * stream. Compress and Decompress wrap that order, so tests can cut, damage or limit the bytes in
 * between. Errors are compared by code as well as message, since cut and altered data share one
 * message.
 */
#include <gtest/gtest.h>

#include <bzlib.h>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YBzip2Stream.h"
#include "io/streams/YZlibStream.h"
#include "testing/YExpectThrows.h"

namespace YBzip2StreamTestsDetail {

// A stream over a byte string; it can be told to fail on writing.
class BytesStream : public YStream {
public:
    explicit BytesStream(std::string data = {}) : data(std::move(data)) {}
    void Write(const void* bytes, int64_t size) override {
        if (failWrites) ThrowYException(YString::Static("Inner write failed."), 256);
        data.append(static_cast<const char*>(bytes), size_t(size));
    }
    int64_t Read(void* buffer, int64_t size) override {
        const int64_t n = std::min<int64_t>(size, int64_t(data.size()) - position);
        if (n <= 0) return 0;
        data.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }
    void Flush() override { ++flushes; }

    std::string data;
    // Moved by Read alone; writes append to data whatever its value.
    int64_t position = 0;
    int flushes = 0;
    bool failWrites = false;
};

std::string SampleData(size_t size, uint32_t seed) {
    static const char* const words[] = {"preset ", "bank ", "knob ", "meter ", "\n", "skin ", "curve "};
    // The standard fixes the output of mt19937, so a seed gives the same bytes in every run. About
    // one draw in eight adds a raw byte, which keeps the text from compressing too easily.
    std::mt19937 random(seed);
    std::string data;
    while (data.size() < size) {
        if (random() % 8 == 0)
            data.push_back(char(random()));
        else
            data += words[random() % 7];
    }
    // The last word may overshoot the size.
    data.resize(size);
    return data;
}

std::string Compress(const std::string& data, int quality = 100) {
    BytesStream out;
    YBzip2Stream bzip2;
    bzip2.Init(&out, true, quality);
    bzip2.Write(data.data(), int64_t(data.size()));
    bzip2.Finish();
    return out.data;
}

std::string Decompress(const std::string& compressed, int64_t piece = 65536) {
    BytesStream in(compressed);
    YBzip2Stream bzip2;
    bzip2.Init(&in, false, 100);
    std::string result;
    std::vector<char> buffer(static_cast<size_t>(piece));
    for (;;) {
        const int64_t n = bzip2.Read(buffer.data(), piece);
        // Zero ends the data; damage arrives as an exception and passes on to the caller.
        if (n <= 0) break;
        result.append(buffer.data(), size_t(n));
    }
    return result;
}

// The inflate limit is set through free functions and outlasts a test, so the destructor restores
// it even when an ASSERT returns early. Make the guard before calling SetInflateLimit, as it saves
// the value found at that moment.
struct InflateLimitGuard {
    int64_t saved = GetInflateLimit();
    ~InflateLimitGuard() { SetInflateLimit(saved); }
};

// The tests stand inside the namespace so that its helpers hide those of
// other test files in the same unity build.

TEST(YBzip2StreamTests, RoundTripsWithSignatureAndBlockSize) {
    const std::string data = SampleData(200000, 1);
    BytesStream out;
    YBzip2Stream writer;
    writer.Init(&out, true, 100);
    for (size_t offset = 0; offset < data.size(); offset += 7001)
        writer.Write(data.data() + offset, int64_t(std::min<size_t>(7001, data.size() - offset)));
    writer.Finish();
    writer.Terminate();
    EXPECT_EQ(writer.GetPosition(), int64_t(data.size()));
    EXPECT_EQ(out.data.substr(0, 4), "BZh9");

    for (int64_t piece : {1, 4096, 1000000}) EXPECT_EQ(Decompress(out.data, piece), data) << piece;

    BytesStream in(out.data);
    YBzip2Stream reader;
    reader.Init(&in, false, 100);
    std::string all(data.size() + 10, '\0');
    // Asks for 10 bytes more than exist; the reader returns what there is and then reports the
    // end.
    EXPECT_EQ(reader.Read(all.data(), int64_t(all.size())), int64_t(data.size()));
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_EQ(reader.GetPosition(), int64_t(data.size()));
    EXPECT_EQ(reader.Read(all.data(), 1), 0);
    EXPECT_EQ(reader.GetSubStream(), &in);

    // Data compressed by the library directly reads back too.
    std::string direct(data.size() + 1000, '\0');
    // bzlib takes the capacity in size and leaves the compressed length there. The block size of 3
    // differs from the 9 above, yet the same reader settings must cope with it.
    unsigned size = unsigned(direct.size());
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(direct.data(), &size, const_cast<char*>(data.data()),
                                       unsigned(data.size()), 3, 0, 30),
              BZ_OK);
    direct.resize(size);
    EXPECT_EQ(Decompress(direct), data);
}

TEST(YBzip2StreamTests, QualityGivesTheBlockSize) {
    struct Case {
        int quality;
        const char* signature;
    };
    for (const Case& c : {Case{11, "BZh1"}, Case{55, "BZh5"}, Case{91, "BZh9"}, Case{200, "BZh9"}})
        EXPECT_EQ(Compress("abc", c.quality).substr(0, 4), c.signature) << c.quality;
    // The cases fit (quality - 1) / 10 in whole numbers, capped at 9: 55 gives 54 / 10 = 5,
    // whereas 10 gives 0. bzlib accepts block sizes from 1 to 9, so 10 and below must fail in
    // Init.
    for (int quality : {10, 1, 0, -50}) {
        BytesStream out;
        YBzip2Stream writer;
        const YException e = CaughtYException([&] { writer.Init(&out, true, quality); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Could not initialize deflating.") << quality;
        EXPECT_EQ(e.GetCode(), 257);
    }
}

TEST(YBzip2StreamTests, DamagedDataThrowsInvalidContent) {
    const std::string compressed = Compress(SampleData(30000, 2));
    // Cut input carries code 0 and altered input code 256. Losing just the final byte counts as
    // damage, and so does empty input.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), compressed.size() / 2, compressed.size() - 1}) {
        const YException e = CaughtYException([&] { Decompress(compressed.substr(0, cut)); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.") << cut;
        EXPECT_EQ(e.GetCode(), 0) << cut;
    }
    // The signature, a byte of the block header (its CRC), a byte in the middle.
    for (size_t at : {size_t(0), size_t(12), compressed.size() / 2}) {
        std::string damaged = compressed;
        damaged[at] = char(damaged[at] ^ 0x21);
        const YException e = CaughtYException([&] { Decompress(damaged); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.") << at;
        EXPECT_EQ(e.GetCode(), 256) << at;
    }
    std::mt19937 random(3);
    for (int round = 0; round < 100; ++round) {
        std::string damaged = compressed;
        // Offsets start at 4 to spare the signature, and the mask runs from 1 to 255, so the byte
        // is sure to change.
        damaged[4 + random() % (damaged.size() - 4)] ^= char(1 + random() % 255);
        // A round that decompresses without an exception passes too; what fails the test is
        // another message or another kind of exception.
        try {
            Decompress(damaged, 5000);
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.");
        }
    }
}

TEST(YBzip2StreamTests, InitOnAnUnfinishedCompressorThrows) {
    BytesStream out, other;
    YBzip2Stream writer;
    writer.Init(&out, true, 100);
    writer.Write("abc", 3);
    const YException e = CaughtYException([&] { writer.Init(&other, true, 100); });
    EXPECT_EQ(e.GetMessage().ToUtf8(), "BZIP2 stream has not been terminated.");
    EXPECT_EQ(e.GetCode(), 256);
    // The refused Init must leave the first job intact: the writer still finishes "abc" into out
    // and can then start on other.
    writer.Finish();
    writer.Init(&other, true, 100);
    writer.Write("xyz", 3);
    writer.Finish();
    EXPECT_EQ(Decompress(out.data), "abc");
    EXPECT_EQ(Decompress(other.data), "xyz");
}

TEST(YBzip2StreamTests, BombStopsAtTheInflateLimit) {
    InflateLimitGuard guard;
    const std::string bomb = Compress(std::string(8 << 20, 'A'));
    ASSERT_LT(bomb.size(), 4096u);
    SetInflateLimit(1 << 20);
    // With 4096-byte pieces, 1 MiB is reached after 256 reads, so the limit has to count the total
    // over reads; the 16 MiB piece meets it within one call.
    for (int64_t piece : {int64_t(4096), int64_t(16) << 20}) {
        const YException e = CaughtYException([&] { Decompress(bomb, piece); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Decompressed data exceeds the size limit.") << piece;
        EXPECT_EQ(e.GetCode(), 256);
    }
    // A limit equal to the data size lets all 8 MiB through.
    SetInflateLimit(8 << 20);
    EXPECT_EQ(Decompress(bomb).size(), size_t(8 << 20));
}

TEST(YBzip2StreamTests, DestructorsNeverThrowAndMisuseThrows) {
    {
        BytesStream out;
        YBzip2Stream writer;
        writer.Init(&out, true, 100);
        writer.Write(SampleData(50000, 4).data(), 50000);
        out.failWrites = true;
        // writer is destroyed before out, while the inner stream still refuses writes. Its
        // destructor must let no error escape, because an exception leaving a destructor ends the
        // process.
        EXPECT_EQ(CaughtYException([&] { writer.Finish(); }).GetMessage().ToUtf8(), "Inner write failed.");
    }
    {
        BytesStream in(Compress(SampleData(50000, 5)));
        YBzip2Stream reader;
        reader.Init(&in, false, 100);
        char buffer[10];
        EXPECT_EQ(reader.Read(buffer, 10), 10);
        reader.Flush();
        EXPECT_EQ(in.flushes, 1);
        EXPECT_EQ(CaughtYException([&] { reader.Write(buffer, 1); }).GetCode(), 1);
    }
    // Without Init, Read and Write are refused with 258, whereas Finish and Terminate simply
    // return.
    YBzip2Stream idle;
    char byte = 0;
    EXPECT_EQ(CaughtYException([&] { idle.Read(&byte, 1); }).GetCode(), 258);
    EXPECT_EQ(CaughtYException([&] { idle.Write(&byte, 1); }).GetCode(), 258);
    idle.Finish();
    idle.Terminate();
}

} // namespace YBzip2StreamTestsDetail
