/*
 * Checks the block buffering of YBufferingStream with a cipher simple enough to work out by hand.
 * XorStream supplies the two block functions; the base class gathers written bytes into blocks,
 * applies the block mode and passes the result to an inner memory stream. Complete blocks go out
 * during Write, while a partial one waits for Finish, so a test calls Finish before it reads back.
 * The sink must also be rewound, because it serves first for writing and then for reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YBufferingStream.h"
#include "io/streams/YMemoryStream.h"
#include "testing/YExpectThrows.h"

namespace YBufferingStreamTestsDetail {

// The sum is cut to eight bits: index 0 gives 0x5A and index 3 gives 0x5A + 21 = 0x6F.
// Neighbouring key bytes differ, so a byte put at the wrong offset shows.
uint8_t KeyByte(int64_t i) {
    return uint8_t(0x5A + 7 * i);
}

// A stand-in cipher: each cipher byte is a plain byte (cycling when the
// cipher block is longer) XORed with a key byte, so tests can predict it.
class XorStream : public YBufferingStream {
public:
    XorStream(YStream* inner, int64_t plain, int64_t cipher, std::unique_ptr<YBlockMode> mode)
        : YBufferingStream(inner, 0) {
        // With plain == 0 the blocks stay unset, the state that UnsetBlocksRefuseReadAndWrite
        // needs.
        if (plain > 0) SetUpBlocks(plain, cipher, std::move(mode));
    }
    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override {
        for (int64_t i = 0; i < GetCipherLength(); ++i)
            cipherBlock[i] = plainBlock[i % GetPlainLength()] ^ KeyByte(i);
    }
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override {
        // Needs a plain block no longer than the cipher block. With sizes 4 and 8, cipher bytes 4
        // to 7 repeat the plain bytes under other key bytes and are ignored here.
        for (int64_t i = 0; i < GetPlainLength(); ++i) plainBlock[i] = cipherBlock[i] ^ KeyByte(i);
    }
};

std::unique_ptr<YBlockMode> Cbc() {
    return std::make_unique<YCBCBlockMode>();
}
std::unique_ptr<YBlockMode> Ecb() {
    return std::make_unique<YECBBlockMode>();
}

std::string Bytes(int n) {
    std::string bytes;
    // Gives 1, 14, 27 and so on. The step is odd, so no value recurs within 256 bytes and a
    // swapped block cannot go unnoticed.
    for (int i = 0; i < n; ++i) bytes += char(i * 13 + 1);
    return bytes;
}

std::string Contents(YMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

// Delivers at most three bytes per read, as a socket may.
class TrickleStream : public YMemoryStream {
public:
    int64_t Read(void* buffer, int64_t size) override {
        return YMemoryStream::Read(buffer, std::min<int64_t>(size, 3));
    }
};

TEST(YBufferingStreamTests, CbcChainsFullBlocksAndMasksTheShortOne) {
    const std::string plain = Bytes(20);
    YMemoryStream sink;
    XorStream writer(&sink, 8, 8, Cbc());
    writer.Write(plain.data(), 20);
    // Two full blocks have gone out; the last 4 of the 20 bytes wait in the writer.
    ASSERT_EQ(sink.GetSize(), 16);
    writer.Finish();
    ASSERT_EQ(sink.GetSize(), 20);
    writer.Finish();
    EXPECT_EQ(sink.GetSize(), 20);

    const std::string cipher = Contents(sink);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(uint8_t(cipher[i]), uint8_t(plain[i] ^ KeyByte(i))) << i;
        EXPECT_EQ(uint8_t(cipher[8 + i]), uint8_t(plain[8 + i] ^ cipher[i] ^ KeyByte(i))) << i;
    }
    // The short block skips the cipher. It is XORed with the preceding plain block, not with the
    // preceding cipher block as a full one is, and keeps its length of 4.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uint8_t(cipher[16 + i]), uint8_t(plain[16 + i] ^ plain[8 + i])) << i;

    sink.Seek(0, 0);
    XorStream reader(&sink, 8, 8, Cbc());
    char back[32] = {};
    EXPECT_EQ(reader.Read(back, 32), 20);
    EXPECT_EQ(std::string(back, 20), plain);
    EXPECT_EQ(reader.Read(back, 32), 0);
}

TEST(YBufferingStreamTests, ShortFinalBlockIsReadInChunksAndNoFurther) {
    const std::string plain = Bytes(13);
    YMemoryStream sink;
    XorStream writer(&sink, 8, 8, Cbc());
    writer.Write(plain.data(), 13);
    writer.Finish();
    ASSERT_EQ(sink.GetSize(), 13);

    sink.Seek(0, 0);
    XorStream reader(&sink, 8, 8, Cbc());
    std::vector<int64_t> chunks;
    std::string back;
    for (char chunk[2]; true;) {
        const int64_t read = reader.Read(chunk, 2);
        chunks.push_back(read);
        back.append(chunk, size_t(std::max<int64_t>(read, 0)));
        // 13 bytes in twos end with a single one, so a read below 2 stops the loop. The block
        // border at 8 must not cause a short read.
        if (read < 2) break;
    }
    EXPECT_EQ(chunks, (std::vector<int64_t>{2, 2, 2, 2, 2, 2, 1}));
    EXPECT_EQ(back, plain);
    char byte;
    EXPECT_EQ(reader.Read(&byte, 1), 0);
}

TEST(YBufferingStreamTests, EcbPadsTheLastBlockWithZeros) {
    YMemoryStream sink;
    XorStream writer(&sink, 4, 8, Ecb());
    writer.Write("abcdef", 6);
    EXPECT_EQ(sink.GetSize(), 8);
    writer.Finish();
    ASSERT_EQ(sink.GetSize(), 16);
    EXPECT_EQ(uint8_t(Contents(sink)[8 + 3]), uint8_t(0 ^ KeyByte(3)));

    sink.Seek(0, 0);
    XorStream reader(&sink, 4, 8, Ecb());
    char back[16] = {};
    // No length is stored, so the reader returns 8 bytes for the 6 written, padding included.
    EXPECT_EQ(reader.Read(back, 16), 8);
    EXPECT_EQ(std::string(back, 8), std::string("abcdef\0\0", 8));
}

TEST(YBufferingStreamTests, AnyChunkSizesRoundTrip) {
    struct Mode {
        const char* name;
        int64_t plain, cipher;
        std::function<std::unique_ptr<YBlockMode>()> make;
        int length;
    };
    // 29 = 3 × 8 + 5 leaves CBC a short tail, whereas 28 = 7 × 4 fits ECB without padding.
    const Mode modes[] = {{"cbc", 8, 8, Cbc, 29}, {"ecb", 4, 8, Ecb, 28}};
    for (const Mode& m : modes) {
        const std::string plain = Bytes(m.length);
        for (int64_t chunk : {1, 3, 7, 8, 9, 100}) {
            YMemoryStream sink;
            XorStream writer(&sink, m.plain, m.cipher, m.make());
            for (int64_t at = 0; at < m.length; at += chunk)
                writer.Write(plain.data() + at, std::min<int64_t>(chunk, m.length - at));
            writer.Finish();

            // The reader's inner stream delivers in small chunks.
            TrickleStream source;
            source.Write(sink.GetData(), sink.GetSize());
            source.Seek(0, 0);
            XorStream reader(&source, m.plain, m.cipher, m.make());
            std::string back;
            std::vector<char> buffer(static_cast<size_t>(chunk));
            for (int64_t read; (read = reader.Read(buffer.data(), chunk)) > 0;)
                back.append(buffer.data(), size_t(read));
            EXPECT_EQ(back.substr(0, plain.size()), plain) << m.name << " in chunks of " << chunk;
        }
    }
}

TEST(YBufferingStreamTests, UnsetBlocksRefuseReadAndWrite) {
    YMemoryStream sink;
    XorStream unset(&sink, 0, 0, nullptr);
    char byte = 0;
    ExpectThrows([&] { unset.Write(&byte, 1); }, "Buffering stream has not been initialized.", 258);
    ExpectThrows([&] { unset.Read(&byte, 1); }, "Buffering stream has not been initialized.", 258);
    // Finish on unset blocks must pass without throwing.
    unset.Finish();
    ExpectThrows([&] { unset.Seek(0, 0); }, "Service \"get stream position\" is not implemented.", 1);

    XorStream ready(&sink, 8, 8, Cbc());
    ExpectThrows([&] { ready.Write(&byte, -1); }, "Trying to write a block of negative size.", 0);
    EXPECT_EQ(ready.Read(&byte, 0), 0);
    EXPECT_EQ(sink.GetSize(), 0);
}

TEST(YBufferingStreamTests, CbcModeMasksShortBlocksOnlyAsFarAsItChains) {
    // Plain blocks longer than cipher blocks chain only min(plain, cipher) bytes.
    YCBCBlockMode mode;
    mode.Init(8, 4);
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int64_t length = 8;
    // The result tells whether to encipher the block: true for the full 8 bytes, false for the
    // short 6, which are masked in place.
    EXPECT_TRUE(mode.PrepareEncode(block, length));
    uint8_t cipher[4] = {9, 9, 9, 9};
    EXPECT_EQ(mode.AfterEncode(cipher), 4);
    uint8_t last[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    length = 6;
    EXPECT_FALSE(mode.PrepareEncode(last, length));
    // The chain holds min(8, 4) = 4 bytes of the earlier plain block, so 10 becomes 11, while 50
    // and 60 stay as they were although they lie within the length of 6.
    const uint8_t expected[8] = {10 ^ 1, 20 ^ 2, 30 ^ 3, 40 ^ 4, 50, 60, 70, 80};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(last[i], expected[i]) << i;
}

} // namespace YBufferingStreamTestsDetail
