#include "kernels/ScrambleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace ScrambleBytesTestsDetail {

using YKernels::Build;
using ScrambleFunction = int64_t (*)(uint8_t*, int32_t, uint8_t&);

struct Kernel {
    const char* name;
    Build build;
    ScrambleFunction scramble;
};

// The builds this machine can run; there is no AVX-512 build.
std::vector<Kernel> RunnableBuilds() {
    const ScrambleFunction functions[] = {&YKernels::Sse2::ScrambleBytes, &YKernels::Avx2::ScrambleBytes,
                                          nullptr};
    std::vector<Kernel> builds;
    for (Build build : kKernelBuilds)
        if (functions[int(build)] && YKernels::CanRun(build))
            builds.push_back({KernelBuildName(build), build, functions[int(build)]});
    return builds;
}

// The rule itself, one byte at a time.
void ReferenceScramble(std::vector<uint8_t>& bytes, uint8_t& key) {
    for (uint8_t& b : bytes) {
        b ^= key;
        key = uint8_t(uint8_t(key + kScrambleAddend) ^ kScrambleMask);
    }
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

constexpr int kGuardCount = 40;
constexpr uint8_t kGuard = 0xC7;

} // namespace ScrambleBytesTestsDetail

using namespace ScrambleBytesTestsDetail;

TEST(ScrambleBytesTests, EveryBuildMatchesTheReferenceWithoutStrayWrites) {
    for (const Kernel& k : RunnableBuilds()) {
        for (int length : {1, 2, 3, 4, 5, 7, 9, 15, 16, 17, 31, 32, 33, 67, 255, 256, 257, 1000, 4096}) {
            for (uint8_t startKey : {uint8_t(0), kScrambleInitialKey, uint8_t(0xFF), uint8_t(0x80)}) {
                const std::vector<uint8_t> source =
                    RandomBytes(size_t(length), uint32_t(length) * 31u + startKey);
                std::vector<uint8_t> expected = source;
                uint8_t expectedKey = startKey;
                ReferenceScramble(expected, expectedKey);

                std::vector<uint8_t> guarded(size_t(length + 2 * kGuardCount), kGuard);
                std::copy(source.begin(), source.end(), guarded.begin() + kGuardCount);
                uint8_t key = startKey;
                EXPECT_EQ(k.scramble(guarded.data() + kGuardCount, length, key), 0);
                EXPECT_EQ(key, expectedKey) << k.name << " length " << length;
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), guarded.begin() + kGuardCount))
                    << k.name << " length " << length << " key " << int(startKey);
                for (int i = 0; i < kGuardCount; ++i) {
                    ASSERT_EQ(guarded[size_t(i)], kGuard) << k.name << " length " << length;
                    ASSERT_EQ(guarded[guarded.size() - 1 - size_t(i)], kGuard)
                        << k.name << " length " << length;
                }
            }
        }
    }
}

TEST(ScrambleBytesTests, ScramblingTwiceRestoresTheBytes) {
    for (const Kernel& k : RunnableBuilds()) {
        const std::vector<uint8_t> original = RandomBytes(333, 7);
        std::vector<uint8_t> bytes = original;
        uint8_t key = kScrambleInitialKey;
        k.scramble(bytes.data(), int32_t(bytes.size()), key);
        EXPECT_NE(bytes, original) << k.name;
        key = kScrambleInitialKey;
        k.scramble(bytes.data(), int32_t(bytes.size()), key);
        EXPECT_EQ(bytes, original) << k.name;
    }
}

TEST(ScrambleBytesTests, PiecesWithTheKeyCarriedOverEqualOneCall) {
    for (const Kernel& k : RunnableBuilds()) {
        struct Case {
            std::vector<int> pieces;
        };
        for (const Case& c : {Case{{3, 7}}, Case{{1, 1, 8}}, Case{{33, 0, 100, 1}}, Case{{4096, 4096, 17}}}) {
            int total = 0;
            for (int p : c.pieces) total += p;
            const std::vector<uint8_t> original = RandomBytes(size_t(total), uint32_t(total));
            std::vector<uint8_t> whole = original;
            uint8_t wholeKey = kScrambleInitialKey;
            k.scramble(whole.data(), total, wholeKey);

            std::vector<uint8_t> pieces = original;
            uint8_t pieceKey = kScrambleInitialKey;
            int offset = 0;
            for (int p : c.pieces) {
                k.scramble(pieces.data() + offset, p, pieceKey);
                offset += p;
            }
            EXPECT_EQ(pieces, whole) << k.name << " total " << total;
            EXPECT_EQ(pieceKey, wholeKey) << k.name << " total " << total;
        }
    }
}

TEST(ScrambleBytesTests, ZeroOrNegativeLengthChangesNothing) {
    for (const Kernel& k : RunnableBuilds()) {
        for (int length : {0, -1, -5, INT32_MIN}) {
            uint8_t bytes[4] = {1, 2, 3, 4};
            uint8_t key = 0x42;
            EXPECT_EQ(k.scramble(bytes, length, key), 0);
            EXPECT_EQ(key, 0x42) << k.name << " " << length;
            EXPECT_EQ(bytes[0] + bytes[1] + bytes[2] + bytes[3], 10) << k.name << " " << length;
        }
    }
}

TEST(ScrambleBytesTests, BuildsAgreeForShortLengths) {
    if (!YKernels::CanRun(Build::Avx2)) GTEST_SKIP() << "no AVX2";
    for (int length = 1; length <= 9; ++length) {
        std::vector<uint8_t> baseline = RandomBytes(size_t(length), uint32_t(length)), avx2 = baseline;
        uint8_t baselineKey = kScrambleInitialKey, avx2Key = kScrambleInitialKey;
        YKernels::Sse2::ScrambleBytes(baseline.data(), length, baselineKey);
        YKernels::Avx2::ScrambleBytes(avx2.data(), length, avx2Key);
        EXPECT_EQ(baseline, avx2) << length;
        EXPECT_EQ(baselineKey, avx2Key) << length;
    }
}

TEST(ScrambleBytesTests, PublicPointerRunsTheBuildOfTheLevel) {
    std::vector<uint8_t> bytes = RandomBytes(50, 3), expected = bytes;
    uint8_t key = kScrambleInitialKey, expectedKey = kScrambleInitialKey;
    ReferenceScramble(expected, expectedKey);
    EXPECT_EQ(ScrambleBytes(bytes.data(), 50, key), 0);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(key, expectedKey);
    // AVX2 only at level 8; the baseline at every other level, AVX-512 included.
    const ScrambleFunction chosen =
        GetCPULevel() == 8 ? &YKernels::Avx2::ScrambleBytes : &YKernels::Sse2::ScrambleBytes;
    EXPECT_EQ(ScrambleBytes.Get(), chosen);
}
