/*
 * Round trips, damaged input, misuse, ownership and the inflate limit of YZlibStream are checked
 * here against in-memory inner streams. Compress and Decompress each run one whole pass through a
 * YZlibStream over a BytesStream, and ZlibCompress gives reference output made by zlib itself.
 * Expected failures are caught as YException and told apart by message and code. The random
 * generators have fixed seeds, so a failing case repeats. The inflate limit is shared by the whole
 * process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/YException.h"
#include "io/streams/YZlibStream.h"
#include "testing/YExpectThrows.h"

namespace YZlibStreamTestsDetail {

// A stream over a byte string; it can be told to fail on writing, and it
// reports its destruction.
class BytesStream : public YStream {
public:
    explicit BytesStream(std::string data = {}) : data(std::move(data)) {}
    // The flag must outlive the stream, since it is written during destruction.
    ~BytesStream() override {
        if (destroyed) *destroyed = true;
    }
    // The failure comes before the append, so a refused write leaves data as it was.
    void Write(const void* bytes, int64_t size) override {
        if (failWrites) ThrowYException(YString::Static("Inner write failed."), 256);
        data.append(static_cast<const char*>(bytes), size_t(size));
    }
    // Gives a short count near the end and 0 once the data is used up. With 5 bytes held and
    // position 3, a request for 10 returns 2, and the next request returns 0.
    int64_t Read(void* buffer, int64_t size) override {
        const int64_t n = std::min<int64_t>(size, int64_t(data.size()) - position);
        if (n <= 0) return 0;
        data.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }
    void Flush() override { ++flushes; }

    std::string data;
    // Only Read moves this; Write appends at the end of data wherever the position stands.
    int64_t position = 0;
    int flushes = 0;
    // Can be switched on in the middle of a run, so that early writes succeed and later ones
    // throw.
    bool failWrites = false;
    bool* destroyed = nullptr;
};

// Compressible text-like data: words from a small vocabulary, with some
// random bytes mixed in so that the data is not trivially repetitive.
std::string SampleData(size_t size, uint32_t seed) {
    // The number of entries must match the modulus 10 used for picking a word below.
    static const char* const words[] = {"gain ",      "ratio ",     "attack ", "release ", "knee ",
                                        "threshold ", "sidechain ", "\n",      "makeup ",  "lookahead "};
    // The standard fixes the output sequence of mt19937, so a seed gives the same bytes on every
    // platform. Plain modulo keeps that property, which the library's distributions do not
    // promise.
    std::mt19937 random(seed);
    std::string data;
    while (data.size() < size) {
        if (random() % 8 == 0)
            data.push_back(char(random()));
        else
            data += words[random() % 10];
    }
    // The last word may overshoot: at size - 1, a ten-character word ends 9 bytes too far. Cutting
    // back gives the exact size the tests count on.
    data.resize(size);
    return data;
}

// The inner stream is declared before the compressor, so it is still alive when the compressor is
// destroyed.
std::string Compress(const std::string& data, int quality = 100, bool scramble = false) {
    BytesStream out;
    YZlibStream zlib;
    zlib.Init(&out, true, quality);
    zlib.SetScramble(scramble);
    zlib.Write(data.data(), int64_t(data.size()));
    // The compressor may hold output back until here, so out.data is a complete stream only after
    // this call.
    zlib.Finish();
    return out.data;
}

// Reads the whole decompressed data in chunks of the given size.
std::string Decompress(const std::string& compressed, int64_t piece = 65536, bool scramble = false) {
    BytesStream in(compressed);
    YZlibStream zlib;
    zlib.Init(&in, false, 100);
    zlib.SetScramble(scramble);
    std::string result;
    std::vector<char> buffer(static_cast<size_t>(piece));
    // Ends at the first read that delivers nothing. An exception from Read passes to the caller
    // and the partial result is lost, which the failure tests rely on.
    for (;;) {
        const int64_t n = zlib.Read(buffer.data(), piece);
        if (n <= 0) break;
        result.append(buffer.data(), size_t(n));
    }
    return result;
}

std::string ZlibCompress(const std::string& data, int level) {
    // compressBound is the worst case for this input, so one call is enough. compress2 then
    // replaces size with the length really written, and the string is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

// Restores the process-wide limit when a test ends.
struct InflateLimitGuard {
    // Saved at construction, so the guard must be declared before the test sets its own limit.
    int64_t saved = GetInflateLimit();
    ~InflateLimitGuard() { SetInflateLimit(saved); }
};

// The tests stand inside the namespace so that its helpers hide those of
// other test files in the same unity build.

TEST(YZlibStreamTests, HelloRoundTripAtQuality100) {
    BytesStream out;
    YZlibStream writer;
    writer.Init(&out, true, 100);
    writer.Write("hello", 5);
    writer.Finish();
    EXPECT_EQ(writer.GetPosition(), 5);
    ASSERT_GE(out.data.size(), 2u);
    // 0x78 0xDA is the zlib header for the strongest compression. Read as one big-endian number it
    // is 30938 = 31 * 998, and a valid header must be a multiple of 31.
    EXPECT_EQ(uint8_t(out.data[0]), 0x78);
    EXPECT_EQ(uint8_t(out.data[1]), 0xDA);

    BytesStream in(out.data);
    YZlibStream reader;
    reader.Init(&in, false, 100);
    char buffer[100];
    EXPECT_EQ(reader.Read(buffer, 100), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(reader.Read(buffer, 100), 0);
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_EQ(reader.GetPosition(), 5);
    EXPECT_EQ(reader.GetSubStream(), &in);
}

TEST(YZlibStreamTests, QualityMapsToTheZlibLevel) {
    const std::string data = SampleData(20000, 1);
    struct Case {
        int quality, level;
    };
    // The expected levels follow (quality - 1) / 10 in whole numbers, with quality held to 0 to
    // 100: 10 gives 0, 11 gives 1, 55 gives 5 and 91 gives 9. Values outside the range behave like
    // its nearest end.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{55, 5}, Case{91, 9},
                          Case{100, 9}, Case{250, 9}, Case{-40, 0}})
        EXPECT_EQ(Compress(data, c.quality), ZlibCompress(data, c.level)) << "quality " << c.quality;
}

TEST(YZlibStreamTests, RoundTripsInAnyPieceSizes) {
    const std::string data = SampleData(300000, 2);
    BytesStream out;
    YZlibStream writer;
    writer.Init(&out, true, 100);
    std::mt19937 random(5);
    size_t offset = 0;
    while (offset < data.size()) {
        // The piece can be 0 bytes long, so empty writes in the middle of a run are covered too.
        // The remainder caps the last piece so that it does not run past the data.
        const size_t piece = std::min<size_t>(random() % 9000, data.size() - offset);
        writer.Write(data.data() + offset, int64_t(piece));
        offset += piece;
    }
    writer.Finish();
    EXPECT_EQ(writer.GetPosition(), int64_t(data.size()));
    EXPECT_LT(out.data.size(), data.size() / 2);

    // 100000 divides the 300000 bytes exactly, so the end shows only in a further read that
    // returns 0; 1000000 asks for more than there is in the first read.
    for (int64_t piece : {1, 7, 4096, 100000, 1000000}) EXPECT_EQ(Decompress(out.data, piece), data) << piece;

    // Plain zlib data written elsewhere reads back, and ours inflates with zlib itself.
    EXPECT_EQ(Decompress(ZlibCompress(data, 6)), data);
    uLongf size = uLongf(data.size());
    std::string inflated(data.size(), '\0');
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(out.data.data()), uLong(out.data.size())),
              Z_OK);
    EXPECT_EQ(inflated, data);
}

TEST(YZlibStreamTests, EmptyInputGivesAValidStream) {
    const std::string compressed = Compress("");
    EXPECT_EQ(Decompress(compressed), "");
    BytesStream in(compressed);
    YZlibStream reader;
    reader.Init(&in, false, 100);
    char byte;
    // Asking for no bytes returns 0 without finding the end. A result of 0 therefore means the end
    // only when at least one byte was asked for.
    EXPECT_EQ(reader.Read(&byte, 0), 0);
    EXPECT_FALSE(reader.IsEnd());
    EXPECT_EQ(reader.Read(&byte, 1), 0);
    EXPECT_TRUE(reader.IsEnd());
}

TEST(YZlibStreamTests, TruncatedDataThrowsCodeZero) {
    const std::string compressed = Compress(SampleData(50000, 3));
    // The cuts leave nothing, half the header, the header alone, part of the deflate data,
    // everything but the four-byte checksum, and all but its last byte. Even with all the data
    // present, a missing checksum must fail.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(100), compressed.size() / 2,
                       compressed.size() - 4, compressed.size() - 1}) {
        const YException e = CaughtYException([&] { Decompress(compressed.substr(0, cut)); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.") << cut;
        // Truncation and damage share one message; the code alone separates them, 0 here and 256
        // for damaged data.
        EXPECT_EQ(e.GetCode(), 0) << cut;
    }
}

TEST(YZlibStreamTests, CorruptDataThrowsCode256) {
    const std::string data = SampleData(50000, 4);
    const std::string compressed = Compress(data);
    struct Case {
        size_t at;
        uint8_t xorMask;
    };
    // Header, a byte inside the deflate data, the Adler-32 trailer.
    for (const Case& c : {Case{0, 0xFF}, Case{1, 0x01}, Case{compressed.size() / 2, 0x5A},
                          Case{compressed.size() - 1, 0x01}, Case{compressed.size() - 3, 0x80}}) {
        std::string damaged = compressed;
        // A nonzero mask is sure to change the byte. In the header, 0x78 ^ 0xFF = 0x87 names a
        // method other than deflate, and 0xDA ^ 0x01 = 0xDB breaks the multiple-of-31 rule.
        damaged[c.at] = char(damaged[c.at] ^ c.xorMask);
        const YException e = CaughtYException([&] { Decompress(damaged); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.") << c.at;
        EXPECT_EQ(e.GetCode(), 256) << c.at;
    }
}

TEST(YZlibStreamTests, RandomDamageNeverEscapesAsAnythingButYException) {
    const std::string compressed = Compress(SampleData(20000, 6));
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = compressed;
        // Makes 1 to 4 changes with masks from 1 to 255. Two of them may hit the same byte and
        // cancel out, so a round can end with intact data.
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[random() % damaged.size()] ^= char(1 + random() % 255);
        // Decoding without an exception is accepted as well. An exception of another type is not
        // caught here and fails the test.
        try {
            Decompress(damaged, 1000);
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), "Source compressed stream has invalid content.");
        }
    }
}

TEST(YZlibStreamTests, InitOnAnUnfinishedCompressorThrows) {
    BytesStream out, other;
    YZlibStream writer;
    writer.Init(&out, true, 100);
    writer.Write("abc", 3);
    // The refused Init must leave the first run untouched: the later Finish still completes "abc"
    // in out, and other receives "xyz" alone.
    const YException e = CaughtYException([&] { writer.Init(&other, true, 100); });
    EXPECT_EQ(e.GetMessage().ToUtf8(), "ZLIB stream has not been terminated.");
    EXPECT_EQ(e.GetCode(), 256);
    EXPECT_EQ(CaughtYException([&] { writer.Terminate(); }).GetCode(), 256);
    writer.Finish();
    writer.Init(&other, true, 100);
    writer.Write("xyz", 3);
    writer.Finish();
    writer.Terminate();
    EXPECT_EQ(Decompress(out.data), "abc");
    EXPECT_EQ(Decompress(other.data), "xyz");
}

TEST(YZlibStreamTests, ScrambledDataNeedsTheScrambleFlagToRead) {
    const std::string data = SampleData(40000, 7);
    const std::string scrambled = Compress(data, 100, true);
    // Scrambling keeps the length and changes only byte values.
    EXPECT_EQ(scrambled.size(), Compress(data).size());
    EXPECT_NE(scrambled, Compress(data));
    EXPECT_EQ(Decompress(scrambled, 333, true), data);
    // A missing flag has no error of its own; the scrambled bytes are reported like damaged data.
    EXPECT_EQ(CaughtYException([&] { Decompress(scrambled); }).GetMessage().ToUtf8(),
              "Source compressed stream has invalid content.");

    // The key restarts at each Init, so one stream reads two runs alike.
    BytesStream in(scrambled), again(scrambled);
    YZlibStream reader;
    std::string first(data.size(), '\0'), second(data.size(), '\0');
    reader.Init(&in, false, 100);
    reader.SetScramble(true);
    EXPECT_EQ(reader.Read(first.data(), int64_t(first.size())), int64_t(data.size()));
    // SetScramble is not called again, so this also shows that the flag outlasts Init.
    reader.Init(&again, false, 100);
    EXPECT_EQ(reader.Read(second.data(), int64_t(second.size())), int64_t(data.size()));
    EXPECT_EQ(first, data);
    EXPECT_EQ(second, data);
}

TEST(YZlibStreamTests, ZipBombStopsAtTheInflateLimit) {
    InflateLimitGuard guard;
    // Holds only while no earlier test has left another limit behind.
    EXPECT_EQ(GetInflateLimit(), int64_t(256) << 20);
    const std::string bomb = ZlibCompress(std::string(4 << 20, '\0'), 9); // about 4 KB in, 4 MiB out
    ASSERT_LT(bomb.size(), 8192u);

    SetInflateLimit(1 << 20);
    // The small piece reaches the 1 MiB limit after 16 reads, while the large one asks for more
    // than the limit in a single read.
    for (int64_t piece : {int64_t(65536), int64_t(8) << 20}) {
        const YException e = CaughtYException([&] { Decompress(bomb, piece); });
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Decompressed data exceeds the size limit.") << piece;
        EXPECT_EQ(e.GetCode(), 256);
    }
    // Exactly at the limit is allowed, and so is the largest limit.
    for (int64_t limit : {int64_t(4) << 20, INT64_MAX}) {
        // INT64_MAX is the edge case for arithmetic on the limit, since anything added to it would
        // overflow.
        SetInflateLimit(limit);
        EXPECT_EQ(Decompress(bomb, int64_t(8) << 20).size(), size_t(4 << 20)) << limit;
    }
}

TEST(YZlibStreamTests, ZipBombStopsAtTheDefaultLimit) {
    // 257 MiB of zeros in well under a megabyte.
    BytesStream out;
    YZlibStream writer;
    // Quality 11 is level 1, the lowest that really compresses, which keeps 257 MiB quick to
    // write.
    writer.Init(&out, true, 11);
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 257; ++i) writer.Write(zeros.data(), int64_t(zeros.size()));
    writer.Finish();
    ASSERT_LT(out.data.size(), size_t(2) << 20);

    BytesStream in(out.data);
    YZlibStream reader;
    reader.Init(&in, false, 100);
    std::vector<char> buffer(1 << 20);
    int64_t delivered = 0;
    const YException e = CaughtYException([&] {
        // Only the exception ends this loop. A read that throws adds nothing to delivered, so the
        // total counts just the bytes handed over before the limit struck.
        for (;;) delivered += reader.Read(buffer.data(), int64_t(buffer.size()));
    });
    EXPECT_EQ(e.GetMessage().ToUtf8(), "Decompressed data exceeds the size limit.");
    EXPECT_EQ(delivered, GetInflateLimit());
}

TEST(YZlibStreamTests, DestructorsNeverThrowAndReleaseOwnedStreams) {
    bool destroyed = false;
    {
        // An unfinished compressor whose inner stream already fails.
        auto* inner = new BytesStream;
        inner->destroyed = &destroyed;
        YZlibStream writer;
        writer.Init(inner, true, 100);
        // From here the writer deletes inner, so the test must not.
        writer.SetOwnsInner(true);
        writer.Write(SampleData(100000, 8).data(), 100000);
        // Switched on only now, so the earlier writes succeed and the failure strikes in Finish.
        // The destructor then meets the same failing stream while the compressor is still
        // unfinished.
        inner->failWrites = true;
        EXPECT_EQ(CaughtYException([&] { writer.Finish(); }).GetMessage().ToUtf8(), "Inner write failed.");
    }
    // An exception leaving the destructor would have ended the program before this line.
    EXPECT_TRUE(destroyed);
    {
        // A reader abandoned halfway.
        BytesStream in(Compress(SampleData(100000, 9)));
        YZlibStream reader;
        reader.Init(&in, false, 100);
        char buffer[10];
        EXPECT_EQ(reader.Read(buffer, 10), 10);
    }
    {
        // Init replaces an owned stream of the previous run.
        bool firstDestroyed = false;
        auto* first = new BytesStream(Compress("x"));
        first->destroyed = &firstDestroyed;
        BytesStream second;
        YZlibStream stream;
        stream.Init(first, false, 100);
        stream.SetOwnsInner(true);
        stream.Init(&second, true, 100);
        EXPECT_TRUE(firstDestroyed);
        // Init also resets ownership. If the flag carried over, the stream would delete second,
        // which lives on the stack.
        EXPECT_FALSE(stream.GetOwnsInner());
    }
}

TEST(YZlibStreamTests, MisuseThrowsInsteadOfCrashing) {
    YZlibStream idle;
    char byte = 0;
    EXPECT_EQ(CaughtYException([&] { idle.Read(&byte, 1); }).GetCode(), 258);
    EXPECT_EQ(CaughtYException([&] { idle.Write(&byte, 1); }).GetCode(), 258);
    // The negative size is reported ahead of the missing Init, hence 0 and not 258.
    EXPECT_EQ(CaughtYException([&] { idle.Write(&byte, -1); }).GetCode(), 0);
    // Without a run these three calls must simply return; an exception would fail the test.
    idle.Finish();
    idle.Flush();
    idle.Terminate();
    idle.Init(nullptr, true, 100);
    EXPECT_EQ(idle.GetSubStream(), nullptr);

    BytesStream in(Compress("abc")), out;
    YZlibStream reader, writer;
    reader.Init(&in, false, 100);
    writer.Init(&out, true, 100);
    // Code 1 marks a call in the wrong direction, as opposed to 258 for a stream without Init.
    EXPECT_EQ(CaughtYException([&] { reader.Write(&byte, 1); }).GetCode(), 1);
    EXPECT_EQ(CaughtYException([&] { writer.Read(&byte, 1); }).GetCode(), 1);
    reader.Flush();
    // Flushing a reader is passed on to the inner stream exactly once.
    EXPECT_EQ(in.flushes, 1);
    writer.Finish();
}

TEST(YZlibStreamTests, ForwardSeekSkipsDecompressedBytes) {
    const std::string data = SampleData(10000, 10);
    BytesStream in(Compress(data));
    YZlibStream reader;
    reader.Init(&in, false, 100);
    reader.Seek(5000, 0);
    char buffer[16];
    EXPECT_EQ(reader.Read(buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), data.substr(5000, 16));
    // The reader stands at 5016 after the 16 bytes, so offset 0 lies behind it, and going
    // backwards is refused.
    EXPECT_EQ(CaughtYException([&] { reader.Seek(0, 0); }).GetCode(), 1);
}

} // namespace YZlibStreamTestsDetail
