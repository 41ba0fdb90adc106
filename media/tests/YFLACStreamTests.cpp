/*
 * Encodes float sample buffers to FLAC in memory, decodes them again, and checks that the audio
 * survives and that bad input ends in a YException. The round trips take one path: FillSines makes
 * a buffer, WriteFLACStream encodes it, the stream is sought back to the first FLAC byte, and
 * ReadFLACStream decodes into another buffer. That seek is needed because both calls work from the
 * stream's current position. The stream classes at the top stand in where a test needs the storage
 * to fail or to refuse a call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YFLACStream.h"
#include "testing/YExpectThrows.h"

namespace YFLACStreamTestsDetail {

// A buffer of channels x frames with a different sine per channel.
void FillSines(YAudioSampleBuffer& buffer, int32_t channels, int64_t frames, int32_t depth) {
    buffer.Setup(channels, 44100, frames, true);
    buffer.bitDepth = depth;
    // Channel c runs c + 1 times as fast as channel 0, so swapped or doubled channels show up as
    // errors.
    for (int32_t c = 0; c < channels; ++c)
        for (int64_t i = 0; i < frames; ++i)
            buffer.GetChannel(c)[i] = float(0.9 * std::sin(0.01 * double(i) * (c + 1)));
}

// A memory stream that gives out after limit bytes, as a file does when the
// disk fails or a decompressing stream when memory runs out: reads stop
// short at the limit and the next one throws, a write past it throws.
class FailingStream : public YMemoryStream {
public:
    FailingStream(const std::vector<uint8_t>& data, int64_t limit, bool ownException)
        : limit(limit), ownException(ownException) {
        // The base class's Write is named outright, because the override below would throw for
        // data that goes past the limit. Empty data is skipped, as its pointer may be null.
        if (!data.empty()) YMemoryStream::Write(data.data(), int64_t(data.size()));
        Seek(0, 0);
    }
    int64_t Read(void* buffer, int64_t size) override {
        // With a limit of 2000 and the position at 1900, a read of 500 bytes asks for 100; the
        // next one finds the position at 2000 and throws.
        if (GetPosition() >= limit) GiveOut();
        return YMemoryStream::Read(buffer, std::min(size, limit - GetPosition()));
    }
    void Write(const void* data, int64_t size) override {
        // A write is refused whole: at position 1990 with a limit of 2000, 10 bytes fit exactly,
        // while 20 throw before any is stored.
        if (GetPosition() + size > limit) GiveOut();
        YMemoryStream::Write(data, size);
    }

private:
    void GiveOut() {
        if (ownException) ThrowYException(YString::Static("The disk gave out."), YException::kOpen);
        throw std::bad_alloc();
    }
    int64_t limit;
    bool ownException;
};

// A memory stream whose seeks, or whose position queries after the first,
// run out of memory: the encoder seeks and asks the position only from its
// callbacks, to rewrite the header.
class UnplaceableStream : public YMemoryStream {
public:
    explicit UnplaceableStream(bool failTell) : failTell(failTell) {}
    int64_t Seek(int64_t offset, int32_t origin) override {
        // With failTell false each seek throws and position queries work; with failTell true seeks
        // work and the second position query throws.
        if (!failTell) throw std::bad_alloc();
        return YMemoryStream::Seek(offset, origin);
    }
    int64_t GetPosition() override {
        if (failTell && ++positions > 1) throw std::bad_alloc();
        return YMemoryStream::GetPosition();
    }

private:
    bool failTell;
    int positions = 0;
};

// Streams that cannot go back: one that cannot seek (its own refusal), and
// one that only takes writes, as a pipe or a socket does.
class UnseekableStream : public YMemoryStream {
public:
    int64_t Seek(int64_t, int32_t) override { NotImplemented("seek in a stream"); }
};
class WriteOnlyStream : public YStream {
public:
    void Write(const void* data, int64_t size) override {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data),
                     static_cast<const uint8_t*>(data) + size);
    }
    std::vector<uint8_t> bytes;
};

// What a stream's failure inside a FLAC callback must come out as.
struct StreamFailure {
    const char* what;
    int64_t limit;
    bool ownException;
    // The text the codec call must report, even when ownException makes the stream throw a
    // YException with a text of its own.
    const char* message;
};

} // namespace YFLACStreamTestsDetail

using namespace YFLACStreamTestsDetail;

TEST(YFLACStreamTests, RoundTripsAtTheDepthTheBufferAsksFor) {
    struct Case {
        int32_t channels;
        int32_t depth;
        int32_t bitsRead;
        double step;
    };
    // A buffer asking for 32 bits reads back as 24, while 16 and 24 are kept. The largest error
    // allowed is a little over one integer step: 1/32765 against 1/32767 for 16 bits, 1/8388605
    // against 1/8388607 for 24.
    const Case cases[] = {{1, 32, 24, 1 / 8388605.0}, {2, 16, 16, 1 / 32765.0}, {1, 24, 24, 1 / 8388605.0}};
    for (const Case& c : cases) {
        YAudioSampleBuffer source;
        FillSines(source, c.channels, 10000, c.depth);
        YMemoryStream stream;
        WriteFLACStream(source, stream);
        EXPECT_EQ(std::memcmp(stream.GetData(), "fLaC", 4), 0);
        stream.Seek(0, 0);
        YAudioSampleBuffer read;
        // The last argument limits the length, and 0 means no limit: all 10000 frames come back.
        ReadFLACStream(read, stream, 0);
        ASSERT_EQ(read.GetChannelCount(), c.channels) << c.depth;
        ASSERT_EQ(read.GetLength(), 10000) << c.depth;
        EXPECT_EQ(read.sampleRate, 44100);
        EXPECT_EQ(read.bitDepth, c.bitsRead);
        double worst = 0;
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int64_t i = 0; i < 10000; ++i)
                worst = std::max(worst, std::fabs(double(read.GetChannel(ch)[i]) - source.GetChannel(ch)[i]));
        EXPECT_LE(worst, c.step) << c.depth;
    }
}

TEST(YFLACStreamTests, HoldsValuesPastFullScaleAndWritesNaNAsZero) {
    // The large values must be clamped before they become integers, since 1e30 would not fit one.
    // NaN needs its own handling, because every ordered comparison with it is false and a plain
    // clamp may let it through.
    float values[] = {2.0f, -7.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f, 0.5f};
    float* channel = values;
    YAudioSampleBuffer source;
    source.AttachExternal(&channel, 1, 5, 0);
    YMemoryStream stream;
    WriteFLACStream(source, stream);
    stream.Seek(0, 0);
    YAudioSampleBuffer read;
    ReadFLACStream(read, stream, 0);
    ASSERT_EQ(read.GetLength(), 5);
    const float expected[] = {1, -1, 0, 1, 0.5f};
    // The tolerance of 1e-6 is finer than a 16-bit step (about 3e-5), so the audio must be stored
    // at more than 16 bits.
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(read.GetChannel(0)[i], expected[i], 1e-6) << i;
}

TEST(YFLACStreamTests, WritesAfterWhatTheStreamHoldsAndReadsFromItsPosition) {
    YAudioSampleBuffer source;
    FillSines(source, 1, 5000, 32);
    YMemoryStream stream;
    // The FLAC data starts at offset 4 here, so the encoder must count from there when it goes
    // back to its header; counting from 0 would overwrite these bytes.
    stream.Write("head", 4);
    WriteFLACStream(source, stream);
    // Once the header is rewritten the position must be back at the end, so that a caller can go
    // on appending.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    stream.Seek(4, 0);
    YAudioSampleBuffer read;
    ReadFLACStream(read, stream, 0);
    EXPECT_EQ(read.GetLength(), 5000);
}

TEST(YFLACStreamTests, StopsAtTheLengthLimit) {
    YAudioSampleBuffer source;
    FillSines(source, 2, 20000, 16);
    YMemoryStream stream;
    WriteFLACStream(source, stream);
    // 8193 is one more than 2 x 4096, so the cut need not fall on a round block boundary. 30000
    // lies past the end and must yield the 20000 frames without an error.
    for (int64_t limit : {int64_t(1), int64_t(8193), int64_t(20000), int64_t(30000)}) {
        stream.Seek(0, 0);
        YAudioSampleBuffer read;
        ReadFLACStream(read, stream, limit);
        EXPECT_EQ(read.GetLength(), std::min<int64_t>(limit, 20000)) << limit;
        EXPECT_EQ(read.GetChannelCount(), 2) << limit;
        EXPECT_NEAR(read.GetChannel(1)[0], source.GetChannel(1)[0], 1e-4) << limit;
    }
}

TEST(YFLACStreamTests, DamagedOrMissingDataThrowsAndLeavesTheBufferEmpty) {
    YAudioSampleBuffer source;
    FillSines(source, 1, 9000, 32);
    YMemoryStream good;
    WriteFLACStream(source, good);
    const std::vector<uint8_t> bytes(good.GetData(), good.GetData() + good.GetSize());
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    // 42 bytes are the 4-byte marker, a 4-byte block header and the 34 bytes of STREAMINFO, so the
    // third case has a valid header and no audio.
    std::vector<Case> cases = {{"empty", {}},
                               {"not FLAC", std::vector<uint8_t>(300, 0x41)},
                               {"the header alone", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 42)}};
    // A flipped byte in the first frame breaks its checksum.
    std::vector<uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x5A;
    cases.push_back({"a flipped byte", flipped});
    // Cut where the second frame's sync code starts: the first frame decodes
    // whole, and only the header's frame count tells that the rest is gone.
    std::vector<size_t> frames;
    // The search starts past those 42 bytes. A frame opens with 0xFF and then 0xF8 or 0xF9; the
    // mask 0xFE ignores the last bit, which tells fixed from variable block sizes.
    for (size_t at = 42; at + 1 < bytes.size(); ++at)
        if (bytes[at] == 0xFF && (bytes[at + 1] & 0xFE) == 0xF8) frames.push_back(at);
    ASSERT_GE(frames.size(), 2u);
    cases.push_back({"cut between frames", std::vector<uint8_t>(bytes.begin(), bytes.begin() + frames[1])});
    for (Case& c : cases) {
        YMemoryStream stream(c.data.data(), int64_t(c.data.size()));
        YAudioSampleBuffer read;
        // The buffer starts with 10 frames, so a length of 0 afterwards shows that the failed read
        // emptied it.
        read.Setup(1, 48000, 10, true);
        ExpectThrows([&] { ReadFLACStream(read, stream, 0); }, "Could not load FLAC file.");
        EXPECT_EQ(read.GetLength(), 0) << c.what;
    }
}

TEST(YFLACStreamTests, TheMarkerMustOpenTheStreamAfterID3v2Tags) {
    // A memory stream that counts the bytes read from it.
    struct CountingStream : YMemoryStream {
        using YMemoryStream::YMemoryStream;
        int64_t Read(void* buffer, int64_t size) override {
            const int64_t n = YMemoryStream::Read(buffer, size);
            read += std::max<int64_t>(n, 0);
            return n;
        }
        int64_t read = 0;
    };
    YAudioSampleBuffer source;
    FillSines(source, 1, 3000, 16);
    YMemoryStream good;
    WriteFLACStream(source, good);
    const std::vector<uint8_t> flac(good.GetData(), good.GetData() + good.GetSize());
    // An ID3v2 tag of size bytes (a footer too with flag 0x10).
    auto tag = [](uint8_t flags, int32_t size) {
        // The size is stored as four 7-bit groups, the high one first: 300 gives 0, 0, 2, 44, as 2
        // x 128 + 44 = 300.
        std::vector<uint8_t> t = {'I',
                                  'D',
                                  '3',
                                  4,
                                  0,
                                  flags,
                                  uint8_t(size >> 21 & 0x7F),
                                  uint8_t(size >> 14 & 0x7F),
                                  uint8_t(size >> 7 & 0x7F),
                                  uint8_t(size & 0x7F)};
        // The stored size leaves out the 10-byte header and the footer: tag(0x10, 20) takes 10 +
        // 20 + 10 = 40 bytes, and skipping only 30 would miss what follows.
        t.resize(t.size() + size_t(size) + (flags & 0x10 ? 10 : 0), 0x33);
        return t;
    };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool loads;
    };
    // Junk of a few mebibytes: refused after its first bytes, not searched.
    const std::vector<uint8_t> junk(4 << 20, 0x41);
    // The tag claims 1048576 bytes but its case keeps 64, the header and 54 more, so skipping it
    // runs past the end of the stream.
    const std::vector<uint8_t> longTag = tag(0, 1 << 20);
    // In the last case a size byte has its top bit set, which no 7-bit group can have, so the load
    // fails although good FLAC data follows.
    Case cases[] = {
        {"plain", flac, true},
        {"after a tag", join({tag(0, 300), flac}), true},
        {"after a tag with a footer and a second tag", join({tag(0x10, 20), tag(0, 0), flac}), true},
        {"junk", junk, false},
        {"junk before the marker", join({junk, flac}), false},
        {"junk between a tag and the marker", join({tag(0, 16), junk, flac}), false},
        {"a tag longer than the stream", std::vector<uint8_t>(longTag.begin(), longTag.begin() + 64), false},
        {"a tag with a size byte past 7 bits", join({{'I', 'D', '3', 4, 0, 0, 0, 0, 0x80, 0}, flac}), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingStream stream(c.data.data(), int64_t(c.data.size()));
        YAudioSampleBuffer read;
        if (c.loads) {
            ReadFLACStream(read, stream, 0);
            EXPECT_EQ(read.GetLength(), 3000) << c.what;
            continue;
        }
        ExpectThrows([&] { ReadFLACStream(read, stream, 0); }, "Could not load FLAC file.");
        EXPECT_EQ(read.GetLength(), 0) << c.what;
        // The junk is 4194304 bytes long, so a reader that hunts through it for a sync code breaks
        // this bound of 65536.
        EXPECT_LT(stream.read, 64 * 1024) << c.what;
    }
}

TEST(YFLACStreamTests, AnEmptyBufferCannotBeEncoded) {
    YAudioSampleBuffer empty;
    YMemoryStream stream;
    ExpectThrows([&] { WriteFLACStream(empty, stream); }, "Error initializing FLAC encoder.");
}

TEST(YFLACStreamTests, AStreamFailingInsideTheDecoderThrowsAYExceptionAndLeavesTheBufferEmpty) {
    YAudioSampleBuffer source;
    FillSines(source, 2, 20000, 16);
    YMemoryStream good;
    WriteFLACStream(source, good);
    const std::vector<uint8_t> bytes(good.GetData(), good.GetData() + good.GetSize());
    const int64_t middle = int64_t(bytes.size()) / 2;
    // Limit 0 throws on the very first read, before the marker; the middle limit lets the header
    // through, so the failure comes once audio is being decoded.
    for (const StreamFailure& c :
         {StreamFailure{"out of memory at once", 0, false, "Could not load FLAC file."},
          StreamFailure{"out of memory mid frame", middle, false, "Could not load FLAC file."},
          StreamFailure{"its own failure mid frame", middle, true, "Could not load FLAC file."}}) {
        FailingStream stream(bytes, c.limit, c.ownException);
        YAudioSampleBuffer read;
        read.Setup(1, 48000, 10, true);
        ExpectThrows([&] { ReadFLACStream(read, stream, 0); }, c.message);
        EXPECT_EQ(read.GetLength(), 0) << c.what;
        EXPECT_EQ(read.GetChannelCount(), 0) << c.what;
    }
}

TEST(YFLACStreamTests, AStreamFailingInsideTheEncoderThrowsAYException) {
    YAudioSampleBuffer source;
    FillSines(source, 2, 20000, 16);
    // The message tells how far the encoder got: at limit 0 the first header write fails, while
    // 2000 bytes have room for the header, so a frame fails instead.
    for (const StreamFailure& c :
         {StreamFailure{"out of memory at the header", 0, false, "Error initializing FLAC encoder."},
          StreamFailure{"out of memory at a frame", 2000, false, "Error encoding FLAC stream."},
          StreamFailure{"its own failure at a frame", 2000, true, "Error encoding FLAC stream."}}) {
        FailingStream stream({}, c.limit, c.ownException);
        ExpectThrows([&] { WriteFLACStream(source, stream); }, c.message);
    }
    // Memory attached by the caller that the stream cannot outgrow.
    std::vector<uint8_t> room(1000);
    YMemoryStream fixed(room.data(), int64_t(room.size()));
    ExpectThrows([&] { WriteFLACStream(source, fixed); }, "Error encoding FLAC stream.");
}

TEST(YFLACStreamTests, AStreamFailingToSeekOrTellInsideTheEncoderThrowsAYException) {
    YAudioSampleBuffer source;
    FillSines(source, 2, 20000, 16);
    for (bool failTell : {false, true}) {
        UnplaceableStream stream(failTell);
        // The failure starts as a std::bad_alloc, so this passes only if it has become a
        // YException on the way out; the text is left open.
        EXPECT_THROW(WriteFLACStream(source, stream), YException) << (failTell ? "tell" : "seek");
    }
}

TEST(YFLACStreamTests, WritesIntoAStreamThatCannotSeek) {
    YAudioSampleBuffer source;
    FillSines(source, 2, 20000, 16);
    YMemoryStream seekable;
    WriteFLACStream(source, seekable);
    UnseekableStream unseekable;
    WriteOnlyStream writeOnly;
    for (YStream* stream : {static_cast<YStream*>(&unseekable), static_cast<YStream*>(&writeOnly)}) {
        WriteFLACStream(source, *stream);
        std::vector<uint8_t> bytes = writeOnly.bytes;
        if (stream == &unseekable)
            bytes.assign(unseekable.GetData(), unseekable.GetData() + unseekable.GetSize());
        // The same audio; only the header's frame sizes and checksum stay unset.
        ASSERT_GT(bytes.size(), 42u);
        YMemoryStream written(bytes.data(), int64_t(bytes.size()));
        YAudioSampleBuffer read, expected;
        ReadFLACStream(read, written, 0);
        // Reading moves the position, so the reference stream has to be rewound on each pass.
        seekable.Seek(0, 0);
        ReadFLACStream(expected, seekable, 0);
        ASSERT_EQ(read.GetLength(), 20000);
        // Exact equality can be asked for because FLAC is lossless: both streams carry the same
        // integers, whatever rounding came before the encoder.
        for (int32_t c = 0; c < 2; ++c)
            for (int64_t i = 0; i < 20000; ++i)
                ASSERT_EQ(read.GetChannel(c)[i], expected.GetChannel(c)[i]) << i;
    }
}
