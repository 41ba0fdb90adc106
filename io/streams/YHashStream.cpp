/*
 * Computes MD5 and RIPEMD-160 digests over data that arrives in pieces of any length. Both kinds
 * gather input into 64-byte blocks through FillBlocks and fold each full block into a few state
 * words; their Finish appends a 0x80 byte, zeros and the message length in bits, and WriteDigest
 * then only stores the state words. They differ in bookkeeping: the RIPEMD-160 stream uses the
 * base's block buffer and fillCount, while the MD5 stream has its own buffer and derives its fill
 * level from its bit count.
 */
#include "io/streams/YHashStream.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "io/streams/YByteOrder.h"

namespace YHashStreamDetail {

// bits must lie in 1 to 31, because shifting a 32-bit value by 32 is undefined; the rotations used
// here run from 4 to 23.
inline uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// MD5 round constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kMD5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// MD5 shift amounts, four per round.
constexpr int kMD5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// RIPEMD-160: message word order and rotations of the left and right lines.
constexpr uint8_t kRIPEMDWordLeft[80] = {
    0,  1, 2,  3,  4, 5,  6,  7,  8, 9, 10, 11, 12, 13, 14, 15, 7, 4,  13, 1, 10, 6, 15, 3,  12, 0, 9,
    5,  2, 14, 11, 8, 3,  10, 14, 4, 9, 15, 8,  1,  2,  7,  0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0, 8,
    12, 4, 13, 3,  7, 15, 14, 5,  6, 2, 4,  0,  5,  9,  7,  12, 2, 10, 14, 1, 3,  8, 11, 6,  15, 13};
// Entry j of a table belongs to step j. Both word tables hold 16 entries per round, and each round
// uses each of the 16 message words exactly once.
constexpr uint8_t kRIPEMDWordRight[80] = {
    5,  14, 7, 0,  9, 2,  11, 4, 13, 6,  15, 8,  1,  10, 3, 12, 6, 11, 3, 7, 0,  13, 5, 10, 14, 15, 8,
    12, 4,  9, 1,  2, 15, 5,  1, 3,  7,  14, 6,  9,  11, 8, 12, 2, 10, 0, 4, 13, 8,  6, 4,  1,  3,  11,
    15, 0,  5, 12, 2, 13, 9,  7, 10, 14, 12, 15, 10, 4,  1, 5,  8, 7,  6, 2, 13, 14, 0, 3,  9,  11};
constexpr uint8_t kRIPEMDShiftLeft[80] = {
    11, 14, 15, 12, 5,  8,  7,  9, 11, 13, 14, 15, 6,  7,  9, 8,  7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15,
    9,  11, 7,  13, 12, 11, 13, 6, 7,  14, 9,  13, 15, 14, 8, 13, 6,  5,  12, 7,  5,  11, 12, 14, 15, 14, 15,
    9,  8,  9,  14, 5,  6,  8,  6, 5,  12, 9,  15, 5,  11, 6, 8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t kRIPEMDShiftRight[80] = {
    8, 9,  9,  11, 13, 15, 15, 5,  7,  7, 8, 11, 14, 14, 12, 6, 9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12,
    7, 6,  15, 13, 11, 9,  7,  15, 11, 8, 6, 6,  14, 12, 13, 5, 14, 13, 13, 7,  5,  15, 5,  8,  11, 14, 14,
    6, 14, 6,  9,  12, 9,  12, 5,  15, 8, 8, 5,  12, 9,  12, 5, 14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kRIPEMDConstLeft[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
// One constant per round. The zero comes last here but first in the left table, because the right
// line runs through the boolean functions backwards; in both lines zero goes with the plain
// exclusive or.
constexpr uint32_t kRIPEMDConstRight[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// The five boolean functions, by round.
inline uint32_t RIPEMDFunction(int round, uint32_t x, uint32_t y, uint32_t z) {
    switch (round) {
    case 0:
        return x ^ y ^ z;
    case 1:
        return (x & y) | (~x & z);
    case 2:
        return (x | ~y) ^ z;
    case 3:
        return (x & z) | (y & ~z);
    default:
        return x ^ (y | ~z);
    }
}

// Copies size bytes of data into a block buffer of blockSize bytes that
// holds used bytes already, calling full(block) each time it fills up;
// returns how many bytes it holds afterwards.
template <typename Full>
int64_t FillBlocks(uint8_t* block, int64_t blockSize, int64_t used, const void* data, int64_t size,
                   Full&& full) {
    // With blockSize 64, used 60 and size 70 the pieces are 4, 64 and 2 bytes: full runs twice and
    // 2 is returned. A block is handed over as soon as it fills, so the result is always below
    // blockSize and the padding code can count on one free byte.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const int64_t piece = std::min(size, blockSize - used);
        std::memcpy(block + used, bytes, size_t(piece));
        used += piece;
        bytes += piece;
        size -= piece;
        if (used == blockSize) {
            full(block);
            used = 0;
        }
    }
    return used;
}

} // namespace YHashStreamDetail

// --- YHashStream

YHashStream::YHashStream(int64_t size) : blockSize(size) {
    if (blockSize > 0) block = std::make_unique<uint8_t[]>(size_t(blockSize));
}

YHashStream::~YHashStream() = default;

void YHashStream::Write(const void* data, int64_t size) {
    // The MD5 stream passes a block size of 0 and would fail here, so it has to override Write.
    if (blockSize <= 0)
        ThrowYException(YString::Static("Cryptographic hash stream has not been initialized."),
                        YException::kGeneral);
    fillCount = YHashStreamDetail::FillBlocks(block.get(), blockSize, fillCount, data, size,
                                              [this](const uint8_t* full) { ProcessBlock(full); });
}

void YHashStream::Reset() {
    // Bytes waiting in the block are dropped by the count alone; later writes overwrite them.
    fillCount = 0;
}

void YHashStream::Finish() {
    // Input that ended on a block boundary needs no zero padding. The two digest kinds below
    // replace this method with their own padding and do not call it.
    if (fillCount <= 0) return;
    std::memset(block.get() + fillCount, 0, size_t(blockSize - fillCount));
    ProcessBlock(block.get());
    fillCount = 0;
}

// Does nothing by default. The MD5 stream does not come through here, since its Write hands full
// blocks to Transform.
void YHashStream::ProcessBlock(const uint8_t*) {}

// --- YMD5Stream

// The initial words are set here too, so that a stream written before its
// first Reset still computes a defined digest.
YMD5Stream::YMD5Stream() : YHashStream(0) {
    YMD5Stream::Reset();
}

void YMD5Stream::Reset() {
    YHashStream::Reset();
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    bitCount = 0;
}

void YMD5Stream::Write(const void* data, int64_t size) {
    if (size <= 0) return;
    // Must be taken before bitCount grows. After 70 bytes bitCount is 560, which gives 70 and,
    // modulo 64, 6 bytes waiting in the buffer.
    const int64_t used = int64_t(bitCount >> 3) & 63;
    bitCount += uint64_t(size) << 3;
    YHashStreamDetail::FillBlocks(buffer, sizeof buffer, used, data, size,
                                  [this](const uint8_t* full) { Transform(full); });
}

void YMD5Stream::Finish() {
    // Saved first, because the padding goes through Write and advances bitCount, while the digest
    // must contain the length of the message alone.
    const uint64_t length = bitCount;
    uint8_t padding[64] = {0x80};
    const unsigned used = unsigned(bitCount >> 3) & 63u;
    // Pads until 8 bytes of a block remain: 3 used bytes need 53 more, and 60 need 60, running
    // into a second block. The result is 1 to 64, so the 0x80 byte is always written and the array
    // is long enough.
    const unsigned padLength = used < 56 ? 56 - used : 120 - used;
    Write(padding, padLength);
    uint8_t lengthBytes[8];
    // Low byte first: a 3-byte message has 24 bits, stored as 0x18 and seven zeros. These 8 bytes
    // complete the block, so writing them triggers the last Transform.
    for (int i = 0; i < 8; ++i) lengthBytes[i] = uint8_t(length >> (8 * i));
    Write(lengthBytes, 8);
}

// Leaves the state unchanged, so after Finish the digest can be written more than once.
void YMD5Stream::WriteDigest(YStream& stream) {
    uint8_t digest[16];
    for (int i = 0; i < 4; ++i) StoreLittleEndian(state[i], digest + 4 * i);
    stream.Write(digest, sizeof digest);
}

void YMD5Stream::Transform(const uint8_t* input) {
    using namespace YHashStreamDetail;
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(input + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i >> 4;
        uint32_t f;
        int word;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Step 16 takes word 81 & 15 = 1. The factors 5, 3 and 7 are odd, so each round still
            // visits all 16 words once.
            word = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) & 15;
            break;
        }
        // The sums rely on uint32_t wrapping modulo 2^32. A step computes one new word and moves
        // the other three along.
        const uint32_t next = b + RotateLeft(a + f + kMD5Sines[i] + x[word], kMD5Shifts[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Added rather than assigned, so that the result of earlier blocks stays part of the digest.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// --- YRIPEMD160Stream

// The initial words are set here too, so that a stream written before its
// first Reset still computes a defined digest.
YRIPEMD160Stream::YRIPEMD160Stream() : YHashStream(64) {
    YRIPEMD160Stream::Reset();
}

void YRIPEMD160Stream::Reset() {
    YHashStream::Reset();
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    state[4] = 0xC3D2E1F0;
    countLow = 0;
    countHigh = 0;
}

void YRIPEMD160Stream::ProcessBlock(const uint8_t* input) {
    Compress(input);
    // The two words form a 64-bit byte count. A low word below 64 after the addition means it
    // wrapped: 0xFFFFFFC0 + 64 gives 0 and carries one into countHigh.
    countLow += 64;
    if (countLow < 64) ++countHigh;
}

void YRIPEMD160Stream::Finish() {
    // ProcessBlock has counted only full blocks, so the bytes still waiting are added here.
    const uint64_t count = (uint64_t(countHigh) << 32 | countLow) + uint64_t(fillCount);
    countLow = uint32_t(count);
    countHigh = uint32_t(count >> 32);
    uint8_t* last = block.get();
    last[fillCount] = 0x80;
    std::memset(last + fillCount + 1, 0, size_t(63 - fillCount));
    // The length needs bytes 56 to 63. With 55 waiting bytes the 0x80 lands at 55 and all fits;
    // with 56 it would take the length's place, so this block is compressed and the length goes
    // into a second one of zeros.
    if (fillCount > 55) {
        // Compress is called directly, because ProcessBlock would count the padding as message
        // bytes.
        Compress(last);
        std::memset(last, 0, 64);
    }
    const uint64_t bits = count << 3;
    StoreLittleEndian(uint32_t(bits), last + 56);
    StoreLittleEndian(uint32_t(bits >> 32), last + 60);
    Compress(last);
    fillCount = 0;
}

void YRIPEMD160Stream::WriteDigest(YStream& stream) {
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i) StoreLittleEndian(state[i], digest + 4 * i);
    stream.Write(digest, sizeof digest);
}

void YRIPEMD160Stream::Compress(const uint8_t* input) {
    using namespace YHashStreamDetail;
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(input + 4 * i);
    uint32_t al = state[0], bl = state[1], cl = state[2], dl = state[3], el = state[4];
    // Both lines start from the same state and read the same words, but in different order and
    // with different rotations and constants; they meet only after step 80.
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    for (int j = 0; j < 80; ++j) {
        const int round = j >> 4;
        uint32_t t = RotateLeft(al + RIPEMDFunction(round, bl, cl, dl) + x[kRIPEMDWordLeft[j]] +
                                    kRIPEMDConstLeft[round],
                                kRIPEMDShiftLeft[j]) +
                     el;
        al = el;
        el = dl;
        dl = RotateLeft(cl, 10);
        cl = bl;
        bl = t;
        // 4 - round gives the right line the boolean functions in reverse order.
        t = RotateLeft(ar + RIPEMDFunction(4 - round, br, cr, dr) + x[kRIPEMDWordRight[j]] +
                           kRIPEMDConstRight[round],
                       kRIPEMDShiftRight[j]) +
            er;
        ar = er;
        er = dr;
        dr = RotateLeft(cr, 10);
        cr = br;
        br = t;
    }
    // Each new word mixes an old state word with one word from each line. The first result waits
    // in t, because the old state[0] is still needed for state[4].
    const uint32_t t = state[1] + cl + dr;
    state[1] = state[2] + dl + er;
    state[2] = state[3] + el + ar;
    state[3] = state[4] + al + br;
    state[4] = state[0] + bl + cr;
    state[0] = t;
}
