/*
 * Tests the Blowfish and RSA cipher streams, from the bare block cipher up to key files and
 * refusals. Over joins a stream to its own memory stream, and Encipher pushes data through it and
 * returns the resulting bytes. To decipher, a test fills the memory of a stream that holds the
 * right key with cipher text and rewinds it before Read. The key must be in place before the first
 * Read or Write, whether it comes from text, from generation or from a key file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YCipherStream.h"
#include "io/streams/YMemoryStream.h"
#include "testing/YExpectThrows.h"

namespace YCipherStreamTestsDetail {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t size) {
    Bytes data(size);
    // Gives 11, 48, 85 and so on, cut to eight bits.
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 37 + 11);
    return data;
}

Bytes Contents(YMemoryStream& stream) {
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

uint64_t ParseHex(const char* text) {
    // Sixteen digits fill 64 bits exactly; with more significant digits std::stoull would throw.
    return std::stoull(text, nullptr, 16);
}

// A cipher stream over its own memory stream, so a test can hold both in one.
template <typename Stream> struct Over {
    template <typename... A> explicit Over(A... args) : stream(&memory, 0, args...) {}
    // Must stand before stream: members are built in this order and destroyed in reverse, so the
    // memory outlives the stream built on its address.
    YMemoryStream memory;
    Stream stream;
};

// Enciphers data through the stream (Finish included); the memory stream's bytes.
template <typename Stream> Bytes Encipher(Over<Stream>& over, const Bytes& data) {
    over.stream.Write(data.data(), int64_t(data.size()));
    // Sends the short tail or the padded last block; until then those bytes are missing from the
    // memory stream.
    over.stream.Finish();
    return Contents(over.memory);
}

// The published test vectors of Blowfish (big-endian halves, keys of 8, 17
// and 26 bytes); they also confirm the tables generated from pi.
TEST(YCipherStreamTests, BlowfishMatchesPublishedVectors) {
    struct Case {
        std::string key;
        const char* plain;
        const char* cipher;
    };
    // Takes two digits at a time, so the text needs an even count. A std::string can hold zero
    // bytes, which is why the key goes to the cipher with its size() and not as a terminated
    // string.
    auto hexKey = [](const char* hex) {
        std::string key;
        for (size_t i = 0; hex[i]; i += 2)
            key.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
        return key;
    };
    for (const Case& c : {Case{hexKey("0000000000000000"), "0000000000000000", "4EF997456198DD78"},
                          Case{hexKey("FFFFFFFFFFFFFFFF"), "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                          Case{hexKey("3000000000000000"), "1000000000000001", "7D856F9A613063F2"},
                          Case{hexKey("1111111111111111"), "1111111111111111", "2466DD878B963C9D"},
                          Case{hexKey("0123456789ABCDEF"), "1111111111111111", "61F9C3802281B096"},
                          Case{hexKey("FEDCBA9876543210"), "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
                          Case{"abcdefghijklmnopqrstuvwxyz", "424C4F5746495348", "324ED0FEF413A203"},
                          Case{"Who is John Galt?", "FEDCBA9876543210", "CC91732B8022F684"}}) {
        YBlowfishCipher cipher;
        cipher.SetKey(reinterpret_cast<const uint8_t*>(c.key.data()), int32_t(c.key.size()));
        const uint64_t plain = ParseHex(c.plain), expected = ParseHex(c.cipher);
        // The upper half is left: 0x0123456789ABCDEF splits into 0x01234567 and 0x89ABCDEF.
        // Encrypt and Decrypt change both halves in place, so the second check starts from the
        // result of the first.
        uint32_t left = uint32_t(plain >> 32), right = uint32_t(plain);
        cipher.Encrypt(left, right);
        EXPECT_EQ(uint64_t(left) << 32 | right, expected) << c.cipher;
        cipher.Decrypt(left, right);
        EXPECT_EQ(uint64_t(left) << 32 | right, plain) << c.cipher;
    }
}

TEST(YCipherStreamTests, BlowfishStreamChainsBlocksAndMasksTheShortTail) {
    Over<YBlowfishStream> writer;
    writer.stream.SetKeyString(YString("key"));
    const Bytes plain = Pattern(13);
    const Bytes cipherText = Encipher(writer, plain);
    // 13 = 8 + 5, and the tail is not padded. Its first byte is 8 × 37 + 11 = 307, cut to 51, and
    // goes out as 51 ^ 11 = 56.
    ASSERT_EQ(cipherText.size(), 13u);

    // The first block: the 56-byte zero-filled key, halves read little-endian,
    // chained with zeros.
    uint8_t key[56] = {'k', 'e', 'y'};
    YBlowfishCipher reference;
    reference.SetKey(key, 56);
    uint32_t left, right;
    // memcpy loads the halves in the machine's own byte order, so the comparison counts on a
    // little-endian machine.
    std::memcpy(&left, plain.data(), 4);
    std::memcpy(&right, plain.data() + 4, 4);
    reference.Encrypt(left, right);
    uint8_t firstBlock[8];
    std::memcpy(firstBlock, &left, 4);
    std::memcpy(firstBlock + 4, &right, 4);
    // XOR with zeros changes nothing, so the first block of the stream must equal the output of
    // the bare cipher.
    EXPECT_EQ(Bytes(cipherText.begin(), cipherText.begin() + 8), Bytes(firstBlock, firstBlock + 8));
    // The tail is only XORed with the first plain block.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cipherText[8 + i], plain[8 + i] ^ plain[i]) << i;

    Over<YBlowfishStream> reader;
    reader.stream.SetKeyString(YString("key"));
    reader.memory.Write(cipherText.data(), int64_t(cipherText.size()));
    reader.memory.Seek(0, 0);
    Bytes back(20);
    // Asks for 20 bytes and gets 13: the reader finds the end of the short tail without being told
    // the length.
    EXPECT_EQ(reader.stream.Read(back.data(), 20), 13);
    back.resize(13);
    EXPECT_EQ(back, plain);
}

TEST(YCipherStreamTests, BlowfishKeyTextUsesFiftySixLowBytes) {
    std::u16string longText(60, u'a');
    // The low bytes of U+0141 and U+0142 are 0x41 and 0x42, so this text makes the same key as
    // "ABk".
    std::u16string wideText(u"\u0141\u0142k");
    struct Case {
        std::u16string first, second;
        bool same;
    };
    // Characters past the 56th are dropped and shorter texts are filled with zeros. So 60 letters
    // equal 56, but 55 do not, as their last key byte is 0 instead of 'a'; a trailing zero
    // character changes nothing.
    for (const Case& c :
         {Case{longText, longText.substr(0, 56), true}, Case{longText, longText.substr(0, 55), false},
          Case{wideText, u"AB" + std::u16string(u"k"), true},
          Case{u"k", std::u16string(u"k") + char16_t(0), true}}) {
        Over<YBlowfishStream> a, b;
        a.stream.SetKeyString(YString(c.first));
        b.stream.SetKeyString(YString(c.second));
        const Bytes plain = Pattern(16);
        // Equal cipher text stands for equal keys, as both sides encipher the same 16 bytes.
        EXPECT_EQ(Encipher(a, plain) == Encipher(b, plain), c.same) << c.second.size();
    }
}

TEST(YCipherStreamTests, BlowfishKeyFileRoundTrips) {
    Over<YBlowfishStream> writer;
    writer.stream.GenerateKey(false);
    YMemoryStream keyFile;
    writer.stream.WriteKey(keyFile, false);
    ASSERT_EQ(keyFile.GetSize(), 56);
    const Bytes plain = Pattern(100);
    const Bytes cipherText = Encipher(writer, plain);
    EXPECT_NE(cipherText, plain);

    Over<YBlowfishStream> reader;
    // Writing left the position at the end, so ReadKey would find nothing without this.
    keyFile.Seek(0, 0);
    // Written with false but read with true: Blowfish uses one key for both directions, so the 56
    // bytes must serve either way.
    reader.stream.ReadKey(keyFile, true);
    reader.memory.Write(cipherText.data(), int64_t(cipherText.size()));
    reader.memory.Seek(0, 0);
    Bytes back(100);
    ASSERT_EQ(reader.stream.Read(back.data(), 100), 100);
    EXPECT_EQ(back, plain);

    // Two generated keys differ.
    Over<YBlowfishStream> other;
    other.stream.GenerateKey(false);
    YMemoryStream otherKey;
    other.stream.WriteKey(otherKey, false);
    EXPECT_NE(Contents(otherKey), Contents(keyFile));
}

TEST(YCipherStreamTests, BlowfishRefusesMissingAndShortKeys) {
    Over<YBlowfishStream> noKey;
    const uint8_t byte = 1;
    uint8_t buffer[8];
    ExpectThrows([&] { noKey.stream.Write(&byte, 1); }, "The cipher stream has no key.", 258);
    ExpectThrows([&] { noKey.stream.Read(buffer, 8); }, "The cipher stream has no key.", 258);
    YMemoryStream keyFile;
    ExpectThrows([&] { noKey.stream.WriteKey(keyFile, false); }, "The cipher stream has no key.", 258);
    const Bytes shortKey = Pattern(55);
    YMemoryStream shortFile(const_cast<uint8_t*>(shortKey.data()), int64_t(shortKey.size()));
    ExpectThrows([&] { noKey.stream.ReadKey(shortFile, false); },
                 "Could not read the required data from stream.", 256);
    // A key file one byte short must not leave a half-read key behind; the stream still counts as
    // keyless.
    ExpectThrows([&] { noKey.stream.Write(&byte, 1); }, "The cipher stream has no key.", 258);
    ExpectThrows([&] { noKey.stream.SetKeyString(YString()); }, "A cipher key text must not be empty.", 0);
    ExpectThrows([&] { noKey.stream.SetKeyLength(128); },
                 "Service \"set crypto key length\" is not implemented.", 1);
    // Refused even though SetKeyString accepts text; the two calls are separate services.
    ExpectThrows([&] { noKey.stream.SetKeyText(YString("k")); },
                 "Service \"set crypto-stream key in text form\" is not implemented.", 1);
}

TEST(YCipherStreamTests, RSAKeyFileLayoutWithTheTextbookKey) {
    // n = 3233 = 61 × 53, e = 17, d = 2753: the one-word-quarter layout
    // (W = 1) has 4-byte plain and 8-byte cipher blocks and 2-word values.
    const uint8_t publicKey[] = {0xA1, 0x0C, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0};
    // Modulus first, exponent second, 8 bytes each with the low byte in front: 0x0CA1 = 3233 and
    // 0x0AC1 = 2753. The public file differs only in the exponent.
    const uint8_t privateKey[] = {0xA1, 0x0C, 0, 0, 0, 0, 0, 0, 0xC1, 0x0A, 0, 0, 0, 0, 0, 0};
    Over<YRSAStream> writer(64);
    YMemoryStream publicFile(const_cast<uint8_t*>(publicKey), sizeof publicKey);
    writer.stream.ReadKey(publicFile, false);
    // Five bytes make two 4-byte blocks, 65 and 66. RSA can give back only values below the
    // modulus, so a block used with this small key must stay under 3233.
    const Bytes cipherText = Encipher(writer, Bytes{65, 0, 0, 0, 66});
    // 65^17 mod 3233 = 2790, then the zero-padded block 66.
    ASSERT_EQ(cipherText.size(), 16u);
    // 2790 = 0x0AE6, stored with the low byte first.
    EXPECT_EQ(Bytes(cipherText.begin(), cipherText.begin() + 8), (Bytes{0xE6, 0x0A, 0, 0, 0, 0, 0, 0}));

    Over<YRSAStream> reader(64);
    YMemoryStream privateFile(const_cast<uint8_t*>(privateKey), sizeof privateKey);
    reader.stream.ReadKey(privateFile, true);
    YMemoryStream written;
    reader.stream.WriteKey(written, true);
    EXPECT_EQ(Contents(written), Bytes(privateKey, privateKey + sizeof privateKey));
    reader.memory.Write(cipherText.data(), int64_t(cipherText.size()));
    reader.memory.Seek(0, 0);
    Bytes back(8);
    ASSERT_EQ(reader.stream.Read(back.data(), 8), 8);
    // The three padding zeros after 66 come back as data, since no length is kept.
    EXPECT_EQ(back, (Bytes{65, 0, 0, 0, 66, 0, 0, 0}));
}

TEST(YCipherStreamTests, RSAGeneratedKeysRoundTripWithPadding) {
    for (bool randomExponent : {false, true}) {
        Over<YRSAStream> owner(512);
        owner.stream.GenerateKey(randomExponent);
        YMemoryStream publicFile;
        owner.stream.WriteKey(publicFile, false);
        // 512 bits are 64 bytes, and the file holds two values of that size: 2 × 64 = 128.
        ASSERT_EQ(publicFile.GetSize(), 128);

        // The public key alone enciphers; the owner of the private key deciphers.
        Over<YRSAStream> sender(512);
        publicFile.Seek(0, 0);
        sender.stream.ReadKey(publicFile, false);
        const Bytes plain = Pattern(33);
        const Bytes cipherText = Encipher(sender, plain);
        // 33 bytes need two plain blocks of 32, and each becomes 64 cipher bytes.
        ASSERT_EQ(cipherText.size(), 128u);

        owner.memory.Write(cipherText.data(), int64_t(cipherText.size()));
        owner.memory.Seek(0, 0);
        Bytes back(100);
        // Whole plain blocks come back, 2 × 32 = 64 bytes, so 31 zeros follow the 33 real ones.
        ASSERT_EQ(owner.stream.Read(back.data(), 100), 64) << randomExponent;
        Bytes expected = plain;
        expected.resize(64, 0);
        back.resize(64);
        EXPECT_EQ(back, expected) << randomExponent;
    }
}

TEST(YCipherStreamTests, RSARefusesUnsizedKeylessAndShortKeys) {
    const uint8_t byte = 1;
    Over<YRSAStream> unsized(0);
    // Without a key length there are no blocks, and that is reported ahead of the missing key; the
    // 128-bit stream below gets as far as the key check.
    ExpectThrows([&] { unsized.stream.Write(&byte, 1); }, "Buffering stream has not been initialized.", 258);
    ExpectThrows([&] { unsized.stream.GenerateKey(false); }, "Big integer object has not been initialized.",
                 0);
    for (int32_t bits : {0, -64, YRSAStream::kMaxKeyBits + 1})
        ExpectThrows([&] { unsized.stream.SetKeyLength(bits); }, "Invalid crypto key length.", 0);

    Over<YRSAStream> keyless(128);
    ExpectThrows([&] { keyless.stream.Write(&byte, 1); }, "The cipher stream has no key.", 258);
    // Two 16-byte values make a 128-bit key file 32 bytes long, so this one lacks a single byte.
    const Bytes shortKey = Pattern(31);
    YMemoryStream shortFile(const_cast<uint8_t*>(shortKey.data()), int64_t(shortKey.size()));
    ExpectThrows([&] { keyless.stream.ReadKey(shortFile, false); },
                 "Could not read the required data from stream.", 256);
    ExpectThrows([&] { keyless.stream.Write(&byte, 1); }, "The cipher stream has no key.", 258);
    ExpectThrows([&] { keyless.stream.SetKeyText(YString("k")); },
                 "Service \"set crypto-stream key in text form\" is not implemented.", 1);
}

} // namespace YCipherStreamTestsDetail
