/*
 * Enciphers and deciphers fixed-size blocks with RSA or Blowfish behind one stream interface.
 * Write and Read check for a usable key and hand over to YBufferingStream, which gathers bytes
 * into blocks and calls EncryptBlock or DecryptBlock on them. The blocks must therefore be sized
 * first, then a key set, and only then data moved. Block words and RSA key values are
 * little-endian on any processor, while the Blowfish key schedule takes its key bytes high byte
 * first.
 */
#include "io/streams/YCipherStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/YException.h"
#include "io/streams/YByteOrder.h"
#include "platform/Random.h"

namespace YCipherStreamDetail {

#include "io/streams/YBlowfishTables.inc"

constexpr uint32_t kPublicExponent = 65537;
constexpr int32_t kPrimeTests = 50;

// One 8-byte block through crypt(left, right), its halves little-endian words.
template <typename Crypt> void CryptBlock(const uint8_t* from, uint8_t* to, Crypt&& crypt) {
    // Both words are loaded before either is stored, so from and to may be the same block. Bytes
    // 01 00 00 00 load as 1.
    uint32_t left = LoadLittleEndian(from);
    uint32_t right = LoadLittleEndian(from + 4);
    crypt(left, right);
    StoreLittleEndian(left, to);
    StoreLittleEndian(right, to + 4);
}

[[noreturn]] void ThrowInvalidKeyLength() {
    ThrowYException(YString::Static("Invalid crypto key length."), YException::kGeneral);
}

void FillRandom(uint8_t* bytes, size_t size) {
    if (!FillSystemRandom(bytes, size))
        ThrowYException(YString::Static("Could not get random numbers from the system."),
                        YException::kGeneral);
}

} // namespace YCipherStreamDetail

// --- YCipherStream ---

void YCipherStream::CheckKey(bool enciphering) const {
    // Unsized blocks pass without an error here, so that the base class reports the missing set-up
    // with its own message.
    if (GetPlainLength() > 0 && GetCipherLength() > 0 && !HasKey(enciphering))
        ThrowYException(YString::Static("The cipher stream has no key."), YException::kNotSetUp);
}

void YCipherStream::Write(const void* data, int64_t size) {
    CheckKey(true);
    YBufferingStream::Write(data, size);
}

int64_t YCipherStream::Read(void* buffer, int64_t size) {
    CheckKey(false);
    return YBufferingStream::Read(buffer, size);
}

void YCipherStream::SetKeyLength(int32_t) {
    NotImplemented("set crypto key length");
}

void YCipherStream::SetKeyText(const YString&) {
    NotImplemented("set crypto-stream key in text form");
}

// --- YRSAStream ---

YRSAStream::YRSAStream(YStream* inner, int32_t flag, int32_t keyBits) : YCipherStream(inner, flag) {
    if (keyBits != 0) SetKeyLength(keyBits);
}

void YRSAStream::SetKeyLength(int32_t bits) {
    if (bits < 1 || bits > kMaxKeyBits) YCipherStreamDetail::ThrowInvalidKeyLength();
    // Rounds up to whole 64-bit steps: 100 bits give W = 163 / 64 = 2, so a modulus of 4 words
    // (128 bits), plain blocks of 8 bytes and cipher blocks of 16.
    quarterWords = (bits + 63) / 64;
    const int32_t keyWords = 2 * quarterWords;
    publicExponent.Resize(keyWords);
    privateExponent.Resize(keyWords);
    modulus.Resize(keyWords);
    std::unique_ptr<YBlockMode> mode;
    if (!GetBlockMode()) mode = std::make_unique<YECBBlockMode>();
    SetUpBlocks(4 * quarterWords, 8 * quarterWords, std::move(mode));
}

bool YRSAStream::HasKey(bool enciphering) const {
    // New words are zero after a resize, so a zero value means that part has not been set. One
    // exponent is enough for one direction.
    if (quarterWords == 0 || modulus.IsZero()) return false;
    return enciphering ? !publicExponent.IsZero() : !privateExponent.IsZero();
}

void YRSAStream::GenerateKey(bool flag) {
    const int32_t keyWords = 2 * quarterWords;
    YBigInteger p, q, n, phi, e, d, pMinusOne, qMinusOne, check, quotient, remainder;
    const YBigInteger one(1u);
    for (;;) {
        p.Resize(quarterWords);
        p.MakeRandomPrime(YCipherStreamDetail::kPrimeTests);
        // Equal primes would make n a square, for which (p - 1)(q - 1) is not the right phi.
        do {
            q.Resize(quarterWords);
            q.MakeRandomPrime(YCipherStreamDetail::kPrimeTests);
        } while (YBigInteger::Compare(p, q) == 0);
        n.Multiply(p, q);
        pMinusOne.Subtract(p, one);
        qMinusOne.Subtract(q, one);
        phi.Multiply(pMinusOne, qMinusOne);
        if (flag) {
            e.Resize(keyWords);
            e.MakeRandomPrime(8 * quarterWords / 4 + YCipherStreamDetail::kPrimeTests);
        } else {
            e = YBigInteger(YCipherStreamDetail::kPublicExponent, keyWords);
        }
        // An inverse exists only when e and phi share no factor; otherwise the search starts over
        // with new primes.
        if (!d.InverseMod(e, phi)) continue;
        // e × d = 1 (mod phi), or a new pair is drawn.
        check.Multiply(e, d);
        check.Subtract(check, one);
        // Small example: p = 5, q = 11 and e = 3 give phi = 40 and d = 27; 3 × 27 - 1 = 80 leaves
        // remainder 0.
        quotient.DivMod(check, phi, remainder);
        if (remainder.IsZero()) break;
    }
    // The key members change only after the search, so an exception during it leaves the old key
    // in place.
    modulus = n;
    publicExponent = e;
    privateExponent = d;
    modulus.Resize(keyWords);
    publicExponent.Resize(keyWords);
    privateExponent.Resize(keyWords);
}

void YRSAStream::WriteValue(YStream& stream, const YBigInteger& value) {
    uint8_t bytes[4];
    // Shorter values are padded with zero words to 8W bytes. No length is stored, so the reading
    // stream must already be sized to the same W.
    for (int32_t i = 0; i < 2 * quarterWords; ++i) {
        StoreLittleEndian(i < value.GetWordCount() ? value.GetWords()[i] : 0, bytes);
        stream.Write(bytes, 4);
    }
}

void YRSAStream::ReadValue(YStream& stream, YBigInteger& value) {
    YBigInteger read;
    read.Resize(2 * quarterWords);
    uint8_t bytes[4];
    for (int32_t i = 0; i < read.GetWordCount(); ++i) {
        stream.ReadRequired(bytes, 4);
        read.GetWords()[i] = LoadLittleEndian(bytes);
    }
    WipeMemory(bytes, sizeof bytes);
    value = read;
}

void YRSAStream::WriteKey(YStream& stream, bool flag) {
    WriteValue(stream, modulus);
    WriteValue(stream, flag ? privateExponent : publicExponent);
}

void YRSAStream::ReadKey(YStream& stream, bool flag) {
    // Both values are read before either is kept, so a short key file leaves
    // the key as it was.
    YBigInteger readModulus, readExponent;
    ReadValue(stream, readModulus);
    ReadValue(stream, readExponent);
    // The other exponent stays as it was, so loading a full pair takes two calls, on key data with
    // the same modulus.
    modulus = readModulus;
    (flag ? privateExponent : publicExponent) = readExponent;
}

void YRSAStream::EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) {
    CheckKey(true);
    // The plain block has half as many words as the modulus, but the result may need all 2W;
    // missing high words are written as zeros to keep the block length fixed.
    input.Resize(quarterWords);
    for (int32_t i = 0; i < quarterWords; ++i) input.GetWords()[i] = LoadLittleEndian(plainBlock + 4 * i);
    output.PowMod(input, publicExponent, modulus);
    for (int32_t i = 0; i < 2 * quarterWords; ++i)
        StoreLittleEndian(i < output.GetWordCount() ? output.GetWords()[i] : 0, cipherBlock + 4 * i);
}

void YRSAStream::DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) {
    CheckKey(false);
    input.Resize(2 * quarterWords);
    for (int32_t i = 0; i < 2 * quarterWords; ++i)
        input.GetWords()[i] = LoadLittleEndian(cipherBlock + 4 * i);
    output.PowMod(input, privateExponent, modulus);
    // A value above the plain block's range (only from a foreign key or
    // damaged data) keeps its low words.
    for (int32_t i = 0; i < quarterWords; ++i)
        StoreLittleEndian(i < output.GetWordCount() ? output.GetWords()[i] : 0, plainBlock + 4 * i);
}

// --- YBlowfishCipher ---

YBlowfishCipher::~YBlowfishCipher() {
    WipeMemory(p, sizeof p);
    WipeMemory(s, sizeof s);
}

uint32_t YBlowfishCipher::F(uint32_t x) const noexcept {
    // For x = 0x01020304 the entries are s[0][1], s[1][2], s[2][3] and s[3][4]. The sums must wrap
    // modulo 2^32, which unsigned arithmetic does.
    return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
}

void YBlowfishCipher::Encrypt(uint32_t& left, uint32_t& right) const noexcept {
    uint32_t l = left, r = right;
    // Each pass does two rounds with the halves in exchanged roles, which saves swapping them; the
    // crossed assignment at the end puts them in the cipher's output order.
    for (int i = 0; i < 16; i += 2) {
        l ^= p[i];
        r ^= F(l);
        r ^= p[i + 1];
        l ^= F(r);
    }
    l ^= p[16];
    r ^= p[17];
    left = r;
    right = l;
}

void YBlowfishCipher::Decrypt(uint32_t& left, uint32_t& right) const noexcept {
    uint32_t l = left, r = right;
    // The same rounds with p taken from 17 down to 0 undo Encrypt; F needs no inverse, as its
    // result is only XORed in.
    for (int i = 17; i > 1; i -= 2) {
        l ^= p[i];
        r ^= F(l);
        r ^= p[i - 1];
        l ^= F(r);
    }
    l ^= p[1];
    r ^= p[0];
    left = r;
    right = l;
}

void YBlowfishCipher::SetKey(const uint8_t* key, int32_t length) {
    if (length < 1 || length > kMaxKeyBytes) YCipherStreamDetail::ThrowInvalidKeyLength();
    // Starting from the initial tables keeps an earlier key out of the new schedule.
    std::memcpy(p, YCipherStreamDetail::kBlowfishInitialP, sizeof p);
    std::memcpy(s, YCipherStreamDetail::kBlowfishInitialS, sizeof s);
    int32_t next = 0;
    for (uint32_t& word : p) {
        uint32_t keyWord = 0;
        for (int b = 0; b < 4; ++b) {
            // Key bytes repeat as needed: k0 k1 k2 gives the words k0k1k2k0 and k1k2k0k1. A
            // 56-byte key fills 14 words, and its first 16 bytes go into the other four.
            keyWord = keyWord << 8 | key[next];
            next = (next + 1) % length;
        }
        word ^= keyWord;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        // Each result replaces entries that the next Encrypt uses, so the order, p before s, is
        // part of the algorithm. One key costs 9 + 512 encryptions.
        Encrypt(left, right);
        p[i] = left;
        p[i + 1] = right;
    }
    for (auto& box : s) {
        for (int i = 0; i < 256; i += 2) {
            Encrypt(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

// --- YBlowfishStream ---

YBlowfishStream::YBlowfishStream(YStream* inner, int32_t flag) : YCipherStream(inner, flag) {
    SetUpBlocks(8, 8, std::make_unique<YCBCBlockMode>());
}

YBlowfishStream::~YBlowfishStream() {
    WipeMemory(key, sizeof key);
}

void YBlowfishStream::UseKey() {
    // WriteKey stores the key bytes while the blocks use the schedule, so each change of key must
    // end here to keep them in step. Buffered bytes and the chaining state are not reset.
    cipher.SetKey(key, kKeyBytes);
    hasKey = true;
}

void YBlowfishStream::GenerateKey(bool) {
    YCipherStreamDetail::FillRandom(key, sizeof key);
    UseKey();
}

void YBlowfishStream::WriteKey(YStream& stream, bool) {
    if (!hasKey) ThrowYException(YString::Static("The cipher stream has no key."), YException::kNotSetUp);
    stream.Write(key, kKeyBytes);
}

void YBlowfishStream::ReadKey(YStream& stream, bool) {
    // Read into a local copy first, so that a short stream changes neither key nor schedule; the
    // copy is wiped on both ways out.
    uint8_t read[kKeyBytes];
    try {
        stream.ReadRequired(read, kKeyBytes);
    } catch (...) {
        WipeMemory(read, sizeof read);
        throw;
    }
    std::memcpy(key, read, sizeof key);
    WipeMemory(read, sizeof read);
    UseKey();
}

void YBlowfishStream::SetKeyString(const YString& text) {
    if (text.IsEmpty())
        ThrowYException(YString::Static("A cipher key text must not be empty."), YException::kGeneral);
    // Clears what a longer earlier key left behind: "abc" gives the hex bytes 61 62 63 and then 53
    // zeros.
    std::fill(key, key + kKeyBytes, uint8_t(0));
    const int32_t used = std::min(text.Length(), kKeyBytes);
    for (int32_t i = 0; i < used; ++i) key[i] = uint8_t(text[i]);
    UseKey();
}

void YBlowfishStream::EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) {
    // A direct call does not pass through Write, so the key is checked here too.
    CheckKey(true);
    YCipherStreamDetail::CryptBlock(plainBlock, cipherBlock,
                                    [this](uint32_t& left, uint32_t& right) { cipher.Encrypt(left, right); });
}

void YBlowfishStream::DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) {
    CheckKey(false);
    YCipherStreamDetail::CryptBlock(cipherBlock, plainBlock,
                                    [this](uint32_t& left, uint32_t& right) { cipher.Decrypt(left, right); });
}
